/*
 * Carries the owner's requests to the transfer connections. Process finds the connection by its
 * handle, checks that its login was accepted and that the server's version allows the request, and
 * then has the connection send the matching packet. Connections live in a list of shared pointers
 * under m_listLock; connecting, sending, closing and waiting happen after that lock is released.
 * The progress figures have a lock of their own, because a connection's worker writes them while
 * the owner may be reading.
 */
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"

#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/VTransFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// How long an owner going away waits for each connection's threads to end.
constexpr uint32_t kThreadEndWaitMs = 5000;
// Registry strings are read into a 255-byte area.
constexpr size_t kRegTextLimit = 254;

// Values outside the range stop at its ends instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

CVFileTransClientMain::CVFileTransClientMain() = default;

// The derived part and its OnReceiveMsg are already gone when this runs. An owner that called
// RemoveAllClientSocket in its own destructor leaves an empty list here.
CVFileTransClientMain::~CVFileTransClientMain() {
    RemoveAllClientSocket();
}

tagUPLOAD_STATUS CVFileTransClientMain::GetUploadStatus() const {
    std::lock_guard guard(m_statusLock);
    return m_UploadStatus;
}

// Both megabyte counts are widened before the subtraction, so a free figure above the total gives
// a negative result and not a huge unsigned one. The used figure alone decides: 1000 total and 400
// free store 600, and a next reply that again gives 600 leaves the stored length and position as
// they were too.
void CVFileTransClientMain::UpdateUploadStatus(int64_t fileLength, int64_t position, uint32_t totalMb,
                                               uint32_t freeMb) {
    const int32_t used = ClampToInt32(static_cast<int64_t>(totalMb) - static_cast<int64_t>(freeMb));
    std::lock_guard guard(m_statusLock);
    if (used == m_UploadStatus.usedMb)
        return;
    m_UploadStatus.fileLength = ClampToInt32(fileLength);
    m_UploadStatus.position = ClampToInt32(position);
    m_UploadStatus.totalMb = ClampToInt32(totalMb);
    m_UploadStatus.usedMb = used;
}

long CVFileTransClientMain::Connect(const tagCONNECT_INFORMATION* info) {
    if (!info)
        return 0;
    auto socket = std::make_shared<CVFTClientSocket>();
    socket->SetParent(this);
    socket->SetThreadHandle(info->threadTag);
    socket->SetConnectInformation(info);
    const std::string host = ft::FieldText(info->address, sizeof info->address);
    const uint16_t port = ft::ReadTransferPort();
    {
        // Listed before connecting starts, so that a request made in answer to an early notice can
        // already find the connection.
        std::lock_guard guard(m_listLock);
        m_sockets.push_back(socket);
    }
    // The local pointer keeps the object alive through the notice, even when the owner removes the
    // connection while handling it. Nothing here takes a failed connection off the list; the
    // address in the notice lets the owner do so.
    if (!socket->StartConnect(host, port)) {
        CVFTMsg notice;
        notice.CreateMsg(VFTMSG_CONNECT_FAILED, reinterpret_cast<intptr_t>(socket.get()), 0, 0, nullptr, 1);
        socket->NotifyParent(notice);
    }
    return 0;
}

void CVFileTransClientMain::Disconnect(CVFTClientSocket* socket) {
    if (!socket)
        return;
    RemoveClientSocket(socket);
}

// The pointer is compared with the list's entries and not followed before one matches, so a
// connection that is no longer listed is ignored.
void CVFileTransClientMain::RemoveClientSocket(CVFTClientSocket* socket) {
    std::shared_ptr<CVFTClientSocket> held;
    {
        std::lock_guard guard(m_listLock);
        const auto it = std::find_if(m_sockets.begin(), m_sockets.end(),
                                     [socket](const auto& s) { return s.get() == socket; });
        if (it == m_sockets.end())
            return;
        // Taken before the erase, since the list may hold the last reference and the object is
        // still needed below.
        held = *it;
        m_sockets.erase(it);
    }
    // May run inside a notice of this very connection: nothing here waits for its threads beyond
    // the worker's short exit wait, and the threads keep the connection until they let go.
    held->DetachParent(false);
    held->Close();
}

// Swapping the list out under the lock lets the calls below run without it and makes a second call
// find nothing. All connections are closed before the first wait, so their threads end side by
// side. The limit counts for each connection: three that do not end can take 15 seconds.
void CVFileTransClientMain::RemoveAllClientSocket() {
    std::vector<std::shared_ptr<CVFTClientSocket>> all;
    {
        std::lock_guard guard(m_listLock);
        all.swap(m_sockets);
    }
    for (auto& socket : all) {
        // The owner goes away: no notice may reach it once this returns.
        socket->DetachParent(true);
        socket->Close();
    }
    for (auto& socket : all)
        socket->WaitForThreads(kThreadEndWaitMs);
}

// Gives out a shared pointer, so the connection stays alive after the lock is released even if
// another thread removes it meanwhile.
std::shared_ptr<CVFTClientSocket> CVFileTransClientMain::Find(uint32_t socketHandle) {
    std::lock_guard guard(m_listLock);
    for (const auto& socket : m_sockets)
        if (socket->GetSocketHandle() == socketHandle)
            return socket;
    return nullptr;
}

CVFTClientSocket* CVFileTransClientMain::GetClientSocket(uint32_t socketHandle) {
    return Find(socketHandle).get();
}

tagSHARE_MEMORY* CVFileTransClientMain::GetFileTransMemoryMapFile(int kind) {
    switch (kind) {
    case 1:
        return &m_share[0];
    case 2:
        return &m_share[1];
    case -1:
        return &m_share[2];
    default:
        return nullptr;
    }
}

// Requests that fail a check here are dropped without a notice. VFTMSG_CONNECT is handled first
// because it has no connection to look up yet.
void CVFileTransClientMain::Process(CVFTMsg& msg) {
    const int32_t id = msg.m_nID;
    if (id == VFTMSG_CONNECT) {
        if (msg.m_pData && msg.m_nLength >= static_cast<int32_t>(sizeof(tagCONNECT_INFORMATION))) {
            tagCONNECT_INFORMATION info;
            std::memcpy(&info, msg.m_pData, sizeof info);
            Connect(&info);
        }
        return;
    }
    if (id < VFTMSG_DISCONNECT || id > VFTMSG_AVI_INIT_FILE)
        return;
    // Nothing goes to a connection that has not had its login accepted.
    const std::shared_ptr<CVFTClientSocket> socket = Find(msg.m_nParam2);
    if (!socket || !socket->HasWorker())
        return;
    const std::string version = socket->GetServerVersion();
    if (!ft::VersionIsSet(version))
        return;
    // Relies on the order of the ids: a request numbered after VFTMSG_CODEC_LIST comes under this
    // version check too.
    if (id >= VFTMSG_CODEC_LIST && !ft::VersionAllowsAvi(version))
        return;
    switch (id) {
    case VFTMSG_DISCONNECT:
        Disconnect(socket.get());
        break;
    case VFTMSG_DRIVE_LIST:
        socket->SendPacketGetDriveList();
        break;
    case VFTMSG_UPLOAD:
        Upload(*socket, msg);
        break;
    case VFTMSG_CODEC_LIST:
        socket->SendPacketDizudeAviCodecList();
        break;
    case VFTMSG_AVI_INIT:
    case VFTMSG_AVI_INIT_FILE:
        if (msg.m_pData &&
            msg.m_nLength >= static_cast<int32_t>(sizeof(ft::tagDIZUDE_AVI_BACKUP_INIT_INFO))) {
            ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init;
            std::memcpy(&init, msg.m_pData, sizeof init);
            socket->SendPacketDizudeAviBackupInit(&init, id == VFTMSG_AVI_INIT_FILE);
        }
        break;
    case VFTMSG_AVI_FRAME:
        if (msg.m_pData && msg.m_nLength > 0)
            socket->SendPacketDizudeAviBackupFrame(msg.m_pData, msg.m_nLength);
        break;
    case VFTMSG_AVI_END:
        socket->SendPacketDizudeAviBackupEnd();
        break;
    default:
        break;
    }
}

void CVFileTransClientMain::Upload(CVFTClientSocket& socket, const CVFTMsg& msg) {
    CVFTMsg failed;
    failed.CreateMsg(VFTMSG_UPLOAD_FAILED, reinterpret_cast<intptr_t>(&socket), 0, 0, nullptr, 1);
    if (!msg.m_pData || msg.m_nLength < static_cast<int32_t>(sizeof(tagUPLOAD_FILE_INFO))) {
        socket.NotifyParent(failed);
        return;
    }
    tagUPLOAD_FILE_INFO request;
    std::memcpy(&request, msg.m_pData, sizeof request);
    const std::string source = ft::FieldText(request.source, sizeof request.source);
    const std::string destination = ft::FieldText(request.destination, sizeof request.destination);
    CVTransFile probe;
    // Opened only to learn whether the file can be read and how long it is.
    if (source.empty() || !probe.Open(source, CVTransFile::modeRead | CVTransFile::shareDenyNone)) {
        socket.NotifyParent(failed);
        return;
    }
    const int64_t length = probe.GetLength();
    probe.Close();
    // Stored before the request goes out, because the worker handles the server's answer on its
    // own thread and that answer may come at once.
    socket.SetUploadSource(source);
    // The request has 32 bits for the size, so a 5 GiB file is announced as 4294967295.
    const uint32_t size = static_cast<uint32_t>(std::clamp<int64_t>(length, 0, UINT32_MAX));
    if (socket.SendPacketUploadFile(destination, size, request.overwrite != 0) != 0)
        socket.NotifyParent(failed);
}

std::string CVFileTransClientMain::GetRegValueString(plat::Hive root, std::string_view key,
                                                     std::string_view name) {
    plat::RegValue value;
    if (plat::Settings::QueryValue(root, key, name, value) != plat::kRegOk || value.type != plat::kRegSz)
        return {};
    std::string text(value.data.begin(), value.data.end());
    // Without a zero byte find gives npos and the whole text stays; a stored terminator and what
    // follows it are cut off.
    text = text.substr(0, text.find('\0'));
    return text.substr(0, kRegTextLimit);
}

void CVFileTransClientMain::SetRegValueString(plat::Hive root, std::string_view key, std::string_view name,
                                              std::string_view text) {
    plat::Settings::SetString(root, key, name, text);
}
