#include "programs/backupserver/BackupSessionSocket.h"

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/BackupSessionThread.h"
#include "programs/backupserver/SessionReaperThread.h"

#include <vector>

#include <sys/ioctl.h>

namespace {

constexpr uint32_t kReadSliceMs = 200;
constexpr size_t kReadSize = 64 * 1024;

} // namespace

CBackupSessionSocket::CBackupSessionSocket(CBackupServerCore* core, CSessionReaperThread* reaper,
                                           plat::net::TcpSocket socket, std::vector<uint8_t> firstFrame,
                                           std::chrono::steady_clock::time_point acceptedAt)
    : m_core(core), m_reaper(reaper), m_socket(std::move(socket)), m_acceptedAt(acceptedAt),
      m_firstFrame(std::move(firstFrame)) {
    m_peerAddress = m_socket.PeerAddress();
    m_peerPort = m_socket.PeerPort();
    m_thread = std::make_unique<CBackupSessionThread>(core, this);
}

CBackupSessionSocket::~CBackupSessionSocket() {
    // The reader ends the session (OnClose) on its way out, also when the server stops.
    m_reader.RequestExit();
    m_socket.Shutdown();
    m_reader.Join();
    if (m_thread) {
        m_thread->Stop();
        m_thread->WaitForEnd(plat::kInfinite);
        m_thread.reset();
    }
}

bool CBackupSessionSocket::Start() {
    if (!m_thread->CreateVThread())
        return false;
    return m_reader.Start([this] { ReaderBody(); });
}

bool CBackupSessionSocket::Send(std::span<const uint8_t> payload) {
    return m_sender.Send(payload) == plat::net::kNetOk;
}

bool CBackupSessionSocket::IsLoggedIn() const {
    return m_thread->LoggedIn();
}

int CBackupSessionSocket::PlaceRank(std::chrono::milliseconds justCame) const {
    if (m_ended.load() || m_thread->LoggedIn())
        return -1;
    // A refusal shows a stranger whatever it sends next; a login that waits behind a known
    // client's record may be that client's own, so it makes way last.
    if (m_refused.load())
        return 0;
    switch (m_loginStage.load()) {
    case LoginStage::kChecking:
        return -1;
    case LoginStage::kWaiting:
        return 1;
    case LoginStage::kWaitingKnown:
        return 3;
    case LoginStage::kNone:
        break;
    }
    // A first login that has arrived is in hand, also while its bytes still wait for the reader:
    // the thread takes it at once and then it waits, is checked or is refused. Until then nothing
    // tells a client from a stranger, and a client whose login has just come must not make way as
    // the oldest of many strangers' new connections.
    if (m_loginsPending.load() > 0 || HasUnreadBytes())
        return -1;
    // Nothing has come yet. A connection that came a moment ago may still have its login on the
    // way (its client not yet scheduled on a loaded machine): it keeps its place for that moment.
    return std::chrono::steady_clock::now() - m_acceptedAt < justCame ? -1 : 2;
}

bool CBackupSessionSocket::HasUnreadBytes() const {
    int unread = 0;
    return ::ioctl(m_socket.Fd(), FIONREAD, &unread) == 0 && unread > 0;
}

bool CBackupSessionSocket::HoldsNoLogin() const {
    if (m_ended.load() || m_thread->LoggedIn() || m_loginStage.load() != LoginStage::kNone)
        return false;
    return m_loginsPending.load() == 0 || m_refused.load();
}

void CBackupSessionSocket::Drop() {
    m_ended.store(true);
    // The session ends now, not once its thread has worked through what it holds: the thread
    // handles nothing more (a login waiting for the pause of wrong passwords gives up its wait),
    // and the reader stops, also one held back by a receive buffer the thread no longer drains.
    m_thread->Stop();
    m_socket.Shutdown();
    m_drained.Set();
}

SessionRow CBackupSessionSocket::GetRow() const {
    std::lock_guard guard(m_rowLock);
    return m_row;
}

void CBackupSessionSocket::ReaderBody() {
    std::vector<uint8_t> buffer(kReadSize);
    if (!m_firstFrame.empty()) {
        OnReceive(m_firstFrame.data(), m_firstFrame.size());
        m_firstFrame = {};
    }
    while (!m_reader.ExitRequested() && !m_ended.load() && !m_assembler.Broken()) {
        // A session thread that falls behind holds the reader back; the client then waits in TCP.
        if (m_receiveBuffer.GetItemCount() >= ft::kMaxPendingPayloads) {
            m_drained.Wait(kReadSliceMs);
            continue;
        }
        const int n = m_socket.Receive(buffer.data(), buffer.size(), kReadSliceMs);
        if (n == plat::net::kNetTimeout)
            continue;
        if (n <= 0)
            break;
        OnReceive(buffer.data(), static_cast<size_t>(n));
        if (m_assembler.Broken())
            break; // a frame no client sends: the session ends here
    }
    m_ended.store(true);
    m_socket.Shutdown();
    OnClose();
}

void CBackupSessionSocket::OnReceive(const uint8_t* data, size_t size) {
    std::vector<ft::Payload> payloads;
    // Until its client has logged in, a session takes no frame larger than a login can be, so
    // strangers cannot make the server hold large frames for them. The client sends nothing
    // more before the login's answer, which goes out once the session counts as logged in.
    m_assembler.SetMaxPayload(m_thread->LoggedIn() ? ft::kMaxCommandPayload
                                                   : SessionLimits::kMaxPayloadBeforeLogin);
    m_assembler.Feed(data, size, payloads);
    if (m_closing.load() != 0)
        return;
    for (auto& payload : payloads) {
        // A login counts from its arrival: its connection is no longer idle while it waits.
        if (ft::PayloadCode(ft::View(payload.data.get(), payload.length)) == ft::kCmdLogin)
            m_loginsPending.fetch_add(1);
        m_receiveBuffer.AddLast(payload.data.release(), static_cast<int>(payload.length));
        m_thread->VPostThreadMessage(SERVER_MSG_PAYLOAD, 0, 0);
    }
}

void CBackupSessionSocket::OnClose() {
    m_closing.store(1);
    // The thread finishes the command in hand (its sends fail at once now), closes its file and
    // ends its export. It goes first: while it runs it may still be opening the backup log,
    // counting the backup's start or showing the row, and the end below must follow all of that.
    m_thread->Stop();
    m_thread->WaitForEnd(kThreadEndWaitMs);
    m_core->RemoveSession(GetRow().clientText);
    if (m_thread->InfoReceived()) {
        // The backup is over before the client is reported gone, so whoever sees the line sees
        // the count of running backups without it.
        m_backupLog.AddLine("End backup");
        if (m_countedBackup.exchange(false))
            m_core->CountBackupEnd();
        m_core->AddLogLine(m_peerAddress + " : Disconnected");
    }
    // The backup has ended: what it put into a CD-ROM drive's folder goes on to the disc.
    if (const uint32_t drives = m_thread->DiscDrives())
        m_core->GetDiscWriter().EndUse(drives, m_thread->EndedWhole());
    m_receiveBuffer.RemoveAll();
    m_assembler.Reset();
    if (m_reaper)
        m_reaper->VPostThreadMessage(SERVER_MSG_DROP_SESSION, 0, reinterpret_cast<intptr_t>(this));
    m_reaper = nullptr;
    m_closing.store(0);
}
