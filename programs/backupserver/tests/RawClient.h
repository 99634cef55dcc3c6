// A client of the backup server that speaks frames of its own making, from any address of this
// computer, with every wait bounded. Free of the test framework, so the benchmarks' load drivers
// use it too.
#pragma once

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tandrel_test {

inline constexpr uint32_t kWaitMs = 10000;

// Puts a text into a fixed field of a command, as far as it fits; a text that fills the field has
// no NUL, as on the wire.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

// A client that sends frames of its own making.
class RawClient {
public:
    bool Connect(uint16_t port, const char* address = "127.0.0.1") {
        return m_socket.Connect(address, port, kWaitMs) == plat::net::kNetOk;
    }
    // Connects to the server on 127.0.0.1 from another address of this computer (127.0.0.2 ...),
    // as a client of another host would.
    bool ConnectFrom(const char* source, uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        m_socket = plat::net::TcpSocket(fd);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        // The port the bind picks is free on the source address only; with the address reusable
        // it does not keep a server of a test run beside from listening on all addresses on it.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        return ::inet_pton(AF_INET, source, &from.sin_addr) == 1 &&
               ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr) == 1 &&
               ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
               ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    bool Send(const ft::Bytes& payload) { return m_sender.Send(payload) == plat::net::kNetOk; }
    bool SendRaw(const std::vector<uint8_t>& bytes) {
        return m_socket.SendAll(bytes.data(), bytes.size(), kWaitMs) == 0;
    }
    // The next reply payload; nothing when the connection closed or nothing came in time.
    std::optional<std::vector<uint8_t>> Receive(uint32_t ms = kWaitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_pending.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            uint8_t buffer[8192];
            const int n = m_socket.Receive(buffer, sizeof buffer, static_cast<uint32_t>(left.count()));
            if (n <= 0 && n != plat::net::kNetTimeout)
                m_closed = true;
            if (n <= 0)
                return std::nullopt;
            std::vector<ft::Payload> payloads;
            m_assembler.Feed(buffer, static_cast<size_t>(n), payloads);
            for (auto& p : payloads)
                m_pending.emplace_back(p.data.get(), p.data.get() + p.length);
        }
        auto payload = std::move(m_pending.front());
        m_pending.pop_front();
        return payload;
    }
    std::optional<uint16_t> ReceiveCode(uint32_t ms = kWaitMs) {
        const auto payload = Receive(ms);
        if (!payload)
            return std::nullopt;
        return ft::PayloadCode(*payload);
    }
    // True when the server closes the connection.
    bool WaitClosed(uint32_t ms = kWaitMs) {
        uint8_t byte;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            const int n = m_socket.Receive(&byte, 1, 100);
            if (n == plat::net::kNetClosed || n == plat::net::kNetError)
                return true;
        }
        return false;
    }
    bool Login(const char* password, const char* title = "Raw", const char* clientId = "raw") {
        char id[16] = {};
        std::strncpy(id, clientId, sizeof id - 1);
        char t[64] = {};
        char p[8] = {};
        CopyField(t, title);
        CopyField(p, password);
        return Send(ft::EncodeLogin(id, t, p)) && ReceiveCode() == ft::kRepLoginAccepted;
    }
    static ft::Bytes Block(const std::string& bytes) {
        ft::Bytes out(12);
        const ft::FT_DATA_BLOCK head{{ft::kMarker, ft::kCmdData}, 0, static_cast<uint16_t>(bytes.size()), 0};
        std::memcpy(out.data(), &head, sizeof head);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
    void Close() { m_socket.Close(); }
    // The server closed the connection (seen by a Receive).
    bool Closed() const { return m_closed; }

private:
    bool m_closed = false;
    plat::net::TcpSocket m_socket;
    ft::FrameSender m_sender{m_socket};
    ft::FrameAssembler m_assembler{ft::kMaxReplyPayload};
    std::deque<std::vector<uint8_t>> m_pending;
};

} // namespace tandrel_test
