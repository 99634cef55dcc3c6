/*
 * Carries one mail over an SMTP connection in lockstep: a command goes out through Transmit, and
 * its reply, taken by ReadReply and mostly judged by GetResponse, decides whether the next may
 * follow. The order is Connect, SendMessageA, Disconnect; m_bConnected is set only after the
 * greeting has succeeded. Bytes that arrive beyond one reply wait in m_pending for the next read.
 * A failed step inside SendMessageA leaves the connection open, so the owner still has to call
 * Disconnect or delete the object.
 */
#include "libs/statuslink/Smtp.h"

#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MailMessage.h"
#include "libs/statuslink/VTrace.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>

namespace {

struct ReplyText {
    int code;
    const char* text;
};

// What a wait says when the reply is not the one expected.
constexpr std::array kReplyTexts{
    ReplyText{250, "server error"},
    ReplyText{220, "server not available"},
    ReplyText{354, "server not ready for data"},
    ReplyText{221, "server didn't terminate session"},
    ReplyText{334, "Not support to Authentication"},
    ReplyText{235, "Auth failed.."},
};

const char* ReplyTextOf(int expected) {
    for (const ReplyText& entry : kReplyTexts)
        if (entry.code == expected)
            return entry.text;
    return "";
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

bool CSMTP::Offers(std::string_view reply, std::string_view extension) {
    size_t pos = 0;
    while (pos < reply.size()) {
        size_t end = reply.find('\n', pos);
        if (end == std::string_view::npos)
            end = reply.size();
        std::string word;
        // Skips the three digits and the separator, then takes the word up to a blank: "250-SIZE
        // 1000" gives "SIZE". Comparing the whole word keeps a longer name with the same beginning
        // from matching.
        for (size_t i = pos + 4; i < end && reply[i] != ' ' && reply[i] != '\r'; ++i)
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(reply[i])));
        if (word == extension)
            return true;
        pos = end + 1;
    }
    return false;
}

CSMTP::CSMTP(const std::string& host, unsigned port) : m_nPort(port), m_strHost(host) {}

CSMTP::~CSMTP() {
    // QUIT waits for its reply, so deleting a connected object can block. The abort flag is read
    // during that wait and must still exist.
    if (m_bConnected)
        Disconnect();
}

void CSMTP::SetServerProperties(const char* host, unsigned port) {
    if (!host)
        return;
    m_strHost = host;
    m_nPort = port;
}

bool CSMTP::Transmit(std::string_view text) {
    return m_connection.Send(text);
}

bool CSMTP::ReadReply() {
    uint32_t waited = 0;
    for (;;) {
        // Looked at before receiving, because an earlier receive may already have brought this
        // reply along; waiting for more bytes would then stall.
        const size_t length = WholeReplyLength(m_pending);
        if (length > 0) {
            m_reply = m_pending.substr(0, length);
            m_pending.erase(0, length);
            break;
        }
        if (m_pending.size() > kMaxReply) {
            m_strLastError = "Socket Error";
            return false;
        }
        char buffer[1024];
        const uint32_t left = waited < kReplyTimeoutMs ? kReplyTimeoutMs - waited : 0;
        // The last slice is cut to what is left. After 600 silent slices of 100 ms, left is 0, and
        // a timeout then no longer takes the retry branch below.
        const uint32_t slice = left < kAbortSliceMs ? left : kAbortSliceMs;
        const int got = m_connection.Receive(buffer, sizeof buffer, slice);
        if (got == osprane::MailConnection::kTimeout && slice > 0) {
            // The wait goes in slices: a cancel (the window closing) ends a server's silence at
            // once, while a server that answers still gets its dialogue step finished.
            if (m_pAbort && m_pAbort->load()) {
                m_strLastError = "Aborted";
                return false;
            }
            waited += slice;
            continue;
        }
        if (got <= 0) {
            m_strLastError = "Socket Error";
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(got));
        waited = 0; // as long again for the rest of the reply
    }
    m_nReplyCode = ReplyCodeOf(m_reply);
    return true;
}

// For "250-A\r\n250 B\r\n" the first line has "-" at index 3 and is passed over; the second has a
// blank there, so the result is 14. A line shorter than four characters also ends the reply, which
// keeps the index inside the line.
size_t CSMTP::WholeReplyLength(std::string_view pending) {
    // A reply ends with a line whose code is followed by a blank (or nothing), not by "-".
    for (size_t start = 0, end; (end = pending.find('\n', start)) != std::string_view::npos; start = end + 1)
        if (end - start < 4 || pending[start + 3] != '-')
            return end + 1;
    return 0;
}

int CSMTP::ReplyCodeOf(std::string_view reply) {
    int code = 0;
    // Stops at the first character that is no digit, so "25x" gives 25. The cast matters because
    // isdigit is undefined for negative char values.
    for (size_t i = 0; i < 3 && i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])); ++i)
        code = code * 10 + (reply[i] - '0');
    return code;
}

bool CSMTP::GetResponse(int expected) {
    if (!ReadReply())
        return false;
    if (m_nReplyCode == expected)
        return true;
    char text[128];
    // A 550 where 250 was expected becomes "550:server error": the number is the server's, the
    // text belongs to the expected code.
    std::snprintf(text, sizeof text, "%d:%s", m_nReplyCode, ReplyTextOf(expected));
    m_strLastError = text;
    return false;
}

void CSMTP::Drop() {
    m_connection.Close();
    // Leftover bytes would otherwise be taken for the greeting of the next connection. The last
    // error is left alone, so callers may set it before or after the drop.
    m_pending.clear();
    m_bConnected = 0;
}

bool CSMTP::Greet() {
    char name[kMaxHostName + 1] = "";
    if (gethostname(name, kMaxHostName) != 0 || name[0] == '\0')
        std::snprintf(name, sizeof name, "localhost");
    // POSIX does not promise a closing zero when the name is cut to fit; the array has one byte
    // more than gethostname may fill.
    name[kMaxHostName] = '\0';
    const std::string host = name;
    const bool secure = osprane::MailRequiresTls();
    // EHLO tells whether the server offers STARTTLS; a server that does not know it is greeted
    // with HELO.
    Transmit("EHLO " + host + "\r\n");
    const bool extended = GetResponse(250);
    if (!extended && m_strLastError == "Socket Error")
        return false;
    if (extended && Offers(m_reply, "STARTTLS")) {
        Transmit("STARTTLS\r\n");
        if (!GetResponse(220) ||
            !m_connection.StartTls(m_strHost, kTlsTimeoutMs, secure, osprane::MailCaFile())) {
            m_strLastError = m_connection.CertificateRejected() ? kUntrusted : "Unable to start TLS.";
            return false;
        }
        m_pending.clear(); // nothing sent before the handshake counts
        if (!m_connection.IsPeerVerified())
            CVTrace::VTrace(
                "CSMTP: the certificate of %s could not be verified; the mail goes out encrypted\n",
                m_strHost.c_str());
        // TLS starts the SMTP session afresh, so the server has to be greeted again before any
        // other command.
        Transmit("EHLO " + host + "\r\n");
        return GetResponse(250);
    }
    if (secure) {
        // Without STARTTLS the account and the mail would cross the network readable, and an
        // attacker on the path would only have to strip the offer.
        CVTrace::VTrace("CSMTP: %s offers no STARTTLS; nothing is sent\n", m_strHost.c_str());
        m_strLastError = kNoStartTls;
        return false;
    }
    if (!extended) {
        Transmit("HELO " + host + "\r\n");
        if (!GetResponse(250))
            return false;
    }
    CVTrace::VTrace("CSMTP: %s offers no STARTTLS; the mail and the account go out unencrypted\n",
                    m_strHost.c_str());
    return true;
}

int CSMTP::Connect() {
    if (m_bConnected)
        return 1;
    m_pending.clear();
    const int result =
        m_connection.Connect(m_strHost, static_cast<uint16_t>(m_nPort), kConnectTimeoutMs, m_pAbort);
    if (result != plat::net::kNetOk) {
        m_strLastError = "Unable to connect to server";
        Drop();
        return 0;
    }
    if (!GetResponse(220)) {
        // Replaces the more exact text from GetResponse, whereas a failure in Greet below keeps
        // its own.
        m_strLastError = "Server didn't respond.";
        Drop();
        return 0;
    }
    if (!Greet()) {
        Drop();
        return 0;
    }
    m_bConnected = 1;
    return 1;
}

int CSMTP::FormatMailMessage(CMailMessage* message) {
    if (!message || message->GetNumRecipients() == 0)
        return 0;
    // The addresses are checked before anything is encoded, so a refusal here leaves the message
    // unchanged.
    if (HasLineBreak(message->m_sFrom))
        return 0;
    std::string address, name;
    for (int i = 0; i < message->GetNumRecipients(); ++i)
        if (message->GetRecipient(address, name, i) && HasLineBreak(address))
            return 0;
    if (!message->EncodeHeader())
        return 0;
    message->EncodeBody();
    const std::string& body = message->m_sBody;
    // The size test comes first because size() - 2 would wrap around for a shorter body and
    // compare would throw. With the ending that Transact sends, "Hi" goes out as
    // "Hi\r\n\r\n.\r\n".
    if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0)
        message->m_sBody += "\r\n";
    return 1;
}

int CSMTP::SendMessageA(CMailMessage* message) {
    if (!m_bConnected) {
        m_strLastError = "Must be connected";
        return 0;
    }
    if (!FormatMailMessage(message))
        return 0;
    return Transact(message);
}

// Needs a message that FormatMailMessage has prepared, since the header and body are sent as they
// stand. Returns at the first reply that stops the dialogue, without closing.
int CSMTP::Transact(CMailMessage* message) {
    if (m_nAuthMode) {
        if (!m_connection.IsTls())
            CVTrace::VTrace("CSMTP: AUTH LOGIN to %s goes over a plain connection\n", m_strHost.c_str());
        // The server asks twice with 334, first for the user and then for the password, and 235
        // accepts the account. Both fields are sent without any encoding at this point.
        Transmit("AUTH LOGIN\r\n");
        if (!GetResponse(334))
            return 0;
        Transmit(message->m_sAuthUser + "\r\n");
        if (!GetResponse(334))
            return 0;
        Transmit(message->m_sAuthPassword + "\r\n");
        if (!GetResponse(235))
            return 0;
    }
    Transmit("MAIL From: <" + message->m_sFrom + ">\r\n");
    if (!GetResponse(250))
        return 0;
    std::string address, name;
    for (int i = 0; i < message->GetNumRecipients(); ++i) {
        message->GetRecipient(address, name, i);
        Transmit("RCPT TO: <" + address + ">\r\n");
        // The answer is read and not looked at: a refused recipient does not stop the others.
        if (!ReadReply())
            return 0;
    }
    Transmit("DATA\r\n");
    if (!GetResponse(354))
        return 0;
    Transmit(message->m_sHeader);
    // Joins the header block as its last line, so m_sHeader must end with a line break and hold no
    // blank line. The empty line sent next separates the header from the body.
    Transmit("X-Mailer: CSMTP class for MFC\r\n");
    Transmit("\r\n");
    Transmit(message->m_sBody);
    // A dot alone on a line ends the mail; only the 250 that follows means that the server has
    // taken it.
    Transmit("\r\n.\r\n");
    return GetResponse(250) ? 1 : 0;
}

int CSMTP::Disconnect() {
    if (!m_bConnected)
        return 1;
    Transmit("QUIT\r\n");
    const bool closed = GetResponse(221);
    // Closes whatever the server answered; the result only tells whether 221 came.
    Drop();
    return closed ? 1 : 0;
}
