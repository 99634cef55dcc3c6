#include "programs/launcher/CommandPort.h"

#include "platform/net/TcpSocket.h"

#include <chrono>

namespace pexil {

CommandPort::Outcome CommandPort::SendCommandText(std::string_view text, std::string& answer) const {
    answer.clear();
    plat::net::TcpSocket socket;
    if (socket.Connect("127.0.0.1", m_port, kAttemptTimeoutMs) != plat::net::kNetOk)
        return Outcome::NotSent;
    // A short send would leave the client a cut command that it might still act on: every byte
    // goes, or the attempt counts as failed.
    if (socket.SendAll(text.data(), text.size(), kAttemptTimeoutMs) != plat::net::kNetOk)
        return Outcome::NotSent;
    // The text has ended: the client reads the end of the stream at once instead of waiting for
    // a pause, takes the text and closes, or first answers on the connection when it refuses the
    // command. Read until its line ends, it closes, or the wait is over.
    socket.ShutdownSend();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_answerWaitMs);
    char buffer[256];
    bool closed = false;
    while (answer.size() < kMaxAnswer && answer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const int n = socket.Receive(buffer, sizeof buffer, static_cast<uint32_t>(left.count()));
        closed = n == plat::net::kNetClosed;
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    // The line without its end; blanks around it say nothing.
    const size_t end = answer.find_last_not_of(" \r\n\t");
    answer.erase(end == std::string::npos ? 0 : end + 1);
    const size_t begin = answer.find_first_not_of(" \r\n\t");
    answer.erase(0, begin == std::string::npos ? answer.size() : begin);
    if (!answer.empty())
        return Outcome::Refused;
    // Silence is a taking only when the client closed: a connection still open, or one that broke
    // off, says nothing of what became of the text.
    return closed ? Outcome::Taken : Outcome::Unconfirmed;
}

} // namespace pexil
