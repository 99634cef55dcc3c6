// The SMTP dialogue of one mail: greeting, EHLO (STARTTLS and a new EHLO when the server offers it;
// HELO when it does not know EHLO), AUTH LOGIN when asked for, MAIL, RCPT, DATA and QUIT. A reply
// is read whole, however the network cuts it; a reply other than the one expected ends the
// dialogue with the last error "<code>:<text>".
//
// While the settings require it (MailRequireTls, LinkSettings.h, the default), the dialogue goes no
// further than EHLO unless STARTTLS gives a session whose certificate verifies for the server's
// name: neither the account nor the mail is sent to a server that does not offer STARTTLS, or to
// one that answers with a certificate no trusted authority signed (an attacker on the path).
#pragma once

#include "libs/statuslink/MailConnection.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class CMailMessage;

class CSMTP {
public:
    static constexpr unsigned kDefaultPort = 25;
    // Bounds of the dialogue: one reply's wait and size, the connect and the TLS handshake.
    static constexpr uint32_t kReplyTimeoutMs = 60000;
    // How often a reply's wait looks at the abort flag.
    static constexpr uint32_t kAbortSliceMs = 100;
    static constexpr size_t kMaxReply = 16 * 1024;
    static constexpr size_t kMaxHostName = 80;
    static constexpr uint32_t kConnectTimeoutMs = 30000;
    static constexpr uint32_t kTlsTimeoutMs = 30000;

    CSMTP(const std::string& host, unsigned port = kDefaultPort);
    // Ends the dialogue with QUIT when connected.
    virtual ~CSMTP();
    CSMTP(const CSMTP&) = delete;
    CSMTP& operator=(const CSMTP&) = delete;

    // A null host changes nothing.
    void SetServerProperties(const char* host, unsigned port);
    const std::string& GetServerHostName() const { return m_strHost; }
    unsigned GetPort() const { return m_nPort; }
    const std::string& GetMailerName() const { return m_strMailerName; }
    const std::string& GetLastError() const { return m_strLastError; }
    // Non-zero: AUTH LOGIN with the message's account.
    void SetAuthMode(unsigned mode) { m_nAuthMode = mode; }
    // A flag that ends a connect under way (the mail was cancelled).
    void SetAbortFlag(const std::atomic<bool>* abort) { m_pAbort = abort; }

    // 1 when connected (also when it was already), 0 with the last error set.
    int Connect();
    // Sends the mail: 1 sent, 0 failed ("Must be connected" when not connected).
    int SendMessageA(CMailMessage* message);
    // Makes the header and stuffs the body: 0 without recipients, or when the sender or a recipient
    // holds a line break (which would become a command of its own), else 1.
    virtual int FormatMailMessage(CMailMessage* message);
    // QUIT and close: 1 when not connected or the server answered 221, else 0.
    int Disconnect();
    // Whether the dialogue runs over TLS (after STARTTLS).
    bool IsEncrypted() const { return m_connection.IsTls(); }
    // Last errors of a connect refused for want of a secure session.
    static constexpr const char* kNoStartTls = "Server offers no STARTTLS.";
    static constexpr const char* kUntrusted = "Server certificate not trusted.";

    // The length of the first whole reply in what has arrived (its last line included), 0 while
    // it is not complete.
    static size_t WholeReplyLength(std::string_view pending);
    // The number its first three characters make (0 when they are no digits).
    static int ReplyCodeOf(std::string_view reply);
    // Whether an EHLO reply ("250-WORD" and "250 WORD" lines) names the extension (upper case).
    static bool Offers(std::string_view reply, std::string_view extension);

private:
    bool Transmit(std::string_view text);
    // Reads one whole reply: false ("Socket Error") when none came.
    bool ReadReply();
    // Reads one whole reply and checks its code; sets the last error when it is another.
    bool GetResponse(int expected);
    bool Greet();
    int Transact(CMailMessage* message);
    void Drop();

    std::string m_strLastError = "OK";
    int m_bConnected = 0;
    unsigned m_nPort = kDefaultPort;
    std::string m_strMailerName = "Osprane report mailer";
    std::string m_strHost;
    osprane::MailConnection m_connection;
    unsigned m_nAuthMode = 0;
    const std::atomic<bool>* m_pAbort = nullptr;
    std::string m_pending; // bytes after the last whole reply
    std::string m_reply;   // the last whole reply
    int m_nReplyCode = 0;
};
