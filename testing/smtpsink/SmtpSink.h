// A mail server for tests: listens on 127.0.0.1 at a free port, takes one SMTP session after the
// other, answers each command as its script says (EHLO with or without STARTTLS, AUTH LOGIN, MAIL,
// RCPT, DATA, QUIT; TLS with a certificate made for the test) and records what each session sent:
// the command lines, the decoded AUTH LOGIN account and whether it came over TLS, and the mail data
// (ended and un-stuffed as a server does: the data ends at CRLF "." CRLF only).
// The certificate names "localhost" and 127.0.0.1; it is self-signed, or signed by an authority
// made for the test whose certificate CaPem gives, so a client can be told to trust it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace testing_support {

struct SmtpScript {
    std::string greeting = "220 sink.test ESMTP";
    bool knowsEhlo = true; // false: EHLO is answered 500 and HELO is needed
    std::string heloReply = "250 sink.test";
    bool offerStartTls = false;
    bool signedByTestCa = false;                // else the certificate is self-signed
    std::string authReply = "334 VXNlcm5hbWU6"; // the first answer to AUTH LOGIN
    std::string authFinal = "235 2.7.0 Authentication successful";
    std::string mailReply = "250 2.1.0 Ok";
    std::string rcptReply = "250 2.1.5 Ok";
    std::string dataReply = "354 End data with <CR><LF>.<CR><LF>";
    std::string endReply = "250 2.0.0 Ok: queued";
    std::string quitReply = "221 2.0.0 Bye";
    bool splitReplies = false; // each reply goes out in two pieces
};

struct SmtpSession {
    std::vector<std::string> commands; // the lines outside DATA, as sent (after TLS, decrypted)
    std::string authUser;              // AUTH LOGIN, decoded
    std::string authPassword;
    bool authOverTls = false;
    bool tls = false;
    // Between DATA and the closing dot line, the last line break included, as a server takes it:
    // the first dot of each line that starts with one taken off.
    std::string data;
    bool quit = false;
};

class SmtpSink {
public:
    explicit SmtpSink(SmtpScript script = {});
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    uint16_t Port() const { return m_port; }
    // The test authority's certificate (PEM); empty unless the script asks for it.
    const std::string& CaPem() const { return m_caPem; }
    // Writes CaPem to the file: false when there is none or it cannot be written.
    bool WriteCaFile(const std::filesystem::path& path) const;
    // Waits (bounded) until count sessions have ended.
    bool WaitSessions(size_t count, uint32_t ms = 10000);
    std::vector<SmtpSession> Sessions() const;

private:
    void Run();
    void Serve(int fd);

    SmtpScript m_script;
    ssl_ctx_st* m_context = nullptr; // the TLS server context (SSL_CTX), made once
    std::string m_caPem;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    std::vector<SmtpSession> m_sessions;
    std::thread m_thread;
};

} // namespace testing_support
