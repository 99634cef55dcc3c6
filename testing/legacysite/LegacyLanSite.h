// An older site on the LAN for the command-link tests: it takes one command connection, records
// every command, answers acknowledgements, connects back to the client's data port to bring or take
// files, sends current screens and unasked event texts. Knobs make it hostile: names that climb out
// of their folder, too many pictures, a body shorter than announced, a connect-back from another
// address.
#pragma once

#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace legacysite {

struct ReceivedCommand {
    uint16_t command = 0;
    uint16_t param = 0;
    uint16_t extra = 0;
    std::string text;
};

// A file the site brings over the data port when asked for by name.
struct ServedFile {
    std::string sentName; // the name in the header (a word like "NO_FILE" means no file)
    std::string body;
    static constexpr int64_t kBodySize = INT64_MIN;
    int64_t announced = kBodySize; // the size in the header; kBodySize: the body's size
};

struct ScreenPicture {
    std::string name;
    std::string body;
};

struct UploadedFile {
    std::string name;
    int32_t size = 0;
    std::string body;
};

class LegacyLanSite {
public:
    LegacyLanSite();
    ~LegacyLanSite();
    LegacyLanSite(const LegacyLanSite&) = delete;
    LegacyLanSite& operator=(const LegacyLanSite&) = delete;

    // Listens on 127.0.0.1 and any free port.
    bool Start();
    uint16_t Port() const { return m_port; }

    // --- script (set before the client asks) ---
    // The log-in number the site takes; any other is refused.
    void SetLoginNumber(const std::string& expected) { m_login = expected; }
    void Serve(const std::string& requested, const ServedFile& file);
    void SetScreen(std::vector<ScreenPicture> pictures, int announcedCount = -1);
    // The address the site's data connections come from (another loopback address is a stranger).
    void SetConnectBackFrom(const std::string& address) { m_backFrom = address; }
    // Sends an event text unasked, as an acknowledgement of a code the client does not await.
    void SendEvent(const std::string& text);
    // A slow site: each command is handled only ms after it came (or when the site stops).
    void DelayAnswers(uint32_t ms) { m_delayMs = ms; }
    // Closes the command connection.
    void CloseLink();

    std::vector<ReceivedCommand> Commands() const;
    std::vector<UploadedFile> Uploads() const;
    // Set once the command connection is taken.
    plat::Event accepted{true, false};
    // Set each time a command has been handled.
    plat::Event handled{false, false};

private:
    void Run();
    void Handle(const ReceivedCommand& command);
    void SendAck(uint16_t code, const std::string& body);
    int ConnectBack(uint16_t port);

    plat::net::TcpListener m_listener;
    plat::net::TcpSocket m_link;
    std::mutex m_writeLock;
    mutable std::mutex m_lock;
    uint16_t m_port = 0;
    std::string m_login;
    std::string m_backFrom = "127.0.0.1";
    std::map<std::string, ServedFile> m_files;
    std::vector<ScreenPicture> m_screen;
    int m_screenCount = -1;
    std::vector<ReceivedCommand> m_commands;
    std::vector<UploadedFile> m_uploads;
    std::atomic<bool> m_stop{false};
    plat::Event m_stopped{true, false};
    std::atomic<uint32_t> m_delayMs{0};
    std::thread m_thread;
};

} // namespace legacysite
