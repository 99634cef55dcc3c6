// The client's local command port as pexil speaks to it: one connection per command, the text
// without terminator, its end marked by closing the sending direction. The port answers only a
// command it refuses (a line saying why) and closes the connection once the text has ended; a
// command it takes gets no answer but that close. Another program on the port that takes the text
// and neither answers nor closes has not taken the command for the client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pexil {

class CommandPort {
public:
    // The client listens here on the loopback address; the number is fixed, not in the port table.
    static constexpr uint16_t kDefaultPort = 5111;
    // Bounds one connect and one send, so a client that stopped taking connections cannot hold
    // pexil for ever; each try counts as failed when it runs out.
    static constexpr uint32_t kAttemptTimeoutMs = 5000;
    // How long pexil listens at most for the client's answer after sending: the client closes as
    // soon as it has the end of the text, and at the latest 3 s after the connect. Its close
    // without a word is its taking of the command; a connection still open after this long is no
    // client's.
    static constexpr uint32_t kAnswerWaitMs = 5000;
    // The longest answer read; a refusal is one line.
    static constexpr size_t kMaxAnswer = 1024;

    enum class Outcome {
        NotSent,     // no connection, or not every byte went out
        Taken,       // sent, and the client closed the connection without refusing it
        Refused,     // sent, and the client answered why it will not carry it out
        Unconfirmed, // sent, and what listens neither answered nor closed in time, or broke off
    };

    explicit CommandPort(uint16_t port = kDefaultPort, uint32_t answerWaitMs = kAnswerWaitMs)
        : m_port(port), m_answerWaitMs(answerWaitMs) {}

    uint16_t Port() const { return m_port; }

    // One attempt: connect to 127.0.0.1, send every byte of the text and close the sending
    // direction, then listen for the answer until the client closes or the answer wait passes.
    // answer: the refusal's line (Refused only).
    Outcome SendCommandText(std::string_view text, std::string& answer) const;

private:
    uint16_t m_port;
    uint32_t m_answerWaitMs;
};

} // namespace pexil
