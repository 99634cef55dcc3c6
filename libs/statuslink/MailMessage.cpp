#include "libs/statuslink/MailMessage.h"

#include "libs/statuslink/LocalClock.h"

namespace {

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The text after "\r\n" + label up to the next line break; false when the label is not there.
bool FindField(const std::string& header, std::string_view label, std::string& out) {
    const std::string marker = "\r\n" + std::string(label);
    const size_t at = header.find(marker);
    if (at == std::string::npos)
        return false;
    const size_t begin = at + marker.size();
    const size_t end = header.find_first_of("\r\n", begin);
    out = header.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

} // namespace

int CMailMessage::AddRecipient(std::string_view address, std::string_view name) {
    m_recipients.push_back({std::string(address), std::string(name)});
    return 1;
}

int CMailMessage::GetRecipient(std::string& address, std::string& name, int index) const {
    if (index < 0 || index >= GetNumRecipients())
        return 0;
    address = m_recipients[static_cast<size_t>(index)].address;
    name = m_recipients[static_cast<size_t>(index)].name;
    return 1;
}

int CMailMessage::AddMultipleRecipients(std::string_view list) {
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(';', start);
        const std::string_view piece =
            list.substr(start, end == std::string_view::npos ? list.npos : end - start);
        const size_t open = piece.find('<');
        if (open == std::string_view::npos) {
            AddRecipient(piece);
        } else {
            const size_t close = piece.find('>');
            if (close == std::string_view::npos || close < open)
                return 0;
            AddRecipient(piece.substr(open + 1, close - open - 1), piece.substr(0, open));
        }
        if (end == std::string_view::npos)
            return 1;
        start = end + 1;
    }
}

int CMailMessage::EncodeHeader() {
    if (m_recipients.empty())
        return 0;
    std::string to;
    for (const Recipient& r : m_recipients) {
        if (!to.empty())
            to += ",";
        to += OneLine(r.name) + "<" + r.address + ">";
    }
    m_tDateTime = osprane::CurrentTime();
    std::tm tm{};
    char date[80] = "";
    if (osprane::ToLocalTm(m_tDateTime, tm))
        std::strftime(date, sizeof date, "%a, %d %b %y %H:%M:%S %Z", &tm);
    m_sHeader = std::string("Date: ") + date + "\r\nFrom: " + m_sFrom + "\r\nTo: " + to +
                "\r\nSubject: " + OneLine(m_sSubject) + "\r\n";
    return 1;
}

void CMailMessage::EncodeBody() {
    if (m_sBody.size() > kMaxBody)
        m_sBody.resize(kMaxBody);
    if (m_sBody.rfind(".\r\n", 0) == 0)
        m_sBody.insert(0, ".");
    // Replacing one lone dot line can make the next one visible ("\r\n.\r\n.\r\n"): go on until
    // none is left.
    for (size_t at = m_sBody.find("\r\n.\r\n"); at != std::string::npos; at = m_sBody.find("\r\n.\r\n", at))
        m_sBody.insert(at + 2, ".");
}

void CMailMessage::DecodeBody() {
    if (m_sBody.rfind("..\r\n", 0) == 0)
        m_sBody.erase(0, 1);
    // Doubled lines may follow each other and share their line breaks.
    for (size_t at = m_sBody.find("\r\n..\r\n"); at != std::string::npos;
         at = m_sBody.find("\r\n..\r\n", at + 3))
        m_sBody.erase(at + 2, 1);
}

int CMailMessage::DecodeHeader() {
    std::string from, to, date, subject, cc;
    if (!FindField(m_sHeader, "From: ", from) || !FindField(m_sHeader, "To: ", to) ||
        !FindField(m_sHeader, "Date: ", date) || !FindField(m_sHeader, "Subject: ", subject))
        return 0;
    m_sFrom = from;
    AddMultipleRecipients(to);
    m_tDateTime = osprane::CurrentTime();
    m_sSubject = subject;
    if (FindField(m_sHeader, "Cc: ", cc))
        AddMultipleRecipients(cc);
    return 1;
}
