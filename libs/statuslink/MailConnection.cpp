/*
 * Carries the mail dialogue over one socket, in the clear or, once StartTls has set up m_tls,
 * through OpenSSL working on memory buffers. Outgoing text passes SSL_write into the out buffer,
 * and Flush puts it on the socket; Fill reads the socket into the in buffer, where SSL_read finds
 * it. Waits for incoming data are cut into slices of at most kSliceMs with the thread's messages
 * pumped in between, while a deadline fixed at the start bounds the whole wait.
 */
#include "libs/statuslink/MailConnection.h"

#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/VTrace.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>

namespace osprane {
namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 once the deadline has passed, because a negative count turned into uint32_t would
// become a huge wait.
uint32_t MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

} // namespace

// The TLS engine works on two memory buffers; the bytes travel over our own socket, so every wait
// stays ours.
struct MailConnection::Tls {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO* in = nullptr;  // owned by ssl
    BIO* out = nullptr; // owned by ssl
    ~Tls() {
        // SSL_free releases both buffers along with the connection, so they must not be freed here
        // as well.
        if (ssl)
            SSL_free(ssl);
        if (context)
            SSL_CTX_free(context);
    }
};

MailConnection::MailConnection() = default;

MailConnection::~MailConnection() {
    Close();
}

int MailConnection::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                            const std::atomic<bool>* abort) {
    Close();
    return m_socket.Connect(host, port, timeoutMs, abort);
}

void MailConnection::Close() {
    m_tls.reset();
    m_verified = false;
    m_rejected = false;
    m_socket.Close();
}

// Empties the out buffer in pieces of up to 4096 bytes: 10000 pending bytes leave as 4096, 4096
// and 1808.
bool MailConnection::Flush() {
    if (!m_tls)
        return true;
    char buffer[4096];
    while (BIO_ctrl_pending(m_tls->out) > 0) {
        const int got = BIO_read(m_tls->out, buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (m_socket.SendAll(buffer, static_cast<size_t>(got), 10000) != plat::net::kNetOk)
            return false;
    }
    return true;
}

// Waits for one slice at most. A timeout is no failure: it returns true with timedOut set, and the
// caller goes round its loop to check its own deadline.
bool MailConnection::Fill(uint32_t ms, bool& timedOut) {
    timedOut = false;
    char buffer[4096];
    const int got = m_socket.Receive(buffer, sizeof buffer, ms < kSliceMs ? ms : kSliceMs);
    PumpMessages(0);
    if (got == plat::net::kNetTimeout) {
        timedOut = true;
        return true;
    }
    if (got <= 0)
        return false;
    return BIO_write(m_tls->in, buffer, got) == got;
}

bool MailConnection::Send(std::string_view text) {
    if (!m_socket.IsOpen())
        return false;
    if (!m_tls)
        return m_socket.SendAll(text.data(), text.size(), 30000) == plat::net::kNetOk;
    size_t done = 0;
    while (done < text.size()) {
        const int wrote = SSL_write(m_tls->ssl, text.data() + done, static_cast<int>(text.size() - done));
        if (wrote <= 0)
            return false;
        // SSL_write only fills the memory buffer; nothing reaches the server until Flush has run.
        done += static_cast<size_t>(wrote);
        if (!Flush())
            return false;
    }
    return true;
}

int MailConnection::Receive(char* buffer, size_t size, uint32_t timeoutMs) {
    if (!m_socket.IsOpen() || size == 0)
        return kError;
    // A wait begins by handling what the thread has waiting, as every wait of the dialogue does.
    PumpMessages(0);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!m_tls) {
        // The socket is asked before the deadline is checked, so a timeoutMs of 0 still picks up
        // bytes that are already there. With 120 the waits are about 50, 50 and 20 ms, then one of
        // 0 before kTimeout.
        for (;;) {
            const uint32_t left = MsLeft(deadline);
            const int got = m_socket.Receive(buffer, size, left < kSliceMs ? left : kSliceMs);
            if (got != plat::net::kNetTimeout)
                return got > 0 ? got : (got == plat::net::kNetClosed ? kClosed : kError);
            PumpMessages(0);
            if (left == 0)
                return kTimeout;
        }
    }
    for (;;) {
        // The engine is asked before the socket, since it may still hold decrypted bytes from a
        // record larger than the caller's buffer; waiting first could stall on data that is
        // already here.
        const int got = SSL_read(m_tls->ssl, buffer, static_cast<int>(size));
        if (got > 0)
            return got;
        const int error = SSL_get_error(m_tls->ssl, got);
        if (error == SSL_ERROR_ZERO_RETURN)
            return kClosed;
        // Reading can make the engine queue output of its own, such as a TLS 1.3 key update, so
        // that is sent before more input is awaited.
        if (error != SSL_ERROR_WANT_READ || !Flush())
            return kError;
        const uint32_t left = MsLeft(deadline);
        if (left == 0)
            return kTimeout;
        bool timedOut = false;
        if (!Fill(left, timedOut))
            return kClosed;
    }
}

bool MailConnection::StartTls(const std::string& host, uint32_t timeoutMs, bool verify,
                              const std::string& caFile) {
    m_verified = false;
    m_rejected = false;
    auto tls = std::make_unique<Tls>();
    tls->context = SSL_CTX_new(TLS_client_method());
    if (!tls->context)
        return false;
    SSL_CTX_set_min_proto_version(tls->context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(tls->context);
    // These authorities are added to the system's, not put in their place. A file that cannot be
    // read is only traced, and the handshake goes on without it.
    if (!caFile.empty() && SSL_CTX_load_verify_locations(tls->context, caFile.c_str(), nullptr) != 1)
        CVTrace::VTrace("MailConnection: the authorities of %s could not be read\n", caFile.c_str());
    SSL_CTX_set_verify(tls->context, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    tls->ssl = SSL_new(tls->context);
    tls->in = BIO_new(BIO_s_mem());
    tls->out = BIO_new(BIO_s_mem());
    // Until SSL_set_bio hands the buffers to the connection nobody else owns them, so they are
    // freed by hand here; BIO_free accepts null.
    if (!tls->ssl || !tls->in || !tls->out) {
        BIO_free(tls->in);
        BIO_free(tls->out);
        return false;
    }
    SSL_set_bio(tls->ssl, tls->in, tls->out);
    // The server name extension carries host names only, so a numeric address is not sent in it
    // and is matched against the certificate's IP entries instead.
    const bool address = IsNumericAddress(host);
    if (!address)
        SSL_set_tlsext_host_name(tls->ssl, host.c_str());
    if (address)
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->ssl), host.c_str());
    else
        SSL_set1_host(tls->ssl, host.c_str());
    SSL_set_connect_state(tls->ssl);
    // Flush and Fill reach the engine through m_tls, so it has to be set before the handshake
    // starts; a failure resets it below.
    m_tls = std::move(tls);

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int result = SSL_do_handshake(m_tls->ssl);
        // Sent before the result is judged, because the client's last handshake message, or the
        // alert that tells the server of a failure, is still in the out buffer.
        if (!Flush())
            break;
        if (result == 1) {
            // The certificate must be looked for as well, since the verify result is also
            // X509_V_OK when the server presented none.
            m_verified = SSL_get0_peer_certificate(m_tls->ssl) != nullptr &&
                         SSL_get_verify_result(m_tls->ssl) == X509_V_OK;
            return true;
        }
        if (SSL_get_error(m_tls->ssl, result) != SSL_ERROR_WANT_READ)
            break;
        const uint32_t left = MsLeft(deadline);
        bool timedOut = false;
        if (left == 0 || !Fill(left, timedOut))
            break;
    }
    // Read while the engine still exists. A timeout or a lost connection before the check leaves
    // the result at X509_V_OK, so it does not count as a rejection.
    const long verifyResult = SSL_get_verify_result(m_tls->ssl);
    if (verify && verifyResult != X509_V_OK) {
        m_rejected = true;
        CVTrace::VTrace("MailConnection: the certificate of %s was rejected: %s\n", host.c_str(),
                        X509_verify_cert_error_string(verifyResult));
    }
    // OpenSSL keeps its error queue per thread; entries left there could mislead SSL_get_error on
    // a later connection.
    ERR_clear_error();
    m_tls.reset();
    return false;
}

} // namespace osprane
