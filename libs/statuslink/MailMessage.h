// One mail: sender, recipients, subject and body, with the header made from them and the body made
// ready for the SMTP DATA phase (CRLF line ends, leading dots doubled), and the Base64 account for
// AUTH LOGIN.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class CMailMessage {
public:
    // The longest body taken; a longer one is cut there.
    static constexpr size_t kMaxBody = 1024 * 1024;

    CMailMessage() = default;
    virtual ~CMailMessage() = default;

    // Appends a recipient: 1.
    int AddRecipient(std::string_view address, std::string_view name = {});
    // 1 and the two texts for an index from 0 to the last recipient, else 0.
    int GetRecipient(std::string& address, std::string& name, int index) const;
    int GetNumRecipients() const { return static_cast<int>(m_recipients.size()); }
    // Adds the recipients of a list cut at every ";": "name <address>" or a bare address. 0 at the
    // first piece whose angle brackets do not pair up (the pieces before it stay added), else 1.
    int AddMultipleRecipients(std::string_view list);
    // Makes the header from the fields and the current local time: 0 without recipients, else 1.
    // Line breaks in the subject and the display names become blanks, so they cannot start lines of
    // their own.
    int EncodeHeader();
    // Readies the body for the DATA phase: every line break becomes CRLF (a bare LF or CR too) and
    // every line that starts with a dot gets another in front. DecodeBody takes the first dot off
    // each line that starts with one, as a server does.
    void EncodeBody();
    void DecodeBody();
    // Reads the fields back out of the header: 0 when From, To, Date or Subject is missing.
    int DecodeHeader();

    std::string m_sFrom;
    std::string m_sSubject;
    std::string m_sHeader;
    time_t m_tDateTime = 0;
    std::string m_sBody;
    std::string m_sAuthPassword; // Base64
    std::string m_sAuthUser;     // Base64

private:
    struct Recipient {
        std::string address;
        std::string name;
    };
    std::vector<Recipient> m_recipients;
};
