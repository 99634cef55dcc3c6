// The backup server under a flood of wrong logins from 8, 32 and 128 addresses of this computer
// (127.0.0.x), four connections each, every one sending its next login as soon as the last is
// answered (or after 200 ms) and connecting again as soon as it is closed. While the flood runs:
// the server's threads and the sessions it lists at their highest (goal: within what its places
// hold, two threads to each of SessionLimits::MaxListed sessions), and the time a right login
// takes, from a fresh address each time and from the known site at the strangers' first address,
// from the connect to the answer (goal: within 2 s, none refused or closed); last, the server's
// end under the flood, as the end request runs it (goal: within 2 s). The baseline is the same
// logins to the same server before the flood, in the same run. Before the floods: 1,024 idle or
// slow connections from one address and from 128 (goals: the right logins and the end within
// 2 s), 4,200 connections that never log in and come back as soon as they are pushed out, from as
// many addresses or from one, that keep the door (4,096 places) over-full (goals: the right logins from a
// fresh address and from the crowd's, every one within 2 s; the memory grows by at most 64 MiB; the end
// within 2 s), and 64 connections sending 8 MiB frames before a login (goal: the memory grows by at most 64
// MiB). Run it on two processors (taskset -c 0,1), beside two busy loops for a loaded machine.
#include "bench/BenchSupport.h"
#include "bench/DoorCrowd.h"
#include "bench/StationHome.h"
#include "platform/base/Settings.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/tests/LoginFlood.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kPassword = "night42";
constexpr int kAddressCounts[] = {8, 32, 128};

class QuietView : public CBackupServerView {
public:
    void AddLogLine(const std::string&) override {}
    void AddSession(const SessionRow&) override {}
    int UpdateUpload(const SessionRow&) override { return 0; }
    int UpdateAviProgress(const SessionRow&) override { return 0; }
    void RemoveSession(const std::string&) override {}
};

size_t ThreadCount() {
    std::error_code ec;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The logins of one kind: how long each took, and how many did not get in.
struct Logins {
    std::vector<double> seconds;
    int failed = 0;

    void Try(const std::string& address, const char* id, uint16_t port) {
        const auto start = std::chrono::steady_clock::now();
        tandrel_test::RawClient client;
        const bool in = client.ConnectFrom(address.c_str(), port) && client.Login(kPassword, "Nightly", id);
        seconds.push_back(SecondsSince(start));
        failed += in ? 0 : 1;
    }
    double Most() const { return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }
    void Print(const char* what) const {
        std::printf("  %-34s median %7.1f ms, most %7.1f ms, %d of %zu not let in\n", what,
                    bench::Median(seconds) * 1000, Most() * 1000, failed, seconds.size());
    }
};

// Starts the server on any free port with the bench's password; the password stays in the settings
// file from one run to the next.
bool Start(CBackupServerCore& server) {
    if (server.Start(uint16_t{0}) &&
        (server.HasPassword() ||
         server.ChangePassword("", kPassword, kPassword) == CServerSettings::kPasswordChanged))
        return true;
    std::printf("the server could not start\n");
    return false;
}

// A fresh address for every try: 127.0.1.x, never one of the strangers'.
std::string FreshAddress(int i) {
    return "127.0.1." + std::to_string(1 + i % 250);
}

void Flood(int addressCount) {
    const SessionLimits limits;
    QuietView view;
    const size_t threadsBefore = ThreadCount();
    CBackupServerCore server(&view);
    if (!Start(server))
        return;
    const uint16_t port = server.GetPort();
    const size_t serverIdle = ThreadCount() - threadsBefore;
    const int tries = bench::Pick(10, 40);
    // The baseline: the same logins before the flood; the site is known from its first.
    Logins quietFresh, quietKnown;
    for (int i = 0; i < tries; ++i) {
        quietKnown.Try("127.0.0.2", "site-7", port);
        quietFresh.Try(FreshAddress(i), "site-9", port);
    }

    std::vector<std::string> addresses;
    for (int i = 0; i < addressCount; ++i)
        addresses.push_back("127.0.0." + std::to_string(2 + i));
    const size_t floodThreads = addresses.size() * 4;
    tandrel_test::LoginFlood flood({.port = port, .addresses = addresses});
    std::atomic<bool> sampling{true};
    std::atomic<size_t> mostThreads{0};
    std::atomic<size_t> mostSessions{0};
    std::thread sampler([&] {
        while (sampling.load()) {
            const size_t threads = ThreadCount();
            const size_t others = threadsBefore + floodThreads + 1; // with the sampler
            mostThreads.store(std::max(mostThreads.load(), threads > others ? threads - others : 0));
            mostSessions.store(std::max(mostSessions.load(), server.GetSessionCount()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // The flood settles first: the strangers' wrong passwords make their logins wait.
    const auto floodStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(bench::Pick(3, 15)));
    Logins fresh, known;
    for (int i = 0; i < tries; ++i) {
        known.Try("127.0.0.2", "site-7", port);
        fresh.Try(FreshAddress(tries + i), "site-9", port);
    }
    const double floodSeconds = SecondsSince(floodStart);
    const auto stopStart = std::chrono::steady_clock::now();
    server.Stop();
    const double stopSeconds = SecondsSince(stopStart);
    sampling.store(false);
    sampler.join();
    const uint64_t connections = flood.Connections();
    const uint64_t refusals = flood.Refusals();
    flood.Stop();

    std::printf(
        "\n%d addresses x 4 connections, %.1f s of flood: %.0f connections and %.0f refusals a second\n",
        addressCount, floodSeconds, connections / floodSeconds, refusals / floodSeconds);
    std::printf("  server threads at most %zu (idle %zu; goal: at most %zu), sessions listed at most %zu "
                "(goal: at most %zu)\n",
                mostThreads.load(), serverIdle, serverIdle + 2 * limits.MaxListed(), mostSessions.load(),
                limits.MaxListed());
    quietFresh.Print("right login, fresh address, quiet:");
    fresh.Print("right login, fresh address, flood:");
    quietKnown.Print("known site, quiet:");
    known.Print("known site at a stranger's address:");
    std::printf("  the server's end under the flood: %.0f ms (goal: within 2000 ms)\n", stopSeconds * 1000);
    std::printf("  goal met: %s\n", fresh.failed == 0 && known.failed == 0 && fresh.Most() <= 2 &&
                                            known.Most() <= 2 && stopSeconds <= 2 &&
                                            mostThreads.load() <= serverIdle + 2 * limits.MaxListed()
                                        ? "yes"
                                        : "NO");
}

// The highest resident memory of this process so far, in bytes.
size_t PeakResident() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    size_t kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib * 1024;
}

// 1,024 connections that never log in, idle or sending a byte every two seconds, from one address
// or from 128: the right logins from a fresh address and from the known site at the crowd's first
// address, each from the connect to the answer (goal: within 2 s), and the server's end (goal:
// within 2 s).
void Crowd(int addressCount, bool slow) {
    QuietView view;
    CBackupServerCore server(&view);
    if (!Start(server))
        return;
    const uint16_t port = server.GetPort();
    const int tries = bench::Pick(5, 20);
    Logins fresh, known;
    known.Try("127.0.0.2", "site-7", port); // known from here on
    const auto start = std::chrono::steady_clock::now();
    tandrel_test::IdleCrowd crowd(port, 1024, addressCount, slow);
    const double crowdSeconds = SecondsSince(start);
    known = Logins();
    for (int i = 0; i < tries; ++i) {
        fresh.Try(FreshAddress(i), "site-9", port);
        known.Try("127.0.0.2", "site-7", port);
    }
    const auto stopStart = std::chrono::steady_clock::now();
    server.Stop();
    const double stopSeconds = SecondsSince(stopStart);
    std::printf("\n%zu %s connections from %d address%s (made in %.1f s)\n", crowd.Size(),
                slow ? "slow" : "idle", addressCount, addressCount == 1 ? "" : "es", crowdSeconds);
    fresh.Print("right login, fresh address:");
    known.Print("known site at the crowd's address:");
    std::printf("  the server's end: %.0f ms (goal: within 2000 ms)\n", stopSeconds * 1000);
    std::printf("  goal met: %s\n", fresh.failed == 0 && known.failed == 0 && fresh.Most() <= 2 &&
                                            known.Most() <= 2 && stopSeconds <= 2
                                        ? "yes"
                                        : "NO");
}

// An address of a crowd that fills the door: 127.1.x.y, never a fresh one (127.0.1.x) nor one of
// the floods' (127.0.0.x).
std::string CrowdAddress(int i) {
    return "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
}

// The door over-full of strangers' connections that never log in, each one the server closes
// opened again at once (bench::DoorCrowd): 4,200 of them, more than the 4,096 the door holds, so
// that they keep pushing one another out, from as many addresses, one each, or all from one address. The
// right logins from a fresh address and from an address of the crowd, from the connect to the answer (goal:
// every one let in, within 2 s), against the same logins before the crowd; the growth of the highest resident
// memory while the crowd holds the door (goal: at most 64 MiB); and the server's end under the crowd (goal:
// within 2 s).
void Door(int addressCount) {
    constexpr int kCrowd = 4200;
    QuietView view;
    CBackupServerCore server(&view);
    if (!Start(server))
        return;
    const uint16_t port = server.GetPort();
    const int tries = bench::Pick(20, 60);
    std::vector<std::string> addresses;
    for (int i = 0; i < kCrowd; ++i)
        addresses.push_back(CrowdAddress(i % addressCount));
    const auto crowdAddress = [&](int i) {
        return addresses[static_cast<size_t>(i * 131) % addresses.size()];
    };
    Logins quietFresh, quietCrowd;
    for (int i = 0; i < tries; ++i) {
        quietFresh.Try(FreshAddress(i), "site-9", port);
        quietCrowd.Try(crowdAddress(i), "site-7", port);
    }
    const size_t before = PeakResident();
    const auto start = std::chrono::steady_clock::now();
    bench::DoorCrowd crowd(port, addresses);
    const bool open = crowd.WaitAllOpen(std::chrono::seconds(120));
    const double openSeconds = SecondsSince(start);
    // The door settles full: each connection the server closes comes back and pushes out another.
    std::this_thread::sleep_for(std::chrono::seconds(bench::Pick(2, 10)));
    const uint64_t closedBefore = crowd.Closed();
    const auto loginsStart = std::chrono::steady_clock::now();
    Logins fresh, crowded;
    for (int i = 0; i < tries; ++i) {
        fresh.Try(FreshAddress(tries + i), "site-9", port);
        crowded.Try(crowdAddress(i), "site-7", port);
    }
    const double churn = static_cast<double>(crowd.Closed() - closedBefore) / SecondsSince(loginsStart);
    const double grew = static_cast<double>(PeakResident() - before) / (1 << 20);
    const auto stopStart = std::chrono::steady_clock::now();
    server.Stop();
    const double stopSeconds = SecondsSince(stopStart);
    std::printf("\n%d connections that never log in from %d address%s, the door over-full (%s in %.1f s); "
                "%.0f pushed out and made again a second\n",
                kCrowd, addressCount, addressCount == 1 ? "" : "es", open ? "all open" : "NOT all open",
                openSeconds, churn);
    quietFresh.Print("right login, fresh address, quiet:");
    fresh.Print("right login, fresh address, crowd:");
    quietCrowd.Print("right login, crowd's address, quiet:");
    crowded.Print("right login, crowd's address, crowd:");
    std::printf("  highest memory grew by %.0f MiB (goal: at most 64 MiB)\n", grew);
    std::printf("  the server's end under the crowd: %.0f ms (goal: within 2000 ms)\n", stopSeconds * 1000);
    std::printf("  goal met: %s\n", open && fresh.failed == 0 && crowded.failed == 0 && fresh.Most() <= 2 &&
                                            crowded.Most() <= 2 && grew <= 64 && stopSeconds <= 2
                                        ? "yes"
                                        : "NO");
}

// 64 connections from 8 addresses that announce 8 MiB frames before any login and send them: the
// growth of the process's highest resident memory (goal: at most 64 MiB).
void LargeFrames() {
    constexpr uint32_t kFrame = 8u << 20;
    QuietView view;
    CBackupServerCore server(&view);
    if (!Start(server))
        return;
    const uint16_t port = server.GetPort();
    std::vector<uint8_t> frame(kFrame, 0x5a);
    std::memcpy(frame.data(), &kFrame, sizeof kFrame);
    const size_t before = PeakResident();
    std::vector<std::thread> senders;
    std::atomic<int> closed{0};
    for (int i = 0; i < 64; ++i)
        senders.emplace_back([&, i] {
            tandrel_test::RawClient client;
            if (!client.ConnectFrom(("127.0.0." + std::to_string(2 + i % 8)).c_str(), port))
                return;
            for (int n = 0; n < 4 && client.SendRaw(frame); ++n) {
            }
            closed += client.WaitClosed(15000) ? 1 : 0;
        });
    for (auto& sender : senders)
        sender.join();
    const double grew = static_cast<double>(PeakResident() - before) / (1 << 20);
    server.Stop();
    std::printf("\n64 connections sending 8 MiB frames before a login: highest memory grew by %.0f MiB "
                "(goal: at most 64 MiB), %d of 64 closed by the server\n",
                grew, closed.load());
    std::printf("  goal met: %s\n", grew <= 64 ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    // The crowds and the server's door share this process: its descriptors are raised to the most
    // the system allows, as a server would have them with its clients elsewhere.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    bench::StationHome home("login-flood-bench");
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                              "127.0.0.1");
    std::printf("The backup server under floods of wrong logins (--long: longer floods, more logins)\n");
    for (const int count : {4200, 1})
        Door(count);
    LargeFrames();
    for (const bool slow : {false, true})
        for (const int count : {1, 128})
            Crowd(count, slow);
    for (const int count : kAddressCounts)
        Flood(count);
    return 0;
}
