// A backup client's byte stream, cut into reads at the places its first byte chooses, through a
// session of the backup server as its reader and thread handle it: logins (the server's password
// is "fuzzpw"), drive lists, uploads, the compressor list and AVI exports. Whatever arrives, every
// reply is a whole reply of the protocol, nothing but a login is answered before a login with the
// right password, and nothing is written outside the backup root, the backup logs and the
// settings.
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameAssembler.h"
#include "platform/base/DriveMap.h"
#include "platform/net/TcpSocket.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/BackupSessionSocket.h"
#include "programs/backupserver/BackupSessionThread.h"
#include "programs/backupserver/ServerSettings.h"
#include "testing/fuzz/FuzzFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;

// What the sessions show goes nowhere but a count: the fuzzing looks at the replies and the files.
class CountingView : public CBackupServerView {
public:
    void AddLogLine(const std::string&) override { ++reports; }
    void AddSession(const SessionRow&) override { ++reports; }
    int UpdateUpload(const SessionRow&) override { return ++reports, 0; }
    int UpdateAviProgress(const SessionRow&) override { return ++reports, 0; }
    void RemoveSession(const std::string&) override { ++reports; }
    size_t reports = 0;
};

// The server once for the whole run: a password, drives C: and D: in the backup root, and a login
// clock that moves an hour at every look, so no wrong password of one input holds up the next.
struct Server {
    CountingView view;
    CBackupServerCore core{&view};
    plat::net::TcpListener listener;
    std::set<fs::path> before; // the files there before any input
    int64_t hours = 0;

    Server() {
        const fs::path base = fuzz_support::FuzzFolder();
        std::error_code ec;
        for (char letter : {'C', 'D'})
            fs::create_directories(plat::DriveFolder(letter) / "vdb", ec);
        core.SetLoginClock(
            [this] { return CLoginThrottle::Clock::time_point{} + std::chrono::hours(++hours); },
            [](std::chrono::milliseconds, const std::function<bool()>&) {});
        Require(core.ChangePassword("", "fuzzpw", "fuzzpw") == CServerSettings::kPasswordChanged);
        Require(listener.Listen("127.0.0.1", 0, 1) == plat::net::kNetOk);
        for (auto it = fs::recursive_directory_iterator(base, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            before.insert(it->path());
    }
};

bool Within(const fs::path& path, const fs::path& folder) {
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Ends the session's thread when an input runs longer than a fuzzer should wait for (an export
// whose maker takes its time): what it handles after that is handled as a session that ends.
class Watchdog {
public:
    explicit Watchdog(CBackupSessionThread& thread)
        : m_watch([this, &thread] {
              std::unique_lock lock(m_lock);
              if (!m_done.wait_for(lock, std::chrono::seconds(2), [this] { return m_finished; }))
                  thread.Stop();
          }) {}
    ~Watchdog() {
        {
            std::lock_guard guard(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_watch.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

// Every reply waiting on the client's end; each must be whole and, before the right login, a
// login answer.
void ReadReplies(plat::net::TcpSocket& client, ft::FrameAssembler& assembler, bool& loggedIn) {
    uint8_t buffer[64 * 1024];
    for (;;) {
        const int n = client.Receive(buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        std::vector<ft::Payload> replies;
        assembler.Feed(buffer, static_cast<size_t>(n), replies);
        Require(!assembler.Broken());
        for (const auto& reply : replies) {
            const ft::View view(reply.data.get(), reply.length);
            Require(ft::IsWellFormedReply(view));
            const uint16_t code = *ft::PayloadCode(view);
            Require(loggedIn || code == ft::kRepLoginAccepted || code == ft::kRepLoginRefused);
            loggedIn = loggedIn || code == ft::kRepLoginAccepted;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server* server = new Server; // lives as long as the fuzzing does
    if (size == 0)
        return 0;
    const size_t step = data[0] % 64 + 1;
    ++data;
    --size;

    plat::net::TcpSocket client;
    Require(client.Connect("127.0.0.1", server->listener.Port(), 5000) == plat::net::kNetOk);
    plat::net::TcpSocket accepted;
    Require(server->listener.Accept(accepted, 5000) == plat::net::kNetOk);
    {
        // The session as the listening socket makes it, without its threads: this thread is both
        // its reader and its session thread.
        CBackupSessionSocket session(&server->core, nullptr, std::move(accepted));
        CBackupSessionThread thread(&server->core, &session);
        Watchdog watchdog(thread);
        ft::FrameAssembler commands(ft::kMaxCommandPayload);
        ft::FrameAssembler replies(ft::kMaxReplyPayload);
        bool loggedIn = false;
        for (size_t at = 0; at < size && !commands.Broken(); at += step) {
            std::vector<ft::Payload> payloads;
            commands.Feed(data + at, std::min(step, size - at), payloads);
            for (const auto& payload : payloads) {
                thread.HandlePayload(ft::View(payload.data.get(), payload.length));
                ReadReplies(client, replies, loggedIn);
            }
        }
        thread.Stop();
    }

    // Only where the server writes: the backup root, its logs and its settings.
    const fs::path root = CServerSettings::BackupRoot();
    const fs::path logs = CBackupLog::Folder();
    const fs::path settings = CServerSettings::FilePath().parent_path();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fuzz_support::FuzzFolder(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        Require(server->before.count(path) || Within(path, root) || Within(path, logs) ||
                Within(path, settings));
    }
    // The next input starts from the same drives.
    for (char letter : {'C', 'D'}) {
        const fs::path drive = plat::DriveFolder(letter);
        for (auto it = fs::directory_iterator(drive, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (it->path().filename() != "vdb")
                fs::remove_all(it->path(), ec);
        fs::remove_all(drive / "vdb", ec);
        fs::create_directories(drive / "vdb", ec);
    }
    fs::remove_all(logs, ec);
    return 0;
}
