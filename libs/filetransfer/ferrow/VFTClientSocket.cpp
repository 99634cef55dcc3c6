/*
 * Runs one connection to the server on two threads. The reader connects, sends the login, then
 * turns received bytes into replies, queues them in m_receiveBuffer and posts the worker a message
 * for each; the worker takes them out and signals back, so a reader held up by a full queue can go
 * on. Notices from both threads reach the owner through EnterParent and LeaveParent, which count
 * calls in progress so that DetachParent can wait for them. The object must be held by a shared
 * pointer before StartConnect, because both threads take a reference through shared_from_this.
 */
#include "libs/filetransfer/ferrow/VFTClientSocket.h"

#include "libs/filetransfer/ferrow/VFTThreadTransClient.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/Notice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <vector>

namespace {

std::atomic<uint32_t> g_lastHandle{0};

uint32_t NextHandle() {
    uint32_t handle;
    do {
        // fetch_add gives the old value, so the first handle is 1. After 0xFFFFFFFF the sum wraps
        // to 0, which is passed over, and the next round gives 1.
        handle = g_lastHandle.fetch_add(1) + 1;
    } while (handle == 0);
    return handle;
}

// How long the reader waits on the socket before it looks at its stop flag again.
constexpr uint32_t kReadSliceMs = 200;
constexpr size_t kReadSize = 64 * 1024;
// How long an owner going away waits for a notice in progress on another thread.
constexpr auto kDetachWait = std::chrono::seconds(5);

} // namespace

CVFTClientSocket::CVFTClientSocket() : m_handle(NextHandle()) {}

// The stop flag and the shutdown come first so that a reader blocked on the socket wakes and
// leaves its loop; without them the join below could last as long as the server stays silent.
CVFTClientSocket::~CVFTClientSocket() {
    m_stop.store(true);
    m_socket.Shutdown();
    _InitSocket();
    if (m_reader.joinable()) {
        // The last reference may be the reader's own self argument, and then this runs on the
        // reader, where a join would wait for itself. Destroying a thread object that is still
        // joinable would end the process, so it has to be detached.
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach(); // the reader let go last: nothing of it runs after this
        else
            m_reader.join();
    }
}

void CVFTClientSocket::SetParent(CVFileTransClientMain* parent) {
    std::lock_guard guard(m_gateLock);
    m_parent = parent;
}

CVFileTransClientMain* CVFTClientSocket::GetParent() const {
    std::lock_guard guard(m_gateLock);
    return m_parent;
}

// The record is copied without a lock, and the reader uses it for the login, so it has to be set
// before StartConnect. A null pointer leaves the earlier record in place.
void CVFTClientSocket::SetConnectInformation(const tagCONNECT_INFORMATION* info) {
    if (info)
        std::memcpy(&m_connectInfo, info, sizeof m_connectInfo);
}

void CVFTClientSocket::SetUploadSource(const std::string& path) {
    std::lock_guard guard(m_sourceLock);
    m_uploadSource = path;
}

std::string CVFTClientSocket::GetUploadSource() const {
    std::lock_guard guard(m_sourceLock);
    return m_uploadSource;
}

// A connection object connects once: m_reader stays joinable after its body has returned, so a
// second call gives false. When the thread could not be created m_reader stays empty, and the call
// may be repeated.
bool CVFTClientSocket::StartConnect(const std::string& host, uint16_t port) {
    if (m_reader.joinable())
        return false;
    // Reset has to come before the thread exists. A reader that failed at once could otherwise set
    // the event first, and WaitForThreads would then miss its end.
    m_readerEnded.Reset();
    try {
        m_reader = std::thread(&CVFTClientSocket::ReaderBody, this, shared_from_this(), host, port);
    } catch (const std::exception&) {
        m_readerEnded.Set();
        return false;
    }
    return true;
}

void CVFTClientSocket::ReaderBody(std::shared_ptr<CVFTClientSocket> /*self*/, std::string host,
                                  uint16_t port) {
    try {
        const int connected = m_socket.Connect(host, port, kConnectLimitMs, &m_stop);
        // A stop during the connect attempt ends the reader without a notice, as Close promises,
        // but m_readerEnded must still be set on this way out.
        if (m_stop.load()) {
            m_readerEnded.Set();
            return;
        }
        OnConnect(connected == plat::net::kNetOk ? 0 : connected);
        if (connected == plat::net::kNetOk) {
            std::vector<uint8_t> buffer(kReadSize);
            bool peerGone = false;
            while (!m_stop.load()) {
                // A worker that falls behind holds the reader back rather than let replies pile up.
                if (m_receiveBuffer.GetItemCount() >= ft::kMaxPendingPayloads) {
                    // The wait is cut into slices so that the loop condition sees m_stop within
                    // about 200 ms even if the worker takes nothing more out.
                    m_drained.Wait(kReadSliceMs);
                    continue;
                }
                const int n = m_socket.Receive(buffer.data(), buffer.size(), kReadSliceMs);
                if (n == plat::net::kNetTimeout)
                    continue;
                if (n <= 0) {
                    peerGone = true;
                    break;
                }
                OnReceive(buffer.data(), static_cast<size_t>(n));
                if (m_assembler.Broken()) {
                    // A reply that no server sends: the stream cannot be followed any further.
                    m_socket.Shutdown();
                    peerGone = true;
                    break;
                }
            }
            // m_stop tells the two endings apart: when this side closed the connection the owner
            // gets no notice, and when the server went away or the stream broke it gets
            // VFTMSG_CLOSED.
            if (peerGone && !m_stop.load())
                OnClose(0);
        }
    } catch (const std::exception& e) {
        plat::Notify(plat::NoticeKind::Error, std::string("The transfer connection failed: ") + e.what());
    }
    m_readerEnded.Set();
    // self goes last: when it held the connection alone, the connection ends here.
}

void CVFTClientSocket::OnConnect(int errorCode) {
    CVFTMsg notice;
    if (errorCode != 0) {
        m_socket.Close();
        notice.CreateMsg(VFTMSG_CONNECT_FAILED, reinterpret_cast<intptr_t>(this), 0, 0, nullptr, 1);
        NotifyParent(notice);
        return;
    }
    m_closing.store(0);
    // The worker is started before the login goes out, so the login reply finds a worker to wake.
    BeginThread();
    SendPacketCheckClientInfo();
}

void CVFTClientSocket::OnReceive(const uint8_t* data, size_t size) {
    std::vector<ft::Payload> payloads;
    m_assembler.Feed(data, size, payloads);
    // While the connection is closing, complete replies are not delivered.
    if (m_closing.load() != 0 || m_stop.load())
        return;
    // The lock keeps m_worker from being replaced or ended between the test and the post. It is
    // taken once for the whole batch, so a single read may push the queue past
    // kMaxPendingPayloads, which the reader checks before each read.
    std::lock_guard guard(m_workerLock);
    for (auto& payload : payloads) {
        // The queue takes over the raw block, and the worker frees it after handling. Without a
        // worker the reply stays queued.
        m_receiveBuffer.AddLast(payload.data.release(), static_cast<int>(payload.length));
        if (m_worker)
            m_worker->VPostThreadMessage(VFT_MSG_PAYLOAD, 0, 0);
    }
}

void CVFTClientSocket::OnClose(int /*errorCode*/) {
    CVFTMsg notice;
    notice.CreateMsg(VFTMSG_CLOSED, reinterpret_cast<intptr_t>(this), 0, 0, nullptr, 1);
    // The owner may drop its reference inside this call. The reader's self argument keeps the
    // object alive for the lines that follow.
    NotifyParent(notice);
    m_closing.store(1);
    m_socket.Shutdown();
    m_closing.store(0);
}

void CVFTClientSocket::Close() {
    // The flag has to be set before the shutdown: the reader wakes with an ended socket and would
    // report a close if it did not find the flag set.
    m_stop.store(true);
    m_socket.Shutdown();
    std::lock_guard guard(m_workerLock);
    if (m_worker) {
        m_worker->ExitEx();
        m_worker->VPostThreadMessage(VFT_MSG_QUIT, 0, 0);
    }
}

void CVFTClientSocket::EndWorker(std::unique_ptr<CVFTThreadTransClient> worker) {
    if (!worker)
        return;
    worker->ExitEx();
    worker->VPostThreadMessage(VFT_MSG_QUIT, 0, 0);
    // A worker inside the owner's OnReceiveMsg may wait for the very thread that ends it here:
    // Exit waits its bounded time, and a body still running frees its object when it returns.
    if (!worker->IsCurrentThread())
        worker->Exit();
    // A running worker must not be deleted here, since its destructor waits without limit for the
    // body. A worker that has ended is deleted when the pointer goes out of scope.
    if (worker->IsThreadRunning())
        CVFTThread::ReleaseWhenEnded(worker.release());
}

void CVFTClientSocket::_InitSocket() {
    m_threadTag.store(0);
    std::unique_ptr<CVFTThreadTransClient> worker;
    {
        // The worker is moved out under the lock but ended outside it, so OnReceive, HasWorker and
        // GetServerVersion are not held up for the whole exit wait.
        std::lock_guard guard(m_workerLock);
        worker = std::move(m_worker);
    }
    EndWorker(std::move(worker));
    m_receiveBuffer.RemoveAll();
}

int CVFTClientSocket::BeginThread() {
    std::unique_ptr<CVFTThreadTransClient> old;
    {
        std::lock_guard guard(m_workerLock);
        old = std::move(m_worker);
    }
    EndWorker(std::move(old));
    auto worker = std::make_unique<CVFTThreadTransClient>(this, shared_from_this());
    worker->SetExitWaitMiliSec(CVFTThreadTransClient::kExitWaitMs);
    std::lock_guard guard(m_workerLock);
    m_worker = std::move(worker);
    m_worker->CreateVThread(0, 0);
    return 1;
}

bool CVFTClientSocket::HasWorker() const {
    std::lock_guard guard(m_workerLock);
    return m_worker != nullptr;
}

std::string CVFTClientSocket::GetServerVersion() const {
    std::lock_guard guard(m_workerLock);
    return m_worker ? m_worker->GetServerVersion() : std::string();
}

// length is checked before the cast because a negative value would turn into a huge size_t. flags
// has no effect.
long CVFTClientSocket::SendData(const void* data, int length, int /*flags*/) {
    if (!data || length < 0)
        return SOCKET_ERROR;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int result = m_sender.Send(std::span<const uint8_t>(bytes, static_cast<size_t>(length)));
    return result == plat::net::kNetOk ? 0 : SOCKET_ERROR;
}

namespace {

long SendBytes(CVFTClientSocket& socket, const ft::Bytes& payload) {
    return socket.SendData(payload.data(), static_cast<int>(payload.size()), 0);
}

} // namespace

long CVFTClientSocket::SendPacketCheckClientInfo() {
    return SendBytes(*this,
                     ft::EncodeLogin(m_connectInfo.clientId, m_connectInfo.title, m_connectInfo.password));
}

long CVFTClientSocket::SendPacketGetDriveList() {
    return SendBytes(*this, ft::EncodeHeader(ft::kCmdDriveList));
}

// This just announces the file; its bytes follow when the server allows the upload.
// SetUploadSource must come first, because the worker opens that path as soon as the permission
// arrives.
long CVFTClientSocket::SendPacketUploadFile(const std::string& destination, uint32_t size, bool overwrite) {
    return SendBytes(*this, ft::EncodeUploadRequest(size, overwrite ? ft::kModeOverwrite : 0, destination));
}

long CVFTClientSocket::SendPacketDizudeAviCodecList() {
    return SendBytes(*this, ft::EncodeHeader(ft::kCmdCodecList));
}

long CVFTClientSocket::SendPacketDizudeAviBackupInit(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO* init,
                                                     bool fullName) {
    if (!init)
        return SOCKET_ERROR;
    return SendBytes(*this, ft::EncodeAviStart(fullName, *init));
}

long CVFTClientSocket::SendPacketDizudeAviBackupFrame(const BYTE* frame, int length) {
    if (!frame || length < 0)
        return SOCKET_ERROR;
    return SendBytes(*this, ft::EncodeAviFrame(ft::View(frame, static_cast<size_t>(length))));
}

long CVFTClientSocket::SendPacketDizudeAviBackupEnd() {
    return SendBytes(*this, ft::EncodeHeader(ft::kCmdAviEnd));
}

// The pointer is read and the call counted under one lock, so DetachParent either sees the call or
// makes it get null. A null result is not counted and must not be followed by LeaveParent. The
// lock is free during the owner's call, which may therefore use GetParent or DetachParent itself.
CVFileTransClientMain* CVFTClientSocket::EnterParent() {
    std::lock_guard guard(m_gateLock);
    if (m_parent)
        ++m_callsInProgress;
    return m_parent;
}

void CVFTClientSocket::LeaveParent() {
    std::lock_guard guard(m_gateLock);
    --m_callsInProgress;
    m_gateIdle.notify_all();
}

void CVFTClientSocket::UpdateParentUploadStatus(int64_t fileLength, int64_t position, uint32_t totalMb,
                                                uint32_t freeMb) {
    if (CVFileTransClientMain* parent = EnterParent()) {
        parent->UpdateUploadStatus(fileLength, position, totalMb, freeMb);
        LeaveParent();
    }
}

// With autoFree 0 the owner takes over the data block and must free it; with 1 the sender's
// message frees it after this returns, so the owner copies what it wants to keep. Exceptions from
// the owner end here, so that LeaveParent still runs and the calling thread goes on.
void CVFTClientSocket::NotifyParent(CVFTMsg& msg) {
    CVFileTransClientMain* parent = EnterParent();
    if (!parent) {
        // Nobody takes the notice: its data block would belong to the owner, so it goes here.
        if (msg.m_bAutoFree != 1)
            msg.Clear();
        return;
    }
    try {
        parent->OnReceiveMsg(msg);
    } catch (const std::exception& e) {
        plat::Notify(plat::NoticeKind::Error, std::string("A transfer notice failed: ") + e.what());
    } catch (...) {
        plat::Notify(plat::NoticeKind::Error, "A transfer notice failed.");
    }
    LeaveParent();
}

// Clearing the pointer first keeps new calls out, so the count can just fall while the wait has
// the lock released. Inside OnReceiveMsg of this connection, pass false: that call is itself
// counted, and the wait would run its full five seconds.
void CVFTClientSocket::DetachParent(bool wait) {
    std::unique_lock lock(m_gateLock);
    m_parent = nullptr;
    if (wait)
        m_gateIdle.wait_for(lock, kDetachWait, [this] { return m_callsInProgress == 0; });
}

bool CVFTClientSocket::WaitForThreads(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The event is used because a join has no time limit. A thread that calls this on itself is
    // passed over, as it could not see its own end.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id() &&
        m_readerEnded.Wait(ms) != plat::kWaitObject0)
        return false;
    std::lock_guard guard(m_workerLock);
    if (!m_worker || m_worker->IsCurrentThread())
        return true;
    // Both waits share one deadline: with ms = 1000 and a reader that takes 300, the worker gets
    // 700. Time already used up is raised to 0, because a negative count would become a very long
    // unsigned wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return m_worker->ThreadWait(static_cast<uint32_t>(std::max<int64_t>(0, left.count()))) ==
           plat::kWaitObject0;
}
