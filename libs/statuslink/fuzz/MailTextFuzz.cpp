// Fuzz target: texts a mail server or the mail settings hand the mail client: the server's replies
// as they arrive (cut into whole replies, their codes, the EHLO extensions), Base64, recipient
// lists, headers and bodies. The first byte picks the reader.
#include "libs/statuslink/Base64Dec.h"
#include "libs/statuslink/Base64Enc.h"
#include "libs/statuslink/MailMessage.h"
#include "libs/statuslink/Smtp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        std::string_view pending = text;
        for (size_t length; (length = CSMTP::WholeReplyLength(pending)) > 0; pending.remove_prefix(length)) {
            const std::string_view reply = pending.substr(0, length);
            volatile int code = CSMTP::ReplyCodeOf(reply);
            volatile bool tls = CSMTP::Offers(reply, "STARTTLS");
            (void)code;
            (void)tls;
        }
        break;
    }
    case 1: {
        const std::string decoded = CBase64Dec(text).GetResult();
        const std::string again = CBase64Dec(CBase64Enc(decoded).GetResult()).GetResult();
        if (again != decoded)
            __builtin_trap();
        break;
    }
    case 2: {
        CMailMessage message;
        message.AddMultipleRecipients(text);
        std::string address, name;
        for (int i = 0; i < message.GetNumRecipients(); ++i)
            message.GetRecipient(address, name, i);
        message.EncodeHeader();
        break;
    }
    case 3: {
        CMailMessage message;
        message.m_sHeader = text;
        message.DecodeHeader();
        break;
    }
    default: {
        CMailMessage message;
        message.m_sBody = text;
        message.EncodeBody();
        // A stuffed body breaks its lines by CRLF only, and each of its lines that starts with a dot
        // starts with two, so none ends the data or loses a dot of its own at the server.
        const std::string& stuffed = message.m_sBody;
        for (size_t at = 0; at < stuffed.size();) {
            const size_t end = stuffed.find("\r\n", at);
            const size_t stop = end == std::string::npos ? stuffed.size() : end;
            if (stuffed.find_first_of("\r\n", at) < stop ||
                (stuffed[at] == '.' && (stop - at < 2 || stuffed[at + 1] != '.')))
                __builtin_trap();
            at = end == std::string::npos ? stop : end + 2;
        }
        message.DecodeBody();
        break;
    }
    }
    return 0;
}
