#include "programs/backupserver/BackupSessionThread.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "programs/backupserver/BackupPath.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/BackupSessionSocket.h"
#include "programs/backupserver/DizudeAviSession.h"
#include "programs/backupserver/ServerDriveTable.h"
#include "programs/backupserver/ServerStrings.h"

#include <cstring>

namespace {

constexpr uint32_t kMessageSliceMs = 200;
constexpr uint32_t kBytesPerMegabyte = 1048576;

} // namespace

CBackupSessionThread::CBackupSessionThread(CBackupServerCore* core, CBackupSessionSocket* socket)
    : m_core(core), m_socket(socket) {}

CBackupSessionThread::~CBackupSessionThread() {
    Stop();
    WaitForEnd(plat::kInfinite);
}

void CBackupSessionThread::Stop() {
    VPostThreadMessage(SERVER_MSG_QUIT, 0, 0);
    m_stop.store(1);
    Exit();
}

void* CBackupSessionThread::ThreadProc(void* /*param*/) {
    m_infoReceived.store(0);
    CVTransBuffer& buffer = m_socket->GetReceiveBuffer();
    while (!m_bExit.load()) {
        osprane::MSG message;
        if (!GetThreadMessage(message, kMessageSliceMs))
            continue;
        if (message.message == SERVER_MSG_QUIT)
            break;
        if (message.hwnd != 0)
            continue;
        while (!m_bExit.load() && buffer.GetItemCount() > 0) {
            BYTE* data = nullptr;
            int length = 0;
            buffer.RemoveFirst(&data, &length);
            m_socket->SignalDrained();
            if (!data)
                break;
            std::unique_ptr<BYTE[]> owned(data);
            const ft::View payload(data, static_cast<size_t>(length));
            HandlePayload(payload);
            if (ft::PayloadCode(payload) == ft::kCmdLogin)
                m_socket->LoginHandled();
        }
    }
    // An upload or export still in hand here was cut off: the backup did not arrive whole.
    m_endedWhole.store(!m_broken.load() && !m_uploadAccepted && !m_aviSession);
    // An upload still open here was cut off: its bytes go, the file it was to replace stays.
    m_destinationFile.Discard();
    EndAviSession();
    return nullptr;
}

void CBackupSessionThread::HandlePayload(ft::View payload) {
    // After a failed upload, or once the session ends, the payloads are taken out and freed
    // without handling.
    if (m_stop.load() != 0)
        return;
    // Without the marker, of a code the server does not know or too short for its code: dropped.
    if (!ft::IsWellFormedCommand(payload))
        return;
    const uint16_t code = *ft::PayloadCode(payload);
    if (code != ft::kCmdLogin && !m_loggedIn.load())
        return; // nothing is handled for a client that has not logged in
    switch (code) {
    case ft::kCmdLogin:
        OnLogin(payload);
        break;
    case ft::kCmdDriveList:
        OnDriveList();
        break;
    case ft::kCmdUpload:
        OnUploadRequest(payload);
        break;
    case ft::kCmdData:
        OnDataBlock(payload);
        break;
    case ft::kCmdEndOfFile:
        OnEndOfFile();
        break;
    case ft::kCmdCodecList:
        OnCodecList();
        break;
    case ft::kCmdAviStartFolder:
        OnAviStart(payload, false);
        break;
    case ft::kCmdAviStartFile:
        OnAviStart(payload, true);
        break;
    case ft::kCmdAviFrame:
        OnAviFrame(payload);
        break;
    case ft::kCmdAviEnd:
        OnAviEnd();
        break;
    default:
        break;
    }
}

void CBackupSessionThread::Reply(const ft::Bytes& payload) {
    // A reply that cannot go out shuts the connection; the session then ends.
    m_socket->Send(payload);
}

void CBackupSessionThread::OnLogin(ft::View payload) {
    const auto login = ft::DecodeLogin(payload);
    if (!login)
        return;
    const std::string& peer = m_socket->GetPeerAddress();
    // Once per connection, as its end is told once: a peer that sends login after login on one
    // connection does not fill the log box with them.
    if (m_infoReceived.exchange(1) == 0)
        m_core->AddLogLine(peer + " : Connected");
    const auto result = m_core->Login(
        peer, login->clientId, login->password, [this] { return m_stop.load() != 0 || m_bExit.load(); },
        [this](LoginStage stage) { m_socket->SetLoginStage(stage); });
    m_socket->SetLoginStage(LoginStage::kNone);
    if (result == CBackupServerCore::LoginResult::kStopped)
        return;
    const bool accepted = result == CBackupServerCore::LoginResult::kAccepted;
    if (!accepted)
        m_socket->LoginRefused();
    if (accepted && !m_loggedIn.exchange(true)) {
        std::memcpy(m_clientInfo, login->info, sizeof m_clientInfo);
        const SessionRow row = m_socket->ChangeRow([&](SessionRow& r) {
            r.clientText = peer + "(" + login->clientId + ")";
            r.title = login->title;
            r.currentFile.clear();
            r.totalSize = 0;
            r.receivedSize = 0;
        });
        m_core->AddSession(row);
        if (!login->title.empty()) {
            CBackupLog& log = m_socket->GetBackupLog();
            log.Open(CBackupLog::Folder(), row.clientText, row.title);
            log.AddLine("Start backup");
            m_socket->SetCountedBackup();
            m_core->CountBackupStart();
        }
    }
    Reply(ft::EncodeLoginReply(accepted, ft::kServerVersion));
}

void CBackupSessionThread::OnDriveList() {
    // The drives as they are when the client asks: a drive whose folder was made after the server
    // started (a new station's first store, made once the client runs) is offered too, or a site's
    // backup to it would find no drive and end with nothing sent.
    CServerDriveTable drives;
    drives.Build();
    Reply(ft::EncodeDriveList(drives.GetDrives()));
}

void CBackupSessionThread::OnUploadRequest(ft::View payload) {
    const auto request = ft::DecodeUploadRequest(payload);
    if (!request)
        return;
    // An upload that was never ended is dropped here: the next one gets a file of its own, and the
    // file the dropped one was to replace stays as it was.
    m_destinationFile.Discard();
    m_uploadAccepted = false;
    m_destinationPath = request->path;
    const auto local = tandrel::ResolveBackupPath(request->path);
    m_destinationLocal = local ? *local : std::filesystem::path();
    if (!local) {
        FailUpload();
        return;
    }
    CVFileTransUtil::StringToDirectory(local->string(), 0);
    std::error_code ec;
    const bool exists = std::filesystem::exists(*local, ec);
    if (request->mode & ft::kModeMakeRoom)
        m_core->CleanUpOldData(local->parent_path(), static_cast<long>(request->size / kBytesPerMegabyte));
    if (exists && request->mode == ft::kModeNoOverwrite) {
        ReplyCode(ft::kRepUploadNotAllowed);
    } else if (!RoomFor(*local, request->path, request->size)) {
        return;
    } else {
        m_uploadAccepted = true;
        m_uploadSize = request->size;
        NoteDrive(request->path);
        const SessionRow row = m_socket->ChangeRow([&](SessionRow& r) {
            r.currentFile = request->path;
            r.totalSize = static_cast<int32_t>(std::min<uint32_t>(request->size, INT32_MAX));
        });
        m_core->UpdateUpload(row);
        ReplyCode(ft::kRepUploadAllowed);
    }
    m_socket->GetBackupLog().AddLine(request->path + " : Start copy");
}

bool CBackupSessionThread::RoomFor(const std::filesystem::path& local, const std::string& wirePath,
                                   uint32_t size) {
    // The upload lands beside the file it replaces before it takes its place: it needs its whole
    // size free, whatever the old file holds. A drive that cannot be measured takes nothing.
    const std::optional<uint64_t> available = m_core->FreeSpace(local.parent_path());
    if (available && size <= *available)
        return true;
    m_core->AddLogLine(
        m_socket->GetPeerAddress() + " : " + wirePath + " : Refused: " + std::to_string(size) + " bytes, " +
        (available ? std::to_string(*available) + " bytes free" : std::string("free space unknown")));
    FailUpload();
    return false;
}

void CBackupSessionThread::FailUpload() {
    m_broken.store(true);
    m_destinationFile.Discard();
    m_uploadAccepted = false;
    ReplyCode(ft::kRepUploadFailed);
    m_stop.store(1);
}

void CBackupSessionThread::OnDataBlock(ft::View payload) {
    const auto block = ft::DecodeDataBlock(payload);
    if (!block)
        return;
    if (!m_destinationFile.IsOpen()) {
        if (!m_uploadAccepted || m_destinationLocal.empty() ||
            !m_destinationFile.Create(m_destinationLocal)) {
            FailUpload();
            return;
        }
    }
    // No more bytes than the request announced, which the free space was measured for; a block
    // that cannot be written is a failed upload, not a stored one.
    const int64_t had = m_destinationFile.GetLength();
    if (had < 0 || static_cast<uint64_t>(had) + block->bytes.size() > m_uploadSize ||
        !m_destinationFile.Write(block->bytes.data(), block->bytes.size())) {
        FailUpload();
        return;
    }
    const int64_t length = m_destinationFile.GetLength();
    const SessionRow row = m_socket->ChangeRow([&](SessionRow& r) {
        r.clientText = m_socket->GetPeerAddress();
        r.currentFile = m_destinationPath;
        r.receivedSize = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
    });
    m_core->UpdateUpload(row);
    if (m_stop.load() != 0)
        return;
    // The disk space of the destination's drive; when it cannot be read no reply goes.
    const std::string root = m_destinationPath.substr(0, 3);
    int total = 0;
    int free = 0;
    if (CVFileTransUtil::GetDiskFreeSpaceA(root.c_str(), &total, &free) == 0)
        return;
    m_diskTotalMb = total;
    m_diskFreeMb = free;
    Reply(ft::EncodeDiskSpace(static_cast<uint32_t>(total), static_cast<uint32_t>(free)));
}

void CBackupSessionThread::OnEndOfFile() {
    // An empty file sends no block: it is made here, so the client's file exists on the server.
    if (m_uploadAccepted && !m_destinationFile.IsOpen() && !m_destinationLocal.empty() &&
        !m_destinationFile.Create(m_destinationLocal)) {
        FailUpload();
        return;
    }
    // Only now does the upload take the destination's place; a file that cannot be put there is
    // a failed upload, not a complete one.
    if (m_destinationFile.IsOpen() && !m_destinationFile.Commit()) {
        FailUpload();
        return;
    }
    m_uploadAccepted = false;
    ReplyCode(ft::kRepUploadComplete);
    m_socket->GetBackupLog().AddLine(m_destinationPath + " : End copy");
}

void CBackupSessionThread::OnCodecList() {
    Reply(ft::EncodeCodecList(m_core->ListCompressors()));
}

void CBackupSessionThread::OnAviStart(ft::View payload, bool fullName) {
    const auto init = ft::DecodeAviStart(payload);
    if (!init)
        return;
    EndAviSession();
    const std::string destination = ft::FieldText(init->destination, sizeof init->destination);
    const std::string_view folderText = fullName ? tandrel::ParentOfWirePath(destination) : destination;
    const auto folder = tandrel::ResolveBackupPath(folderText);
    // A named file must itself be a name the backup root takes, as an upload's would.
    if (!folder || (fullName && !tandrel::ResolveBackupPath(destination))) {
        // An export that cannot be written where it is asked: the maker is taken as stopped.
        ReplyCode(ft::kRepAviStopped);
        return;
    }
    if (init->flags720[0] & ft::kModeMakeRoom) {
        const long minutes = CDizudeAviSession::RangeMinutes(*init);
        m_core->CleanUpOldData(*folder, minutes * 5);
    }
    m_aviSession = std::make_unique<CDizudeAviSession>();
    // An export the maker refuses (no part length, a picture beyond its buffers) stops at once.
    const bool started = m_aviSession->Setup(*init, fullName, *folder, tandrel::AviCompressorFlag());
    if (started)
        NoteDrive(destination);
    ReplyCode(started ? ft::kRepAviNext : ft::kRepAviStopped);
}

void CBackupSessionThread::OnAviFrame(ft::View payload) {
    const auto frame = ft::DecodeAviFrame(payload);
    if (!frame)
        return;
    if (!m_aviSession) {
        ReplyCode(ft::kRepAviNext);
        return;
    }
    // The row shows the progress as "%.2f %%" of aviProgress.
    const auto view = [this](const std::string& currentFile, float percent) {
        const SessionRow row = m_socket->ChangeRow([&](SessionRow& r) {
            r.clientText = m_socket->GetPeerAddress();
            r.currentFile = currentFile;
            r.totalSize = 0;
            r.receivedSize = 0;
            r.aviProgress = percent;
        });
        m_core->UpdateAviProgress(row);
    };
    ReplyCode(m_aviSession->QueueFrame(*frame, m_socket->GetBackupLog(), view, m_stop));
}

void CBackupSessionThread::OnAviEnd() {
    if (m_aviSession)
        m_aviSession->Drain(m_stop);
    EndAviSession();
    ReplyCode(ft::kRepAviIdle);
}

void CBackupSessionThread::NoteDrive(std::string_view wirePath) {
    const char letter = wirePath.empty() ? '\0' : wirePath[0];
    const uint32_t bit = CServerDiscWriter::LetterBit(letter);
    if (bit == 0 || (m_discDrives.load() & bit) || !CServerDiscWriter::IsDiscDrive(letter))
        return;
    m_discDrives.fetch_or(bit);
    m_core->GetDiscWriter().BeginUse(letter);
}

void CBackupSessionThread::EndAviSession() {
    if (!m_aviSession)
        return;
    m_aviSession->End(m_socket->GetBackupLog());
    m_aviSession.reset();
}
