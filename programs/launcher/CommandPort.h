// The client's local command port as pexil speaks to it: one connection per command, the text
// without terminator, nothing read back (the port never answers).
#pragma once

#include <cstdint>
#include <string_view>

namespace pexil {

class CommandPort {
public:
    // The client listens here on the loopback address; the number is fixed, not in the port table.
    static constexpr uint16_t kDefaultPort = 5111;
    // Bounds one connect and one send, so a client that stopped taking connections cannot hold
    // pexil for ever; each try counts as failed when it runs out.
    static constexpr uint32_t kAttemptTimeoutMs = 5000;

    explicit CommandPort(uint16_t port = kDefaultPort) : m_port(port) {}

    uint16_t Port() const { return m_port; }

    // One attempt: connect to 127.0.0.1, send every byte of the text, close. True when the whole
    // text went out.
    bool SendCommandText(std::string_view text) const;

private:
    uint16_t m_port;
};

} // namespace pexil
