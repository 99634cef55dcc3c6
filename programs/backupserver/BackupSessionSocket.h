// CBackupSessionSocket, one client of the backup server: its reader thread cuts the client's
// frames into commands for the receive buffer and wakes the session thread, which handles them
// and answers through Send. When the client goes (or breaks the framing) the session ends: its row
// leaves the client list, its log gets its last line, and the reaper destroys it.
#pragma once

#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "libs/filetransfer/lanmere/VTransBuffer.h"
#include "platform/base/Event.h"
#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/SessionLimits.h"
#include "programs/backupserver/SessionRow.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CBackupServerCore;
class CBackupSessionThread;
class CSessionReaperThread;

class CBackupSessionSocket {
public:
    // How long the end of a session waits for its thread to finish the command in hand.
    static constexpr uint32_t kThreadEndWaitMs = 20000;

    // firstFrame: the bytes of the client's first frame, read at the door (CLoginDoor) before the
    // session was made; acceptedAt: when the connection was accepted.
    CBackupSessionSocket(CBackupServerCore* core, CSessionReaperThread* reaper, plat::net::TcpSocket socket,
                         std::vector<uint8_t> firstFrame = {},
                         std::chrono::steady_clock::time_point acceptedAt = std::chrono::steady_clock::now());
    ~CBackupSessionSocket();
    CBackupSessionSocket(const CBackupSessionSocket&) = delete;
    CBackupSessionSocket& operator=(const CBackupSessionSocket&) = delete;

    // Starts the session thread and the reader. false when either cannot start.
    bool Start();

    // Sends one reply frame: true when it went out whole. A failed send shuts the connection,
    // so the session ends.
    bool Send(std::span<const uint8_t> payload);

    CVTransBuffer& GetReceiveBuffer() { return m_receiveBuffer; }
    void SignalDrained() { m_drained.Set(); }
    const std::string& GetPeerAddress() const { return m_peerAddress; }
    uint16_t GetPeerPort() const { return m_peerPort; }
    CBackupLog& GetBackupLog() { return m_backupLog; }

    // The row record, read and changed under its lock.
    SessionRow GetRow() const;
    template <typename F> SessionRow ChangeRow(F change) {
        std::lock_guard guard(m_rowLock);
        change(m_row);
        return m_row;
    }
    // Set when this session counted a backup start, so its end counts one end.
    void SetCountedBackup() { m_countedBackup.store(true); }

    // The places it holds: when it was accepted, whether it has logged in, whether it has ended.
    std::chrono::steady_clock::time_point AcceptedAt() const { return m_acceptedAt; }
    bool IsLoggedIn() const;
    bool HasEnded() const { return m_ended.load(); }
    // Whether its place goes to a new connection before others (SessionLimits): 0 first, then 1,
    // 2 and 3; -1 when it keeps its place (logged in, ended, its first login arrived and not yet
    // taken by its thread, its login being checked, or nothing come yet from a connection that
    // came less than justCame ago).
    int PlaceRank(std::chrono::milliseconds justCame) const;
    // True when it has not logged in and has no login in hand that may still let it in: none
    // waiting or being checked, and none arrived unless it has had one refused already.
    bool HoldsNoLogin() const;
    // The session thread has handled a login that the reader passed on.
    void LoginHandled() { m_loginsPending.fetch_sub(1); }
    // Where the login in hand is, and that one was refused.
    void SetLoginStage(LoginStage stage) { m_loginStage.store(stage); }
    void LoginRefused() { m_refused.store(true); }
    // Closes the connection from the server's side; the session then ends as if its client left,
    // at once: its thread handles nothing more and its reader stops.
    void Drop();

private:
    // Bytes the client sent have arrived and the reader has not read them yet.
    bool HasUnreadBytes() const;
    void ReaderBody();
    void OnReceive(const uint8_t* data, size_t size);
    void OnClose();

    CBackupServerCore* m_core;
    CSessionReaperThread* m_reaper;
    plat::net::TcpSocket m_socket;
    ft::FrameSender m_sender{m_socket};
    ft::FrameAssembler m_assembler{ft::kMaxCommandPayload};
    CVTransBuffer m_receiveBuffer;
    plat::Event m_drained{false, false};
    std::string m_peerAddress;
    uint16_t m_peerPort = 0;
    CBackupLog m_backupLog;
    mutable std::mutex m_rowLock;
    SessionRow m_row;
    std::atomic<bool> m_countedBackup{false};
    std::atomic<int32_t> m_closing{0};
    const std::chrono::steady_clock::time_point m_acceptedAt;
    std::vector<uint8_t> m_firstFrame; // handed to the reader first, then emptied
    std::atomic<int> m_loginsPending{0};
    std::atomic<LoginStage> m_loginStage{LoginStage::kNone};
    std::atomic<bool> m_refused{false};
    std::atomic<bool> m_ended{false};
    std::unique_ptr<CBackupSessionThread> m_thread;
    plat::Thread m_reader; // last: joined before the members it uses go
};
