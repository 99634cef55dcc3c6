// Stands in for the client's command port: a socket bound on 127.0.0.1 to a free port, which
// refuses connections until Listen is called (as a client that is not yet running would).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CommandListener {
public:
    CommandListener();
    ~CommandListener();
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    bool IsBound() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }
    bool Listen();
    // Whether a connection waits to be accepted, without waiting.
    bool HasPendingConnection() const;
    // Accepts one connection within timeoutMs and reads what comes until the peer closes (at most
    // kMaxText bytes, each read within timeoutMs). Empty on time-out or error.
    std::optional<std::string> ReceiveOne(int timeoutMs) const;

    static constexpr size_t kMaxText = 4096;

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};
