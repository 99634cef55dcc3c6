// The run command's demo: dz_demo prepares its own station, runs the fake site on free ports of
// 127.0.0.1, starts the client there (a stand-in that reads the port table, logs in and asks for
// live video, or the built client program offscreen), reports each event on a line, and stops the
// site when the client ends; without a built client the site runs until the demo is interrupted.
#include "platform/base/FileLookup.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"
#include "programs/common/commandport/CommandPortSetting.h"
#include "programs/common/commandport/CommandPortText.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/users/UserExpiryList.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/demo/DemoRun.h"
#include "testing/demo/DemoStation.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long each line may take, as a person would wait for what it reports; each bound holds for
// the sanitizer build of the client under a parallel test run on two loaded cores.
// The demo makes its station and the site's recording, listens and starts its programs.
constexpr auto kPreparedLine = 60s;
// The real client comes up, connects at start and streams live video into its mosaic.
constexpr auto kClientLiveLine = 120s;
// The client plays the recorded minute it was asked for, or the demo says it has not (after its
// own minute for a step).
constexpr auto kClientStepLine = 90s;
// Everything ends once the demo is interrupted or the client has ended: the client and the
// programs left in its station each have their time to end.
constexpr auto kEndingLine = 100s;
// The stand-in client logs in, asks for live video, sees pictures and ends.
constexpr auto kStandInLine = 60s;
// The demo's own limit only bounds a run that went wrong; the bounds above fail the test first.
constexpr unsigned kClientTimeLimitSeconds = 400;
// Longer than any run: the test moves the demo on to its search step itself (SIGUSR1).
constexpr const char* kLongStepSeconds = "3600";

// dz_demo as a child process whose lines the test reads.
class DemoProcess {
public:
    explicit DemoProcess(const std::vector<std::string>& args) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> all{DZ_DEMO_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        m_fd = pipeFds[0];
    }
    ~DemoProcess() {
        if (m_pid > 0 && !m_ended) {
            // Interrupted first, so that it ends the programs it started; killed when it stays.
            ::kill(m_pid, SIGINT);
            const auto deadline = Clock::now() + kEndingLine;
            while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
                if (Clock::now() >= deadline) {
                    ::kill(m_pid, SIGKILL);
                    ::waitpid(m_pid, nullptr, 0);
                    break;
                }
                ::usleep(100000);
            }
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // The next line if it comes before the deadline; empty at the end of the output or when none
    // came in time (timedOut then says which).
    std::optional<std::string> NextLine(Clock::time_point deadline) {
        std::string line;
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_lines.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd waiting{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1) {
                m_timedOut = true;
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads until a line starts with one of the prefixes, for at most bound; that line, or empty.
    std::optional<std::string> LineStartingWith(std::initializer_list<std::string_view> prefixes,
                                                Clock::duration bound) {
        const auto deadline = Clock::now() + bound;
        while (auto line = NextLine(deadline))
            for (const std::string_view prefix : prefixes)
                if (line->rfind(prefix, 0) == 0)
                    return line;
        return std::nullopt;
    }
    std::optional<std::string> LineStartingWith(const std::string& prefix, Clock::duration bound) {
        return LineStartingWith({prefix}, bound);
    }
    // Reads the rest of the output, each line within bound of the one before, and answers the exit
    // code (-1 when a line was late or the demo did not exit; it is then killed).
    int Finish(Clock::duration bound) {
        while (NextLine(Clock::now() + bound)) {
        }
        if (m_timedOut)
            return -1;
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether a line did not come within its bound.
    bool TimedOut() const { return m_timedOut; }
    void Interrupt() { ::kill(m_pid, SIGINT); }
    void GoOn() { ::kill(m_pid, SIGUSR1); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_ended = false;
    bool m_timedOut = false;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

// The ports of the site's line "site: listening on 127.0.0.1, control port N, video port M".
bool ReadPorts(const std::string& line, unsigned& control, unsigned& video) {
    return std::sscanf(line.c_str(), "site: listening on 127.0.0.1, control port %u, video port %u", &control,
                       &video) == 2;
}

bool PortAnswers(unsigned port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// The socket listening on a port of this machine, as the kernel's tables of TCP sockets name it:
// by its inode, which stays its own while the socket exists. A program that takes the port once it
// is free gets a socket of another inode, so asking for the inode says whether the socket that
// listened is closed, whoever listens on the port since.
class ListeningSocket {
public:
    // The socket that listens on 127.0.0.1 and the port now (none found: Inode() is 0).
    explicit ListeningSocket(unsigned port) {
        // The table writes the address as the number its bytes in network order make here.
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "%08X:%04X", unsigned(htonl(INADDR_LOOPBACK)), port);
        ForEachSocket([&](const std::string& local, const std::string& state, unsigned long inode) {
            if (state == kListen && local == wanted)
                m_inode = inode;
        });
    }
    unsigned long Inode() const { return m_inode; }
    // Whether the socket is gone: closed by the program that opened it and every one that inherited it.
    bool IsClosed() const {
        bool found = false;
        ForEachSocket(
            [&](const std::string&, const std::string&, unsigned long inode) { found |= inode == m_inode; });
        return !found;
    }

private:
    static constexpr const char* kListen = "0A";
    template <typename Visit> static void ForEachSocket(Visit visit) {
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            std::ifstream in(table);
            std::string line;
            std::getline(in, line); // the heading
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
                unsigned long inode = 0;
                if (fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                    timeout >> inode)
                    visit(local, state, inode);
            }
        }
    }
    unsigned long m_inode = 0;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class DemoTest : public ::testing::Test {
protected:
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
    // The site's line with its two ports, both given.
    static void ExpectPortsReported(const std::vector<std::string>& lines, unsigned& control, unsigned& video,
                                    std::string* line = nullptr) {
        const auto listening = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("site: listening", 0) == 0;
        });
        ASSERT_NE(listening, lines.end());
        ASSERT_TRUE(ReadPorts(*listening, control, video));
        if (line)
            *line = *listening;
        EXPECT_NE(control, 0u);
        EXPECT_NE(video, 0u);
    }

    TempStation user; // the station the demo must leave alone
    fs::path station = user.Root().parent_path() / "demo-station";
};

TEST_F(DemoTest, TheClientRunsBesideTheSiteAndBothEndWhenItEnds) {
    DemoProcess demo({"--station", station.string(), "--client", DZ_DEMO_STANDIN, "--time-limit", "600"});
    const int code = demo.Finish(kStandInLine);
    const std::vector<std::string>& lines = demo.Lines();
    SCOPED_TRACE(Joined(lines));
    EXPECT_EQ(code, 0);
    unsigned control = 0, video = 0;
    std::string listening;
    ASSERT_NO_FATAL_FAILURE(ExpectPortsReported(lines, control, video, &listening));
    EXPECT_NE(control, video);
    // A person learns a limited user to log in with, valid around the site's today.
    const auto limited = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("site: a user limited to ", 0) == 0;
    });
    ASSERT_NE(limited, lines.end());
    EXPECT_NE(limited->find(std::string("name ") + sitesetup::kLimitedUserName + ", password " +
                            sitesetup::kLimitedUserPassword),
              std::string::npos)
        << *limited;

    // The client found the site's ports in the port table, logged in, saw live pictures and
    // fetched the site's validity list as its connection and two of its minute's checks do. The
    // demo's lines and the client's come in their own orders; the client's end follows both.
    const std::string ended = "client: ended with code 0";
    const std::string minuteCheck =
        "users: the client fetches the site's validity list (UExpired.dat) for its check once a minute";
    const std::vector<std::vector<std::string>> orders = {
        {
            "station: " + station.string(),
            listening,
            "login: the client logs in as site code \"DEMO01\"",
            "live: the client starts live video of cameras 0x0003",
            // The site's validity list: the connection's fetch, then the minute's checks'.
            "users: the client fetches the site's validity list (UExpired.dat) as it connects",
            minuteCheck,
            ended,
            "site: stopped",
        },
        {
            "stand-in: control port " + std::to_string(control) + ", video port " + std::to_string(video) +
                ", COemType 0",
            "stand-in: live pictures came",
            "stand-in: the validity list came 3 of 3 times",
            ended,
        },
    };
    EXPECT_EQ(std::count(lines.begin(), lines.end(), minuteCheck), 2);
    for (const auto& order : orders) {
        size_t previous = 0;
        for (const std::string& line : order) {
            const size_t at = IndexOf(lines, line);
            ASSERT_LT(at, lines.size()) << line;
            EXPECT_GE(at, previous) << line;
            previous = at;
        }
    }
    EXPECT_EQ(lines.back(), "site: stopped");
    EXPECT_EQ(IndexOf(lines, "demo: the time limit has passed"), lines.size());
    EXPECT_FALSE(PortAnswers(control));

    // What the station holds for the client; the user's station is untouched.
    EXPECT_EQ(TempStation::ReadFile(station / "Data" / "LAgreement.ini"), "0\r\n");
    EXPECT_EQ(TempStation::ReadFile(station / "Data" / "A.dat"), "demo\r\nFALSE\r\n0\r\n")
        << "no start password";
    EXPECT_FALSE(fs::exists(user.Root() / "Data"));
    EXPECT_FALSE(fs::exists(plat::Settings::StorePath()));
}

TEST_F(DemoTest, TheRealClientComesUpBesideTheSiteAndBothEndWhenTheDemoIsInterrupted) {
    // Offscreen, on a screen as wide as the client asks for (the offscreen default of 800 pixels
    // would stop its start-up at the screen warning).
    const fs::path screen = user.Root().parent_path() / "screen.json";
    std::ofstream(screen) << (R"({"screens": [{"name": "Demo", "x": 0, "y": 0, "width": 1280, )"
                              R"("height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    ASSERT_TRUE(fs::is_regular_file(screen));
    testing_support::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen:configfile=" + screen.string()};
    DemoProcess demo({"--station", station.string(), "--client", DZ_DIZUDE_PROGRAM, "--time-limit",
                      std::to_string(kClientTimeLimitSeconds), "--step-seconds", kLongStepSeconds});
    // Each step within what a person would wait for it. Once the live video streams the test moves
    // the demo on to the recorded minute at once, while the client may still be finishing its
    // start-up connection; a request the client lost shows as the demo's "has not played" line,
    // or as no line in time. The demo is ended (and with it the client) before anything is judged.
    const bool startedInTime = demo.LineStartingWith("client: started ", kPreparedLine).has_value();
    const bool liveInTime =
        startedInTime && demo.LineStartingWith("live: cameras ", kClientLiveLine).has_value();
    std::optional<std::string> played;
    if (liveInTime) {
        demo.GoOn();
        played = demo.LineStartingWith(
            {"search: the client plays camera", "search: the client has not played"}, kClientStepLine);
    }
    demo.Interrupt();
    const int code = demo.Finish(kEndingLine);
    const std::vector<std::string>& lines = demo.Lines();
    SCOPED_TRACE(Joined(lines));
    ASSERT_TRUE(startedInTime) << "the client was not started within " << kPreparedLine.count() << " s";
    ASSERT_TRUE(liveInTime) << "no live video within " << kClientLiveLine.count()
                            << " s of the client's start";
    ASSERT_TRUE(played) << "no word of the recorded minute within " << kClientStepLine.count() << " s";
    EXPECT_EQ(played->rfind("search: the client plays camera 1 from 10:00:30, up to ", 0), 0u) << *played;
    EXPECT_FALSE(demo.TimedOut()) << "the demo did not end within " << kEndingLine.count() << " s a line";
    EXPECT_EQ(code, 0);
    unsigned control = 0, video = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectPortsReported(lines, control, video));

    // The client started and was still running when the time was up: the demo ended it, then
    // stopped the site.
    const fs::path client = fs::absolute(DZ_DIZUDE_PROGRAM);
    const size_t started =
        static_cast<size_t>(std::find_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) {
                                             return l.rfind("client: started " + client.string(), 0) == 0;
                                         }) -
                            lines.begin());
    const size_t interrupted = IndexOf(lines, "demo: interrupted");
    ASSERT_LT(started, lines.size());
    ASSERT_LT(interrupted, lines.size()) << "the client must not end by itself";
    EXPECT_GT(interrupted, started);
    ASSERT_GE(lines.size(), interrupted + 3);
    EXPECT_EQ(lines[interrupted + 1].rfind("client: ended with code ", 0), 0u);
    // Between the client's end and the site's, only the programs the client left running in the
    // station (its backup server) are ended.
    for (size_t i = interrupted + 2; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("demo: ends ", 0), 0u) << lines[i];
    EXPECT_EQ(lines.back(), "site: stopped");
    EXPECT_FALSE(PortAnswers(control));
    EXPECT_FALSE(PortAnswers(video));

    // It connected to the demo site of its address book at start and logged in with its ID.
    const size_t login = IndexOf(lines, "login: the client logs in as site code \"DEMO01\"");
    EXPECT_GT(login, started);
    EXPECT_LT(login, interrupted);
    // The camera selection the demo left brought the site's first three cameras into the mosaic
    // at start: the client asked for their live video without anybody pressing a button, and the
    // site sent it.
    const size_t live = IndexOf(lines, "live: the client starts live video of cameras 0x0007");
    EXPECT_GT(live, login);
    EXPECT_LT(live, interrupted);
    const auto streaming = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("live: cameras 1, 2, 3 stream into the client's mosaic, ", 0) == 0;
    });
    ASSERT_NE(streaming, lines.end());
    EXPECT_GT(size_t(streaming - lines.begin()), live);
    // After live view the demo asked the client for a recorded minute of the site, and the client
    // searched and played it: it asked the site for the recorded frames.
    const size_t asked =
        IndexOf(lines, "search: the demo asks the client to play camera 1 at 2024/05/06 10:00:30");
    EXPECT_GT(asked, size_t(streaming - lines.begin()));
    EXPECT_LT(asked, interrupted);
    const size_t firstFrame = IndexOf(lines, "search: the client plays the site's recorded video");
    EXPECT_GT(firstFrame, asked);
    EXPECT_LT(firstFrame, IndexOf(lines, *played));
    EXPECT_LT(IndexOf(lines, *played), interrupted);

    // Its main window came up and adopted the site: it wrote the title other programs find it by,
    // naming the site, into the demo station's data folder, whatever the folder's spelling.
    const fs::path pidFile = plat::ResolveBelow(station, "data/PID.dat");
    ASSERT_TRUE(fs::is_regular_file(pidFile)) << pidFile;
    const std::string pid = TempStation::ReadFile(pidFile);
    const std::string title = pid.substr(0, pid.find('\0'));
    EXPECT_FALSE(title.empty());
    EXPECT_TRUE(std::all_of(title.begin(), title.end(), [](char c) { return c >= ' ' && c < 0x7F; }))
        << title;
    EXPECT_NE(title.find("SITE : DEMO01(Demo recorder)"), std::string::npos) << title;
    EXPECT_FALSE(fs::exists(user.Root() / "Data"));
}

TEST_F(DemoTest, WithoutABuiltClientTheSiteRunsUntilInterrupted) {
    const fs::path missing = station / "not-built" / "dizude";
    DemoProcess demo({"--station", station.string(), "--client", missing.string()});
    const auto listening = demo.LineStartingWith("site: listening", kPreparedLine);
    ASSERT_TRUE(listening);
    unsigned control = 0, video = 0;
    ASSERT_TRUE(ReadPorts(*listening, control, video));
    EXPECT_EQ(demo.LineStartingWith("client: ", kPreparedLine),
              "client: " + missing.string() + " is not built yet; the site runs until Ctrl-C");
    EXPECT_TRUE(PortAnswers(control));
    EXPECT_TRUE(PortAnswers(video));
    const ListeningSocket site(control);
    ASSERT_NE(site.Inode(), 0u);
    demo.Interrupt();
    EXPECT_EQ(demo.Finish(kEndingLine), 0);
    const std::vector<std::string> tail(demo.Lines().end() - 2, demo.Lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"demo: interrupted", "site: stopped"}));
    EXPECT_TRUE(site.IsClosed()) << "the site's control socket outlived the demo";
}

TEST_F(DemoTest, AnInterruptionEndsAClientThatStays) {
    DemoProcess demo(
        {"--station", station.string(), "--client", "/bin/sh", "--", "-c", "exec tail -f /dev/null"});
    ASSERT_TRUE(demo.LineStartingWith("client: started /bin/sh", kPreparedLine));
    demo.Interrupt();
    EXPECT_EQ(demo.Finish(kEndingLine), 0) << "a program that ends on its end request ends in order";
    const std::vector<std::string> tail(demo.Lines().end() - 3, demo.Lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"demo: interrupted", "client: ended with code 143 (SIGTERM)",
                                              "site: stopped"}));
}

// A second run in the same station ends the first before it uses the station, and says so first,
// naming the run and the programs it runs; the first ends in order, and the second's client runs.
TEST_F(DemoTest, ASecondRunInTheStationSaysItEndsTheFirstAndThenRuns) {
    const std::vector<std::string> args{"--station", station.string(),        "--client", "/bin/sh", "--",
                                        "-c",        "exec tail -f /dev/null"};
    DemoProcess first(args);
    const auto firstClient = first.LineStartingWith("client: started /bin/sh", kPreparedLine);
    ASSERT_TRUE(firstClient);
    const std::string clientPid = firstClient->substr(firstClient->rfind("(pid "));

    DemoProcess second(args);
    const auto said = second.LineStartingWith(
        {"demo: another run of the demo uses this station", "station: ", "client: "}, kPreparedLine);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->rfind("demo: another run of the demo uses this station", 0), 0u) << *said;
    EXPECT_NE(said->find(clientPid), std::string::npos) << "the first run's client is named: " << *said;
    EXPECT_EQ(first.Finish(kEndingLine), 0) << "the first run ends in order";
    SCOPED_TRACE(Joined(first.Lines()));
    EXPECT_LT(IndexOf(first.Lines(), "demo: interrupted"), first.Lines().size());
    EXPECT_LT(IndexOf(first.Lines(), "client: ended with code 143 (SIGTERM)"), first.Lines().size());
    EXPECT_EQ(second.LineStartingWith({"demo: the other run", "client: "}, kEndingLine),
              "demo: the other run has ended");
    EXPECT_TRUE(second.LineStartingWith("client: started /bin/sh", kPreparedLine));
    second.Interrupt();
    EXPECT_EQ(second.Finish(kEndingLine), 0);
    SCOPED_TRACE(Joined(second.Lines()));
    EXPECT_FALSE(fs::exists(station / "demo.pid")) << "the run's mark goes with it";
}

// The status monitor beside the site: it connects at start to the demo recorder's status side,
// and an interruption ends it and the status side before the site.
TEST_F(DemoTest, TheStatusMonitorWatchesTheDemoRecorder) {
    testing_support::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    const fs::path missing = station / "not-built" / "dizude";
    DemoProcess demo(
        {"--station", station.string(), "--client", missing.string(), "--monitor", DZ_CORVINA_PROGRAM});
    const auto status = demo.LineStartingWith("status: listening on 127.0.0.1, port ", kPreparedLine);
    ASSERT_TRUE(status);
    unsigned port = 0;
    ASSERT_EQ(1, std::sscanf(status->c_str(), "status: listening on 127.0.0.1, port %u", &port));
    ASSERT_TRUE(demo.LineStartingWith("monitor: started " + fs::absolute(DZ_CORVINA_PROGRAM).string(),
                                      kPreparedLine));
    // As long as the client's start: the monitor is a window program of the same build.
    ASSERT_TRUE(demo.LineStartingWith("monitor: the status monitor watches DEMO01", kClientLiveLine));
    // Probed only now: the demo takes any station on the port for the monitor, this probe too.
    EXPECT_TRUE(PortAnswers(port));
    const ListeningSocket statusSide(port);
    ASSERT_NE(statusSide.Inode(), 0u);
    demo.Interrupt();
    EXPECT_EQ(demo.Finish(kEndingLine), 0);
    SCOPED_TRACE(Joined(demo.Lines()));
    const std::vector<std::string> tail(demo.Lines().end() - 4, demo.Lines().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"demo: interrupted",
                                              "monitor: ended with code 0", // it ends in order when asked
                                              "status: stopped", "site: stopped"}));
    // The status side's socket is closed, not only the demo ended: no program it started holds it.
    EXPECT_TRUE(statusSide.IsClosed()) << "the status side's socket outlived the demo";
    // The monitor took the site it was handed and said where it runs.
    EXPECT_FALSE(fs::exists(station / "CorvinaDConnect.dat"));
    EXPECT_TRUE(fs::exists(station / "Corvina.pid"));
}

// A program the demo started that fails is named on a line as it happens, with how it ended, not
// only when the demo ends; the demo then ends with its failure code and a last line naming every
// failure. The failing program here aborts at once, as a window program does that cannot reach
// its display.
TEST_F(DemoTest, AProgramThatFailsIsNamedAtOnceAndTheDemoEndsFailed) {
    const fs::path aborts = user.Root().parent_path() / "aborts";
    std::ofstream(aborts) << "#!/bin/sh\nkill -ABRT $$\n";
    fs::permissions(aborts, fs::perms::owner_all);
    const std::string failure = "aborts ended with code 134 (SIGABRT) while the demo ran";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"the status monitor, while the client runs on",
         {"--monitor", aborts.string(), "--client", "/bin/sh", "--", "-c", "exec tail -f /dev/null"},
         "monitor: ended with code 134 (SIGABRT) while the demo ran: aborts failed"},
        {"the client",
         {"--client", aborts.string()},
         "client: ended with code 134 (SIGABRT) while the demo ran: aborts failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--station", station.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        DemoProcess demo(args);
        // Said while the demo runs: it ends only when interrupted or when its client has ended.
        const auto said = demo.LineStartingWith(c.line, kPreparedLine);
        demo.Interrupt();
        EXPECT_EQ(demo.Finish(kEndingLine), demo::kDemoFailed);
        SCOPED_TRACE(Joined(demo.Lines()));
        ASSERT_TRUE(said);
        const size_t at = IndexOf(demo.Lines(), *said);
        EXPECT_LT(at, IndexOf(demo.Lines(), "site: stopped"));
        EXPECT_EQ(demo.Lines().back(), "demo: failed: " + failure);
    }
}

TEST(DemoOptions, StationAndClientAreRequiredAndTheRestIsChecked) {
    const struct {
        std::vector<const char*> args;
        bool valid;
    } cases[] = {
        {{"dz_demo", "--station", "s", "--client", "c"}, true},
        {{"dz_demo", "--client", "c"}, false},
        {{"dz_demo", "--station", "s"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--time-limit", "-1"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--time-limit", "ten"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--color"}, false},
        {{"dz_demo", "--station", "s", "--client"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--monitor", "m"}, true},
        {{"dz_demo", "--station", "s", "--client", "c", "--monitor"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--step-seconds", "3"}, true},
        {{"dz_demo", "--station", "s", "--client", "c", "--step-seconds", "0"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--step-seconds", "x"}, false},
        {{"dz_demo", "--station", "s", "--client", "c", "--popup-viewers"}, true},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = demo::ParseDemoOptions(static_cast<int>(c.args.size()), c.args.data(), error);
        EXPECT_EQ(options.has_value(), c.valid) << c.args.size() << " " << c.args.back();
        EXPECT_EQ(error.empty(), c.valid) << error;
    }
    const char* args[] = {"dz_demo", "--time-limit", "30", "--station", "s", "--client",
                          "c",       "--",           "/S", "--x"};
    std::string error;
    const auto options = demo::ParseDemoOptions(10, args, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->timeLimitSeconds, 30u);
    EXPECT_EQ(options->stepSeconds, 15u) << "the demo's pause between its steps";
    EXPECT_EQ(options->station, "s");
    EXPECT_EQ(options->client, "c");
    EXPECT_EQ(options->clientArgs, (std::vector<std::string>{"/S", "--x"}));
    EXPECT_FALSE(options->popupViewers) << "the overlay unless asked";
}

// The popup viewers are switched on in the client's own display options, and the options the
// station held stay as they were.
TEST(DemoStation, ThePopupViewersAreTheClientsRenderModeAndTheOtherOptionsStay) {
    TempStation station;
    fs::create_directories(station.Root() / "Data");
    CClientConfig before;
    before.SetDefaults();
    before.SetSaveNowScreen(1);
    before.SetReconnectSec(90);
    ASSERT_TRUE(before.Save());
    std::string error;
    ASSERT_TRUE(demo::PreparePopupViewers(error)) << error;
    CClientConfig after;
    ASSERT_TRUE(after.Read()) << "the file is one whole record";
    EXPECT_NE(after.GetRenderMode(), 0);
    EXPECT_EQ(after.GetSaveNowScreen(), 1);
    EXPECT_EQ(after.GetReconnectSec(), 90);

    // In a station without a data folder yet, the folder is made.
    TempStation fresh;
    ASSERT_TRUE(demo::PreparePopupViewers(error)) << error;
    CClientConfig made;
    ASSERT_TRUE(made.Read());
    EXPECT_NE(made.GetRenderMode(), 0);
}

TEST(DemoStation, TheClientsSettingsGoIntoTheStationAndItsDataFolderAsSpelt) {
    TempStation station;
    // A data folder spelt otherwise is the same folder.
    fs::create_directories(station.Root() / "data");
    std::string error;
    ASSERT_TRUE(demo::PrepareClientSettings(41234, 41235, error)) << error;
    using plat::Hive;
    using plat::Settings;
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, demo::kPortKey, demo::kControlPortValue), "41234");
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, demo::kPortKey, demo::kVideoPortValue), "41235");
    // The backup server's, the emergency, the alarm push and the client's command port are ports
    // held for the station, not the defaults a station uses.
    const std::pair<const char*, uint16_t> ports[] = {
        {"backup server", plat::ReadPort(plat::PortId::CenterBackupServer)},
        {"emergency", plat::ReadPort(plat::PortId::EmergencyConnect)},
        {"alarm push", plat::ReadPort(plat::PortId::Sirenta)},
        {"command", cmdport::StationCommandPort()},
    };
    for (const auto& [name, port] : ports) {
        SCOPED_TRACE(name);
        EXPECT_NE(port, plat::PortRowOf(plat::PortId::CenterBackupServer).defaultPort);
        EXPECT_NE(port, plat::PortRowOf(plat::PortId::EmergencyConnect).defaultPort);
        EXPECT_NE(port, plat::PortRowOf(plat::PortId::Sirenta).defaultPort);
        EXPECT_NE(port, cmdport::kCommandPort);
        // Held for the station's programs: no other program of this machine can take it.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        EXPECT_NE(port, 0);
        EXPECT_NE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    plat::RegValue oem;
    ASSERT_EQ(Settings::QueryValue(Hive::LocalMachine, demo::kFlagsKey, demo::kOemTypeValue, oem),
              plat::kRegOk);
    EXPECT_EQ(oem.data, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "data" / "LAgreement.ini"), "0\r\n");
    EXPECT_FALSE(fs::exists(station.Root() / "Data"));
}

// The fake site's folder holds a whole site's setup files: the demo's cameras in use and named,
// the site information naming the demo site, the schedules the setup pages read, and a user
// limited to the days around the site's today, whom the site lets in all that day; a second run
// writes the same files over the first, whatever their spelling.
TEST(DemoStation, TheSiteServesAWholeSetOfSetupFiles) {
    TempStation station;
    demo::DemoSiteFolders folders;
    std::string error;
    ASSERT_TRUE(demo::PrepareSiteFolders(folders, error)) << error;
    ASSERT_TRUE(demo::PrepareSiteSetupFiles(folders, 0x0003, {2026, 12, 31}, error)) << error;
    sitesetup::SiteSetupFixture expected(0x0003);
    expected.users.push_back(sitesetup::LimitedUserAround(2026, 12, 31));
    const std::string folder = folders.files.string() + "/";
    for (const auto& [y, mo, d, h, mi, s, valid] :
         {std::tuple{2026, 12, 31, 0, 0, 0, true}, std::tuple{2026, 12, 31, 23, 59, 0, true},
          std::tuple{2026, 12, 30, 12, 0, 0, true}, std::tuple{2027, 1, 7, 12, 0, 0, true},
          std::tuple{2026, 12, 29, 23, 59, 0, false}, std::tuple{2027, 1, 8, 0, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << y << "-" << mo << "-" << d << " " << h << ":" << mi);
        CUserExpiryList validity(folder, MakeSiteClock(y, mo, d, h, mi, s));
        ASSERT_EQ(validity.Load(), 1);
        ASSERT_EQ(validity.GetMode(sitesetup::kLimitedUserName), UEX_LIMITED);
        EXPECT_EQ(validity.CheckStartDate(sitesetup::kLimitedUserName) == UEX_STARTED &&
                      validity.CheckEndDate(sitesetup::kLimitedUserName) == UEX_NOT_EXPIRED &&
                      validity.TestTimeWindow(sitesetup::kLimitedUserName) == UEX_IN_WINDOW,
                  valid);
    }
    for (const auto& file : expected.Files()) {
        SCOPED_TRACE(file.name);
        const fs::path path = plat::ResolveBelow(folders.files, file.name);
        ASSERT_TRUE(fs::is_regular_file(path));
        if (file.name != "SysInfo.dat") {
            EXPECT_EQ(TempStation::ReadFile(path), file.bytes);
        }
    }
    const std::string hw = TempStation::ReadFile(folders.files / "HWSetup.dat");
    ASSERT_EQ(hw.size(), sizeof(tagHW_SETUP));
    EXPECT_EQ(hw.substr(0, 3), std::string("\x11\x11\x00", 3)); // cameras 1 and 2 in use, pan/tilt
    EXPECT_EQ(hw.substr(16 + 14, 9), std::string("Camera 2\0", 9));
    tagSYS_INFO info{};
    const std::string sysInfo = TempStation::ReadFile(folders.files / "SysInfo.dat");
    ASSERT_EQ(sysInfo.size(), sizeof info);
    std::memcpy(&info, sysInfo.data(), sizeof info);
    EXPECT_EQ(ReadSysInfo(info).id, demo::kDemoSiteId);
    EXPECT_EQ(ReadSysInfo(info).serverName, demo::kDemoSiteName);

    fs::rename(folders.files / "HWSetup.dat", folders.files / "hwsetup.DAT");
    ASSERT_TRUE(demo::PrepareSiteSetupFiles(folders, 0x0001, {2026, 12, 31}, error)) << error;
    EXPECT_FALSE(fs::exists(folders.files / "HWSetup.dat"));
    EXPECT_EQ(TempStation::ReadFile(folders.files / "hwsetup.DAT")[1], '\0'); // camera 2 now out of use
}

TEST(DemoStation, TheDemoSiteIsInTheAddressBookAndConnectsAtStart) {
    TempStation station;
    std::string error;
    ASSERT_TRUE(demo::PrepareAddressBook(demo::kDemoSitePassword, error)) << error;
    // The LAN list as the client reads it: the group, then the site on loopback with its password.
    CSiteItemList lan;
    ASSERT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, lan), 0);
    ASSERT_EQ(lan.size(), 2u);
    EXPECT_EQ(lan[0].nKind, 0);
    EXPECT_EQ(CSiteListFile::Text(lan[0].SiteInfo.szSiteName), "Demo");
    EXPECT_EQ(lan[1].nKind, 1);
    EXPECT_EQ(CSiteListFile::Text(lan[1].SiteInfo.szSiteID), demo::kDemoSiteId);
    EXPECT_EQ(CSiteListFile::Text(lan[1].SiteInfo.szAddress), "127.0.0.1");
    EXPECT_EQ(lan[1].SiteInfo.wPassword, demo::kDemoSitePassword);
    // Connections go over the LAN; the list is marked converted, so the older lists never replace
    // it; the site is linked at start.
    EXPECT_TRUE(IsSavedConnectionLan());
    EXPECT_EQ(CSiteListFile::IsConverted(), 1);
    CIniStore autolink((station.Root() / "data" / "autolink.dat").string());
    ASSERT_TRUE(autolink.ReadFile());
    EXPECT_EQ(autolink.GetValue(demo::kDemoSiteId, "autolink"), "1");
    // A second run writes the same book again.
    ASSERT_TRUE(demo::PrepareAddressBook(demo::kDemoSitePassword, error)) << error;
    ASSERT_EQ(CSiteListFile::ReadList(CSiteListFile::kLanList, lan), 0);
    EXPECT_EQ(lan.size(), 2u);
}

// What the client left running in the station is ended on the demo's way out, and its line says
// whether the program ended on the request or had to be killed; a program of another station and
// one that has ended but is not reaped yet are left alone.
TEST(DemoEndStationPrograms, SaysWhichProgramEndedOnItsRequestAndWhichWasKilled) {
    constexpr uint32_t kStubbornEndMs = 3000;
    TempStation ours, other;
    const std::string home = "DIZUDE_HOME=" + ours.Root().string();
    const std::string otherHome = "DIZUDE_HOME=" + other.Root().string();
    const auto start = [](const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    };
    const pid_t polite = start({"env", home, "sleep", "60"});
    const pid_t stubborn = start({"env", home, "sh", "-c", "trap '' TERM; exec sleep 61"});
    const pid_t elsewhere = start({"env", otherHome, "sleep", "62"});
    const pid_t ended = start({"env", home, "true"});
    ASSERT_GT(polite, 0);
    ASSERT_GT(stubborn, 0);
    ASSERT_GT(elsewhere, 0);
    ASSERT_GT(ended, 0);
    // Each has taken its station (the exec of env's program, and the stubborn shell's of sleep)
    // and the short one has ended.
    const auto runs = [](pid_t pid, const char* program) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == program;
    };
    const auto gone = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        return !std::getline(stat, text) || text.substr(text.rfind(')') + 2, 1) == "Z";
    };
    const auto deadline = Clock::now() + kPreparedLine;
    while (!(runs(polite, "sleep") && runs(stubborn, "sleep") && runs(elsewhere, "sleep") && gone(ended)) &&
           Clock::now() < deadline)
        ::usleep(10000);

    testing_support::ScopedEnv station{"DIZUDE_HOME", ours.Root().string()};
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    // The time to end is the caller's: the stubborn program is killed once a few seconds have passed.
    demo::EndStationPrograms(-1, out, kStubbornEndMs);
    std::fclose(out);
    const std::string lines(text, size);
    std::free(text);

    const auto line = [](const char* program, pid_t pid, const char* outcome) {
        return std::string("demo: ends ") + program + " (pid " + std::to_string(pid) +
               "), left running in the station: " + outcome + "\n";
    };
    EXPECT_NE(lines.find(line("sleep", polite, "it ended on its end request")), std::string::npos) << lines;
    EXPECT_NE(lines.find(line("sleep", stubborn, "killed, it did not end on its end request")),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("(pid " + std::to_string(elsewhere) + ")"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("(pid " + std::to_string(ended) + ")"), std::string::npos) << lines;
    int status = 0;
    EXPECT_EQ(::waitpid(polite, &status, 0), polite);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(::waitpid(stubborn, &status, 0), stubborn);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(::waitpid(ended, &status, 0), ended);
    EXPECT_EQ(::waitpid(elsewhere, &status, WNOHANG), 0) << "a program of another station runs on";
    ::kill(elsewhere, SIGKILL);
    ::waitpid(elsewhere, &status, 0);
}

} // namespace
