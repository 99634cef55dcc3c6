// A scripted backup server for the client's tests: one connection at a time on 127.0.0.1, every
// command recorded, answers as the script says (a version text, a drive count, a disk-space figure,
// or silence).
#pragma once

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "platform/base/Settings.h"
#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ferrow_test {

// What the server keeps of one command. blockLength is the number of file bytes and stays 0 when
// the payload is not a data block.
struct Command {
    uint16_t code = 0;
    size_t length = 0; // payload bytes
    uint16_t blockLength = 0;
};

// One thread accepts a connection, serves it to its end and then takes the next. The public fields
// are the script: that thread reads them without the lock, so a test sets them before its client
// connects. Commands, the ended count and the replacement of the socket are guarded by m_lock, and
// m_changed wakes the waiting test.
class FakeServer {
public:
    std::string version = "1.008";
    bool acceptLogin = true;
    bool silent = false;
    uint32_t driveCount = 3;
    uint32_t codecCount = 0;
    uint32_t totalMb = 1000;
    uint32_t freeMb = 400;
    // When set, a second login reply with this version follows the upload's allowance.
    std::string versionAfterAllow;

    FakeServer() {
        // Listening starts before the thread does, and the chosen port is in the settings when the
        // constructor returns, so a client can connect right away.
        m_listener.Listen("127.0.0.1", 0);
        plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue,
                                  std::to_string(m_listener.Port()));
        m_thread.Start([this] { Body(); });
    }
    ~FakeServer() {
        // The exit flag comes first, so that the thread finds it set when the shutdowns end its
        // waits. The lock is released before Join because Body needs it to finish; holding it
        // would block both threads.
        m_thread.RequestExit();
        m_listener.Shutdown();
        {
            std::lock_guard guard(m_lock);
            m_socket.Shutdown();
        }
        m_thread.Join();
    }

    // Waits until at least count commands have come; answers them all.
    std::vector<Command> WaitCommands(size_t count, uint32_t ms = 10000) {
        std::unique_lock lock(m_lock);
        // On a timeout the commands so far are returned, and there may also be more than count, so
        // callers check what they got.
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_commands.size() >= count; });
        return m_commands;
    }
    // Waits until count connections have ended; everything their clients sent is recorded then.
    bool WaitEnded(size_t count, uint32_t ms = 10000) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_ended >= count; });
    }
    std::vector<uint16_t> Codes() {
        std::lock_guard guard(m_lock);
        std::vector<uint16_t> codes;
        for (const auto& c : m_commands)
            codes.push_back(c.code);
        return codes;
    }
    // Closes the connection in hand.
    void Drop() {
        std::lock_guard guard(m_lock);
        // The serving thread sees the end of the connection in Receive, leaves Serve and counts
        // the connection as ended.
        m_socket.Shutdown();
    }

private:
    void Body() {
        while (!m_thread.ExitRequested()) {
            plat::net::TcpSocket socket;
            // Accept waits 200 ms at a time so that the exit flag is looked at regularly, as does
            // Receive in Serve.
            if (m_listener.Accept(socket, 200) != plat::net::kNetOk)
                continue;
            {
                std::lock_guard guard(m_lock);
                m_socket = std::move(socket);
            }
            // Runs without the lock, or tests could not read the record while a connection is
            // open. The count goes up only after it returns, when the last command is already
            // stored.
            Serve();
            std::lock_guard guard(m_lock);
            ++m_ended;
            m_changed.notify_all();
        }
    }

    void Serve() {
        ft::FrameSender sender(m_socket);
        ft::FrameAssembler assembler(ft::kMaxCommandPayload);
        uint8_t buffer[8192];
        while (!m_thread.ExitRequested()) {
            const int n = m_socket.Receive(buffer, sizeof buffer, 200);
            if (n == plat::net::kNetTimeout)
                continue;
            if (n <= 0)
                return;
            std::vector<ft::Payload> payloads;
            // A read may end inside a frame or hold several, so the assembler keeps its state
            // between reads and one read can yield no payload or many.
            assembler.Feed(buffer, static_cast<size_t>(n), payloads);
            for (auto& p : payloads) {
                const ft::View view(p.data.get(), p.length);
                const auto code = ft::PayloadCode(view);
                if (!code)
                    continue;
                Command command{*code, p.length, 0};
                if (const auto block = ft::DecodeDataBlock(view))
                    command.blockLength = static_cast<uint16_t>(block->bytes.size());
                {
                    // Recorded before the answer is sent: a test that has a notice caused by a
                    // reply will find the command in the record. A silent server records too.
                    std::lock_guard guard(m_lock);
                    m_commands.push_back(command);
                    m_changed.notify_all();
                }
                if (!silent)
                    Answer(sender, *code);
            }
        }
    }

    void Answer(ft::FrameSender& sender, uint16_t code) {
        switch (code) {
        case ft::kCmdLogin:
            sender.Send(ft::EncodeLoginReply(acceptLogin, version));
            break;
        case ft::kCmdDriveList: {
            std::vector<ft::FT_DRIVE> drives;
            for (uint32_t i = 0; i < driveCount; ++i)
                drives.push_back({i + 2, 3, {}});
            sender.Send(ft::EncodeDriveList(drives));
            break;
        }
        case ft::kCmdUpload:
            sender.Send(ft::EncodeHeader(ft::kRepUploadAllowed));
            if (!versionAfterAllow.empty())
                sender.Send(ft::EncodeLoginReply(true, versionAfterAllow));
            break;
        case ft::kCmdData:
            // The figures do not change with the blocks received, so replies during one upload are
            // all alike.
            sender.Send(ft::EncodeDiskSpace(totalMb, freeMb));
            break;
        case ft::kCmdEndOfFile:
            sender.Send(ft::EncodeHeader(ft::kRepUploadComplete));
            break;
        case ft::kCmdCodecList:
            sender.Send(ft::EncodeCodecList(std::vector<std::string>(codecCount, "MPEG-4")));
            break;
        // Other commands are recorded but get no answer, so a test must not wait for a notice to
        // them.
        default:
            break;
        }
    }

    plat::net::TcpListener m_listener;
    plat::net::TcpSocket m_socket;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Command> m_commands;
    size_t m_ended = 0; // connections served to their end
    // Declared last, so the listener, the lock and the lists exist before the thread and are
    // destroyed after it.
    plat::Thread m_thread;
};

} // namespace ferrow_test
