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
    // A server ends the data at a line that is a single dot and takes the first dot off every other
    // line that starts with one; it reads lines by CRLF only. So every line break goes out as CRLF
    // (a bare LF or a bare CR would let a dot line through unstuffed, or run two lines into one at
    // the reader) and every line that starts with a dot gets one more.
    std::string out;
    out.reserve(m_sBody.size() + m_sBody.size() / 16 + 1);
    bool lineStart = true;
    for (size_t i = 0; i < m_sBody.size(); ++i) {
        const char c = m_sBody[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < m_sBody.size() && m_sBody[i + 1] == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    m_sBody = std::move(out);
}

void CMailMessage::DecodeBody() {
    // What a server does with the data: the first of a line's leading dots goes.
    std::string out;
    out.reserve(m_sBody.size());
    for (size_t at = 0; at < m_sBody.size();) {
        const size_t end = m_sBody.find("\r\n", at);
        const size_t next = end == std::string::npos ? m_sBody.size() : end + 2;
        const size_t from = m_sBody[at] == '.' ? at + 1 : at;
        out.append(m_sBody, from, next - from);
        at = next;
    }
    m_sBody = std::move(out);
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
