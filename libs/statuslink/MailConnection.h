// The connection of the mail client: TCP to the mail server, and TLS over it once the server has
// agreed to STARTTLS. Every wait is bounded and keeps the calling thread's messages flowing, as the
// blocking socket of the class library did, so a handler can cancel a mail in the middle.
#pragma once

#include "platform/net/TcpSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace osprane {

class MailConnection {
public:
    // Results of Receive beside a byte count.
    static constexpr int kClosed = 0;
    static constexpr int kError = -1;
    static constexpr int kTimeout = -2;
    // How often a wait looks at the thread's messages.
    static constexpr uint32_t kSliceMs = 50;

    MailConnection();
    ~MailConnection();
    MailConnection(const MailConnection&) = delete;
    MailConnection& operator=(const MailConnection&) = delete;

    // plat::net's result; the abort flag ends the attempt.
    int Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, const std::atomic<bool>* abort);
    bool IsOpen() const { return m_socket.IsOpen(); }
    void Close();
    // Sends every byte (encrypted once TLS is on): false on failure.
    bool Send(std::string_view text);
    // What has arrived, at most size bytes, waiting up to timeoutMs: the count, kClosed, kError or
    // kTimeout.
    int Receive(char* buffer, size_t size, uint32_t timeoutMs);
    // Makes the TLS handshake for host within timeoutMs: false when it fails (the connection is then
    // unusable). The server's certificate is checked against the system's authorities, those of
    // caFile (a PEM file; empty: none) and the host name. With verify the handshake fails when the
    // check does (CertificateRejected tells); without it the outcome is only kept.
    bool StartTls(const std::string& host, uint32_t timeoutMs, bool verify, const std::string& caFile);
    bool IsTls() const { return m_tls != nullptr; }
    bool IsPeerVerified() const { return m_verified; }
    // Whether the last handshake failed because the server's certificate did not verify.
    bool CertificateRejected() const { return m_rejected; }

private:
    struct Tls;
    bool Flush();
    // Moves what has arrived into the TLS engine: false when the connection closed or failed.
    bool Fill(uint32_t ms, bool& timedOut);

    plat::net::TcpSocket m_socket;
    std::unique_ptr<Tls> m_tls;
    bool m_verified = false;
    bool m_rejected = false;
};

} // namespace osprane
