/*
 * Runs a scripted SMTP server on a loopback port, with a TLS key and certificate generated in
 * memory through OpenSSL. The constructor prepares the TLS context and the listening socket, then
 * starts one thread; Run accepts clients in turn and hands each to Serve, which reads commands
 * through a Line and answers from the script. Line hides whether bytes travel plain or encrypted
 * and keeps received but unread bytes between calls. Serve builds its session record locally and
 * publishes it under m_lock when the connection ends, which is what WaitSessions waits for.
 */
#include "testing/smtpsink/SmtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>

namespace testing_support {
namespace {

constexpr int kPollMs = 50;
// Serves both as the polling budget in Fill (10000 / 50 = 200 rounds) and, divided by 1000, as the
// 10-second send and receive timeout set on the socket.
constexpr int kLineMs = 10000;
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kMaxData = 4 * 1024 * 1024; // more than the longest body a mail carries

// Collects six bits per character and emits a byte once eight are held: in "dXNl", d and X (29 and
// 23) give 12 bits, whose top eight are 117, "u", and four wait for the next character. Decoding
// ends at the first "=" or foreign character and leftover bits are dropped, so malformed input
// gives a shortened result, not an error.
std::string FromBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const size_t value = alphabet.find(c);
        if (c == '=' || value == std::string::npos)
            break;
        group = group << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return out;
}

std::string Upper(const std::string& text) {
    std::string out;
    // The cast matters: toupper is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (const char c : text)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate of subject cn for key, signed by issuerKey under issuer (null: itself).
CertPtr MakeCertificate(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial,
                        bool authority) {
    CertPtr certificate(X509_new(), X509_free);
    if (!certificate)
        return certificate;
    X509* cert = certificate.get();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from one hour before creation to one hour after it, so a sink kept running longer
    // presents an expired certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    // Has to follow the subject entry: a self-signed certificate copies its own subject as issuer,
    // and that would still be empty earlier.
    X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
    X509_set_pubkey(cert, key);
    const bool extended =
        authority
            ? AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
                  AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign")
            : AddExtension(cert, issuer ? issuer : cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signing comes last because the signature covers the fields and extensions set above. If an
    // extension or the signature fails, the caller gets a null pointer.
    if (!extended || X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        certificate.reset();
    return certificate;
}

// The server's key and certificate for "localhost" and 127.0.0.1: self-signed, or signed by a test
// authority whose certificate goes to caPem.
SSL_CTX* MakeServerContext(bool signedByCa, std::string& caPem) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!context || !key) {
        SSL_CTX_free(context);
        return nullptr;
    }
    KeyPtr caKey(nullptr, EVP_PKEY_free);
    CertPtr ca(nullptr, X509_free);
    if (signedByCa) {
        caKey.reset(EVP_EC_gen("P-256"));
        if (caKey)
            ca = MakeCertificate("Sink Test Authority", caKey.get(), nullptr, nullptr, 1, true);
    }
    // When the authority could not be made, the certificate stays null and the whole context
    // fails, instead of falling back to a self-signed one.
    CertPtr certificate = signedByCa
                              ? (ca ? MakeCertificate("localhost", key.get(), ca.get(), caKey.get(), 2, false)
                                    : CertPtr(nullptr, X509_free))
                              : MakeCertificate("localhost", key.get(), nullptr, nullptr, 1, false);
    // The context takes its own references to the certificate and key, so the smart pointers can
    // release theirs on return.
    if (!certificate || SSL_CTX_use_certificate(context, certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    if (ca) {
        BIO* out = BIO_new(BIO_s_mem());
        if (out && PEM_write_bio_X509(out, ca.get()) == 1) {
            char* data = nullptr;
            // The pointer leads into the BIO's own buffer, so the text is copied out before
            // BIO_free.
            const long length = BIO_get_mem_data(out, &data);
            caPem.assign(data, static_cast<size_t>(length));
        }
        BIO_free(out);
    }
    return context;
}

// One session's connection: plain, then TLS after STARTTLS.
class Line {
public:
    Line(int fd, const std::atomic<bool>& stop, SSL_CTX* context)
        : m_fd(fd), m_stop(stop), m_context(context) {}
    // SSL_free leaves a descriptor given through SSL_set_fd open; Run closes it once Serve has
    // returned and this object is gone.
    ~Line() {
        if (m_ssl)
            SSL_free(m_ssl);
    }
    bool Tls() const { return m_ssl != nullptr; }
    bool Send(const std::string& text, bool split) {
        if (!split || text.size() < 2)
            return Write(text);
        const size_t half = text.size() / 2;
        if (!Write(text.substr(0, half)))
            return false;
        ::poll(nullptr, 0, 30); // lets the first piece go out on its own
        return Write(text.substr(half));
    }
    // The next line without its line break; false when the client closed or stayed silent.
    bool ReadLine(std::string& line) {
        // Bytes after the line break stay in m_pending, so commands that arrive together are
        // handed out one per call without another read.
        for (;;) {
            const size_t end = m_pending.find("\r\n");
            if (end != std::string::npos) {
                line = m_pending.substr(0, end);
                m_pending.erase(0, end + 2);
                return true;
            }
            if (m_pending.size() > kMaxLine || !Fill())
                return false;
        }
    }
    // The data up to the line that is a single dot, read as a server reads it: lines end at CRLF
    // only (a bare LF or CR stays inside its line), and a line that starts with a dot loses that
    // dot. The data keeps the line break before the closing dot line.
    bool ReadData(std::string& data) {
        std::string read;
        size_t at = 0; // the start of the next line in m_pending
        for (;;) {
            const size_t end = m_pending.find("\r\n", at);
            if (end == std::string::npos) {
                if (m_pending.size() - at > kMaxData || read.size() > kMaxData || !Fill())
                    return false;
                continue;
            }
            // Tested before a leading dot is removed, or a stuffed line would look like the end.
            // For "..a\r\n.\r\n" the first line has its break at 3, loses one dot and is stored as
            // ".a\r\n"; the next starts at 5 with its break at 6, so it closes the data.
            if (end == at + 1 && m_pending[at] == '.') {
                m_pending.erase(0, end + 2);
                data = std::move(read);
                return true;
            }
            const size_t from = end > at && m_pending[at] == '.' ? at + 1 : at;
            read.append(m_pending, from, end + 2 - from);
            at = end + 2;
        }
    }
    bool StartTls() {
        if (!m_context)
            return false;
        m_ssl = SSL_new(m_context);
        SSL_set_fd(m_ssl, m_fd);
        // Plain bytes received behind the STARTTLS line are dropped; kept, they would later be
        // read as commands sent over TLS.
        m_pending.clear();
        return SSL_accept(m_ssl) == 1;
    }

private:
    bool Write(const std::string& text) {
        if (m_ssl)
            return SSL_write(m_ssl, text.data(), static_cast<int>(text.size())) ==
                   static_cast<int>(text.size());
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    bool Fill() {
        // Waiting in short polls lets the sink's destructor interrupt a silent client. The budget
        // starts afresh with each call, so it limits the silence between chunks, not the time for
        // a whole line.
        for (int waited = 0; waited < kLineMs && !m_stop.load(); waited += kPollMs) {
            // Bytes OpenSSL has already decrypted no longer make the socket readable, so polling
            // for them could wait in vain.
            if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
                pollfd fd{m_fd, POLLIN, 0};
                if (::poll(&fd, 1, kPollMs) <= 0)
                    continue;
            }
            char buffer[4096];
            const int got = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer)
                                  : static_cast<int>(::recv(m_fd, buffer, sizeof buffer, 0));
            if (got <= 0)
                return false;
            m_pending.append(buffer, static_cast<size_t>(got));
            return true;
        }
        return false;
    }

    int m_fd;
    const std::atomic<bool>& m_stop;
    SSL_CTX* m_context;
    SSL* m_ssl = nullptr;
    std::string m_pending;
};

} // namespace

SmtpSink::SmtpSink(SmtpScript script) : m_script(std::move(script)) {
    if (m_script.offerStartTls)
        m_context = MakeServerContext(m_script.signedByTestCa, m_caPem);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the address lets the system choose a free one, and getsockname reads it back. If a
    // step fails, m_port stays 0 and no thread starts.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

SmtpSink::~SmtpSink() {
    // The thread uses the listening socket and the TLS context, so it is stopped and joined before
    // either is released.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    SSL_CTX_free(m_context);
}

void SmtpSink::Run() {
    while (!m_stop.load()) {
        pollfd fd{m_listen, POLLIN, 0};
        if (::poll(&fd, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The TLS handshake and TLS reads and writes block on the socket: a client that stalls
        // in them must not hold the sink (and the test's end) for ever.
        const timeval limit{kLineMs / 1000, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Serve(client);
        ::close(client);
    }
}

void SmtpSink::Serve(int fd) {
    SmtpSession session;
    Line line(fd, m_stop, m_context);
    const bool split = m_script.splitReplies;
    const auto reply = [&](const std::string& text) { return line.Send(text + "\r\n", split); };
    std::string command;
    if (reply(m_script.greeting)) {
        while (line.ReadLine(command)) {
            session.commands.push_back(command);
            // Without a space, find gives npos and substr takes the whole line, so "quit" and
            // "mail FROM:<a>" become "QUIT" and "MAIL".
            const std::string verb = Upper(command.substr(0, command.find(' ')));
            if (verb == "EHLO") {
                if (!m_script.knowsEhlo) {
                    reply("500 5.5.1 Command unrecognized");
                    continue;
                }
                std::string text = "250-sink.test\r\n250-AUTH LOGIN PLAIN\r\n";
                if (m_script.offerStartTls && !line.Tls())
                    text += "250-STARTTLS\r\n";
                line.Send(text + "250 8BITMIME\r\n", split);
            } else if (verb == "HELO") {
                reply(m_script.heloReply);
            } else if (verb == "STARTTLS" && m_script.offerStartTls && !line.Tls()) {
                reply("220 2.0.0 Ready to start TLS");
                if (!line.StartTls())
                    break;
                session.tls = true;
            } else if (Upper(command) == "AUTH LOGIN") {
                session.authOverTls = line.Tls();
                // Unless the scripted answer starts with 334, no account lines are expected and
                // the next line is read as a command.
                if (!reply(m_script.authReply) || m_script.authReply.rfind("334", 0) != 0)
                    continue;
                std::string user, password;
                if (!line.ReadLine(user) || !reply("334 UGFzc3dvcmQ6") || !line.ReadLine(password))
                    break;
                session.commands.push_back(user);
                session.commands.push_back(password);
                session.authUser = FromBase64(user);
                session.authPassword = FromBase64(password);
                reply(m_script.authFinal);
            } else if (verb == "MAIL") {
                reply(m_script.mailReply);
            } else if (verb == "RCPT") {
                reply(m_script.rcptReply);
            } else if (verb == "DATA") {
                reply(m_script.dataReply);
                if (m_script.dataReply.rfind("354", 0) == 0) {
                    // Filled only when the closing dot line arrives; a connection cut midway
                    // leaves it as it was, and a second DATA in the session replaces the first.
                    if (!line.ReadData(session.data))
                        break;
                    reply(m_script.endReply);
                }
            } else if (verb == "QUIT") {
                reply(m_script.quitReply);
                session.quit = true;
                break;
            } else {
                reply("502 5.5.2 Error: command not recognized");
            }
        }
    }
    // Reached on every way out of the loop, so a dropped client or failed handshake also counts as
    // an ended session, with quit left false.
    std::lock_guard guard(m_lock);
    m_sessions.push_back(std::move(session));
    m_ended.notify_all();
}

bool SmtpSink::WriteCaFile(const std::filesystem::path& path) const {
    if (m_caPem.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << m_caPem;
    // Flushing first brings buffered write errors into the stream state that is returned.
    return static_cast<bool>(file.flush());
}

bool SmtpSink::WaitSessions(size_t count, uint32_t ms) {
    std::unique_lock guard(m_lock);
    // The predicate is checked before waiting, so sessions that ended earlier count; on timeout
    // the result is false.
    return m_ended.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_sessions.size() >= count; });
}

std::vector<SmtpSession> SmtpSink::Sessions() const {
    std::lock_guard guard(m_lock);
    return m_sessions;
}

} // namespace testing_support
