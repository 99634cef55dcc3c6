// Stands in for the client's command port: a socket bound on 127.0.0.1 to a free port, which
// refuses connections until Listen is called (as a client that is not yet running would). Once it
// listens it serves as the client does: each connection's text is taken when its peer pauses or
// closes, then answered with the refusal line set by Refuse (nothing by default) and closed.
// Without pauses (EndTextsAtCloseOnly), a text ends only when its peer closes, or when the
// connection has been silent as long as the client lets one be.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CommandListener {
public:
    CommandListener();
    ~CommandListener();
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    bool IsBound() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }
    // Listens and starts serving.
    bool Listen();
    // From now on each text is answered with this line (as the client refuses a command).
    void Refuse(const std::string& line);
    // From now on a text ends at its peer's close or at the silence close, never at a pause.
    void EndTextsAtCloseOnly();
    // From now on a connection whose text has ended is kept open, unanswered, until the listener
    // goes: as another program on the port that takes the text and never answers.
    void HoldConnectionsOpen();
    // Whether a connection's text came that ReceiveOne has not taken yet, without waiting.
    bool HasPendingConnection() const;

    // How a connection's text ended.
    enum class TextEnd { Pause, PeerClosed, Silence, TooLong };
    struct Served {
        std::string text;
        TextEnd end = TextEnd::Pause;
    };
    // The next connection served, waiting at most timeoutMs for it. Empty on time-out.
    std::optional<Served> ReceiveServed(int timeoutMs);
    // Its text alone.
    std::optional<std::string> ReceiveOne(int timeoutMs);

    static constexpr size_t kMaxText = 4096;
    // A text has ended when no byte came for this long (the client waits half a second).
    static constexpr int kPauseMs = 200;
    // A connection silent this long is closed, its text taken as ended (as the client does).
    static constexpr int kSilentCloseMs = 3000;

private:
    void Serve();
    void ServeConnection(int conn);

    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_server;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Served> m_served;
    std::string m_refusal;
    bool m_pauseEndsText = true;
    bool m_holdOpen = false;
    std::vector<int> m_held; // connections kept open (serving thread only)
};
