// CVFTClientSocket, one connection of the transfer client to a backup server: its reader thread
// connects, cuts the server's frames into replies for the receive buffer and wakes the worker;
// the worker (CVFTThreadTransClient) handles them. Connections are held by shared pointers: the
// client's list and the two threads, so a connection dropped while one of its threads is inside
// the owner's OnReceiveMsg lives on until that thread lets go.
#pragma once

#include "libs/filetransfer/ferrow/VFTMsg.h"
#include "libs/filetransfer/lanmere/FTProtocol.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "libs/filetransfer/lanmere/VTransBuffer.h"
#include "libs/filetransfer/lanmere/VTransFile.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CVFileTransClientMain;
class CVFTThreadTransClient;

class CVFTClientSocket : public std::enable_shared_from_this<CVFTClientSocket> {
public:
    static constexpr long SOCKET_ERROR = -1;
    static constexpr uint32_t kConnectLimitMs = 20000;

    CVFTClientSocket();
    virtual ~CVFTClientSocket();
    CVFTClientSocket(const CVFTClientSocket&) = delete;
    CVFTClientSocket& operator=(const CVFTClientSocket&) = delete;

    void SetParent(CVFileTransClientMain* parent);
    CVFileTransClientMain* GetParent() const;
    void SetThreadHandle(uint32_t tag) { m_threadTag.store(tag); }
    uint32_t GetThreadHandle() const { return m_threadTag.load(); }
    void SetConnectInformation(const tagCONNECT_INFORMATION* info);
    const tagCONNECT_INFORMATION& GetConnectInformation() const { return m_connectInfo; }
    // The handle that notices carry and requests name: unique in the process, never 0.
    uint32_t GetSocketHandle() const { return m_handle; }

    // Starts the reader, which connects to host:port and then reads. false when it cannot start.
    bool StartConnect(const std::string& host, uint16_t port);
    // Ends the connection without a notice: the reader stops, the worker is told to quit.
    void Close();
    // Starts a new worker (an old one is ended first). 1.
    int BeginThread();
    bool HasWorker() const;
    // The server's version text as the worker keeps it ("" without a worker or a login reply).
    std::string GetServerVersion() const;

    // Sends one frame: 0, or SOCKET_ERROR when it could not go out whole (the connection is then
    // shut down, so its close follows).
    long SendData(const void* data, int length, int flags);
    long SendPacketCheckClientInfo();
    long SendPacketGetDriveList();
    long SendPacketUploadFile(const std::string& destination, uint32_t size, bool overwrite);
    long SendPacketDizudeAviCodecList();
    long SendPacketDizudeAviBackupInit(const ft::tagDIZUDE_AVI_BACKUP_INIT_INFO* init, bool fullName);
    long SendPacketDizudeAviBackupFrame(const BYTE* frame, int length);
    long SendPacketDizudeAviBackupEnd();

    CVTransBuffer& GetReceiveBuffer() { return m_receiveBuffer; }
    CVTransFile& GetTransferFile() { return m_transferFile; }
    void SetUploadSource(const std::string& path);
    std::string GetUploadSource() const;
    // Set by the worker when it has taken a reply out, so a reader held back by a full buffer goes on.
    void SignalDrained() { m_drained.Set(); }

    // Hands a notice to the owner unless the connection has been let go by it; a data block that
    // does not reach the owner is freed here.
    void NotifyParent(CVFTMsg& msg);
    // Passes a disk-space reply on to the owner's upload status, as a notice is passed.
    void UpdateParentUploadStatus(int64_t fileLength, int64_t position, uint32_t totalMb, uint32_t freeMb);
    // Stops notices reaching the owner; with wait, also waits (bounded) for a call in progress
    // on another thread to return.
    void DetachParent(bool wait);
    // Waits up to ms for the reader and the worker to end: true when both have.
    bool WaitForThreads(uint32_t ms);

protected:
    // Ends a worker taken out of the connection: waits its exit time unless called on it, and
    // leaves a body that still runs to free itself.
    static void EndWorker(std::unique_ptr<CVFTThreadTransClient> worker);
    virtual void OnConnect(int errorCode);
    virtual void OnReceive(const uint8_t* data, size_t size);
    virtual void OnClose(int errorCode);
    void _InitSocket();

private:
    CVFileTransClientMain* EnterParent();
    void LeaveParent();
    void ReaderBody(std::shared_ptr<CVFTClientSocket> self, std::string host, uint16_t port);

    const uint32_t m_handle;
    std::atomic<uint32_t> m_threadTag{0};
    tagCONNECT_INFORMATION m_connectInfo{};
    mutable std::mutex m_workerLock;
    std::unique_ptr<CVFTThreadTransClient> m_worker;
    CVTransBuffer m_receiveBuffer;
    CVTransFile m_transferFile;
    mutable std::mutex m_sourceLock;
    std::string m_uploadSource;
    std::atomic<int32_t> m_closing{0};

    plat::net::TcpSocket m_socket;
    ft::FrameSender m_sender{m_socket};
    ft::FrameAssembler m_assembler{ft::kMaxReplyPayload};
    std::atomic<bool> m_stop{false};
    plat::Event m_drained{false, false};
    plat::Event m_readerEnded{true, true};
    std::thread m_reader;

    // The owner, as notices reach it.
    mutable std::mutex m_gateLock;
    std::condition_variable m_gateIdle;
    CVFileTransClientMain* m_parent = nullptr;
    int m_callsInProgress = 0;
};
