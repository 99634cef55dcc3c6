// The main road on a real display: dz_demo with the real client and status monitor on the X server
// of DISPLAY (xvfb-run gives each run a fresh one), followed by its lines and checked with screen
// grabs at each step. The programs are driven only through the window system's input (xdotool)
// and the station's own channels (the demo's). Every grab is kept in the run's folder, and each
// check names the step, the window and the grab it saw.
#include "testing/e2e/DisplayRun.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The demo's pause between its steps, longer than any run: the test moves the demo on (SIGUSR1)
// once it has checked what a step shows, however long the checks take on a slow machine.
constexpr const char* kStepSeconds = "3600";
// The demo's own limit, far above a run that works.
constexpr const char* kDemoLimitSeconds = "2000";
// How long each of the demo's lines may take, as a person would wait for what it reports; each
// bound holds for the sanitizer build on two loaded cores.
// The demo makes its station and the site's recording, listens and starts its programs.
constexpr auto kPreparedLine = 60s;
// The client comes up, connects at start and streams live video into its mosaic.
constexpr auto kClientLiveLine = 120s;
// The client plays the recorded minute or goes back to live video as asked, or the demo says it
// has not (after its own minute for a step): a lost request fails here.
constexpr auto kClientStepLine = 90s;
// The client ends after Close; the demo then ends what is left in its station, each program with
// its time to end.
constexpr auto kEndingLine = 100s;
// The default skin's product title (string 65354): the caption of every box of the client.
constexpr const char* kProductTitle = "Pentrix Dizude";

// --- processes ---------------------------------------------------------------------------------

// A child process whose standard output is read line by line.
class Child {
public:
    Child(const std::vector<std::string>& args, bool readOutput) {
        int fds[2] = {-1, -1};
        if (readOutput && ::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> all = args;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (readOutput)
                ::dup2(fds[1], STDOUT_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (readOutput) {
            ::close(fds[1]);
            m_fd = fds[0];
        }
    }
    ~Child() {
        if (m_pid > 0 && !m_code) {
            ::kill(m_pid, SIGTERM);
            if (!Wait(10s)) {
                ::kill(m_pid, SIGKILL);
                Wait(10s);
            }
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }

    // The next line that matches, reading for at most the time given; lines read are kept.
    std::optional<std::string> WaitLine(const std::function<bool(const std::string&)>& match,
                                        Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            while (m_next < m_lines.size())
                if (match(m_lines[m_next++]))
                    return m_lines[m_next - 1];
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !Read(static_cast<int>(left.count())))
                return std::nullopt;
        }
    }
    // Passes over every line said so far: the next wait matches only lines said from now on.
    void SkipSaid() {
        while (Read(0)) {
        }
        m_next = m_lines.size();
    }
    // How many of the lines said since the next wait's start (after the last line it matched)
    // begin with the prefix, without waiting.
    int CountSaid(const std::string& prefix) {
        while (Read(0)) {
        }
        return static_cast<int>(std::count_if(m_lines.begin() + static_cast<std::ptrdiff_t>(m_next),
                                              m_lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::optional<std::string> WaitPrefix(const std::string& prefix, Clock::duration limit) {
        return WaitLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, limit);
    }
    std::string AllLines() const {
        std::string all;
        for (const std::string& l : m_lines)
            all += l + "\n";
        return all;
    }

    // The exit code once ended within the time given (-1 for a signal).
    std::optional<int> Wait(Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        while (!m_code && m_pid > 0) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            else if (Clock::now() > deadline)
                break;
            else
                std::this_thread::sleep_for(50ms);
        }
        return m_code;
    }

private:
    // Reads what the child has said within the time into lines; false when nothing came.
    bool Read(int ms) {
        if (m_fd < 0)
            return false;
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, ms) != 1)
            return false;
        char chunk[1024];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_buffer.substr(0, end));
            std::fprintf(stderr, "demo| %s\n", m_lines.back().c_str());
            m_buffer.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::optional<int> m_code;
    std::string m_buffer;
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};

using e2e::Output;
using e2e::Until;

void Xdotool(const std::string& arguments) {
    Output("xdotool " + arguments + " 2>/dev/null");
}

// The window manager's list of the managed windows from the bottom of the stack to its top (empty
// without a window manager).
std::vector<std::string> StackingOrder() {
    std::vector<std::string> ids;
    const std::string text = Output("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        ids.push_back(std::to_string(std::stoul(text.substr(at), nullptr, 16)));
    return ids;
}

// Whether a window manager has taken the screen (it names its check window on the root).
bool WindowManagerRuns() {
    return Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
}

// The visible windows whose title holds the text, of any program.
std::vector<std::string> WindowsNamed(const std::string& text) {
    std::vector<std::string> ids;
    std::istringstream found(Output("xdotool search --onlyvisible --name '" + text + "' 2>/dev/null"));
    for (std::string id; std::getline(found, id);)
        if (!id.empty())
            ids.push_back(id);
    return ids;
}

// The processes that run in the station (their DIZUDE_HOME), by pid, with their program names.
std::vector<std::pair<pid_t, std::string>> StationProcesses(const fs::path& station) {
    std::vector<std::pair<pid_t, std::string>> found;
    const std::string home = "DIZUDE_HOME=" + station.string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        std::string variable;
        bool ours = false;
        while (std::getline(environ, variable, '\0'))
            ours = ours || variable == home;
        if (!ours)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string program;
        std::getline(comm, program);
        found.emplace_back(static_cast<pid_t>(std::stoi(name)), program);
    }
    return found;
}

bool StationRuns(const fs::path& station, const std::string& program) {
    const auto running = StationProcesses(station);
    return std::any_of(running.begin(), running.end(), [&](const auto& p) { return p.second == program; });
}

// --- windows and grabs -------------------------------------------------------------------------

struct Window {
    std::string id;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    // Placed by the program itself past any window manager (tips and menus): never given the keys.
    bool overrideRedirect = false;
};

// The visible top-level windows of a process, with titles and places.
std::vector<Window> WindowsOf(pid_t pid) {
    std::vector<Window> windows;
    std::istringstream ids(
        Output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    for (std::string id; std::getline(ids, id);) {
        if (id.empty())
            continue;
        Window w;
        w.id = id;
        w.title = Output("xdotool getwindowname " + id + " 2>/dev/null");
        if (!w.title.empty() && w.title.back() == '\n')
            w.title.pop_back();
        // The place on the screen as xwininfo gives it: a window manager's frame puts the window
        // inside another, and xdotool's geometry then counts the frame's offset twice.
        std::istringstream info(Output("xwininfo -id " + id + " 2>/dev/null"));
        for (std::string line; std::getline(info, line);) {
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const int value = std::atoi(line.c_str() + colon + 1);
            const auto has = [&](const char* key) { return line.find(key) != std::string::npos; };
            if (has("Absolute upper-left X"))
                w.x = value;
            else if (has("Absolute upper-left Y"))
                w.y = value;
            else if (has("  Width"))
                w.width = value;
            else if (has("  Height"))
                w.height = value;
            else if (has("Override Redirect State"))
                w.overrideRedirect = line.find("yes", colon) != std::string::npos;
        }
        // Qt's own helper windows have no size worth a look.
        if (w.width > 1 && w.height > 1)
            windows.push_back(w);
    }
    return windows;
}

std::string Describe(const std::vector<Window>& windows) {
    std::string text;
    for (const Window& w : windows)
        text += "\"" + w.title + "\" " + std::to_string(w.width) + "x" + std::to_string(w.height) + "+" +
                std::to_string(w.x) + "+" + std::to_string(w.y) + "; ";
    return text.empty() ? "none" : text;
}

// The rectangle of a window's part, in its own pixels.
struct Area {
    int left, top, right, bottom;
};

// The fraction of an area's cells (a grid of 8 by 8) whose pictures differ between two grabs.
double ChangedShare(const QImage& a, const QImage& b, const Area& area) {
    constexpr int kCells = 8;
    int changed = 0;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            const int x0 = area.left + (area.right - area.left) * column / kCells;
            const int x1 = area.left + (area.right - area.left) * (column + 1) / kCells;
            const int y0 = area.top + (area.bottom - area.top) * row / kCells;
            const int y1 = area.top + (area.bottom - area.top) * (row + 1) / kCells;
            long long sum = 0, count = 0;
            for (int y = y0; y < y1; y += 2) {
                for (int x = x0; x < x1; x += 2) {
                    if (!a.valid(x, y) || !b.valid(x, y))
                        continue;
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                           std::abs(qBlue(p) - qBlue(q));
                    ++count;
                }
            }
            // A cell changed when its pixels moved by more than a few levels on average.
            if (count > 0 && sum > count * 12)
                ++changed;
        }
    }
    return double(changed) / (kCells * kCells);
}

// --- the run -----------------------------------------------------------------------------------

// Places in the client's main window (1024 x 768, its skin's layout), relative to its corner.
constexpr Area kLiveVideo{15, 28, 895, 688};
constexpr Area kLiveControls{15, 692, 700, 762};
constexpr Area kSearchPicture{73, 78, 714, 557};
// The seconds of the station's clock above the picture (its blinking colon left out): it shows the
// time of day, once a second.
constexpr Area kSearchClockSeconds{684, 36, 712, 58};
// The seconds of the recorded time in the caption the client writes under the played picture (the
// first cell of four): "yyyy/mm/dd-hh:mm:SS-nnn", red on the picture.
constexpr Area kPlaybackCaptionSeconds{139, 303, 154, 314};
struct Spot {
    const char* name;
    int x, y;
};
// A dialog's place in dialog units (its template's), on the screen: the window's client area
// holds the template's width and height.
struct DialogSpot {
    const char* name;
    int x, y;
};
constexpr Spot kFullScreen{"Full Screen", 285, 731};
// The search panel's Stop button, which lies over the main window's lower right corner.
constexpr Spot kSearchStop{"Stop (search panel)", 832, 747};
constexpr Spot kCloseButton{"Close", 971, 716};
constexpr Spot kDisconnect{"Disconnect", 974, 398};
constexpr Spot kCurrentScreen{"Current screen", 974, 254};
constexpr Spot kSearch{"Search", 974, 290};
// The search layout's CLOSE, which leaves it for the live view: the search panel's own, which
// stands over the main window's Close (where it is without the panel).
constexpr Spot kSearchClose{"CLOSE (search layout)", 999, 746};
constexpr Spot kBackup{"BAK (backup)", 814, 630};
constexpr Spot kHelp{"Help", 226, 13};
// The search panel's fold button (expanded) and unfold button (on its strip), and the main
// window's search camera 1 in the camera row above the strip.
constexpr Spot kPanelFold{"Fold (search panel)", 1006, 576};
constexpr Spot kPanelUnfold{"Unfold (search panel strip)", 937, 746};
constexpr Spot kSearchCamera1{"search camera 1", 70, 729};
constexpr Area kSearchCamera1Button{61, 720, 79, 738};
// The expanded panel's tools, which the strip leaves to the main window.
constexpr Area kPanelTools{740, 560, 1020, 700};
// The PTZ panel's Close, where the live layout's Close stands without it.
constexpr Spot kPtzClose{"Close (PTZ panel)", 971, 716};
// A place of the main window that does nothing when clicked: the frame above the clock.
constexpr Spot kMainFrame{"the main window's frame", 974, 150};
// The strip of the top bar where the main window writes a site's backup as it goes (two lines).
constexpr Area kBackupStrip{476, 1, 742, 25};
// The column of the main buttons, where the PTZ panel stands while a PTZ camera's cell is zoomed.
constexpr Area kButtonColumn{928, 238, 1022, 450};
// The live layout's camera button 1, below the video area.
constexpr Spot kLiveCamera1{"camera 1", 494, 705};
// The panel that names the site's address and ID, left of the control row: it stays in sight
// when a companion's window covers the rest of the client.
constexpr Spot kServerPanel{"the Server IP panel", 100, 735};
// The search panel's hour row (hour 11, where the demo site recorded nothing) and its
// four-cell division button.
constexpr Spot kSearchHour11{"hour 11 (search panel)", 369, 587};
constexpr Spot kSearchDivision4{"4 (search panel division)", 750, 576};
// The help window's Close button, from the window's lower right corner.
constexpr int kHelpCloseFromRight = 47, kHelpCloseFromBottom = 18;
// The first cell of the live mosaic (camera 1, a pan/tilt camera of the demo site).
constexpr Spot kFirstCell{"the mosaic's first cell", 230, 190};
// A place of that cell zoomed to the whole video area, beyond the double-click distance from the
// click that zoomed it.
constexpr Spot kZoomedCell{"the zoomed cell", 330, 260};

// The tools of the main window that open a window of their own, and how a person closes it:
// Escape, or a click on its own button (window-relative) where Escape does nothing. A window
// without a caption carries the program's name as the message boxes do: it is told from one by
// its size.
struct Tool {
    const char* name;
    int x, y;
    int closeX = 0, closeY = 0; // 0: Escape
    // The size of the tool's own window where it is small and carries the product title as a
    // message box does (0: none such), so that it is not taken for one.
    int boxLikeWidth = 0, boxLikeHeight = 0;
};
constexpr Tool kAbout{"About", 166, 13, 224, 303, 450, 325}; // only its "I Accept" button closes it
constexpr Tool kSetupSheet{"Setup (setup sheet)", 974, 326};
// The search panel's tools, used with the playback stopped (they are disabled while it plays).
constexpr Tool kSearchTools[] = {
    {"BAK (backup)", 814, 630},
    {"BMK (bookmarks)", 842, 630, 385, 283, 432, 309}, // only its Ok button closes it
};
// Last of the tools: the address book, which the Connect button opens, and the local options,
// which the Setup button opens once no site is connected. (The default skin shows the site log
// viewer's button only in another variant.)
constexpr Tool kAddressBook{"Connect (address book)", 974, 362};
constexpr Tool kLocalOptions{"Setup (local options)", 974, 326};
// The companion buttons of the top bar and the programs they start.
struct Companion {
    const char* name;
    int x, y;
    const char* program;
};
constexpr Companion kCompanions[] = {
    {"alarm monitor", 297, 11, "sirenta"},
    {"backup server", 398, 11, "tandrel"},
};

// The program the client leaves running when it ends (the backup server it starts at start-up),
// and the end of the demo's line for a program that ended when the demo asked it to.
constexpr const char* kLeftByDesign = "tandrel";
const std::string kEndedOnRequest = ": it ended on its end request";

class MainRoad {
public:
    explicit MainRoad(const std::string& variant) : m_variant(variant) {
        m_folder = fs::path(DZ_E2E_OUTPUT) / variant;
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        fs::create_directories(m_folder, ec);
        m_station = m_folder / "station";
    }

    void Run(bool windowManager) {
        m_windowManager = windowManager;
        std::optional<Child> manager;
        if (windowManager) {
            manager.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, false);
            ASSERT_TRUE(Until(WindowManagerRuns, 60s)) << "openbox did not take the screen";
        }
        Child demo({DZ_DEMO_PROGRAM, "--station", m_station.string(), "--client", DZ_CLIENT_PROGRAM,
                    "--monitor", DZ_MONITOR_PROGRAM, "--step-seconds", kStepSeconds, "--time-limit",
                    kDemoLimitSeconds},
                   true);
        ASSERT_GT(demo.Pid(), 0);
        ASSERT_NO_FATAL_FAILURE(ReadLimitedUser(demo));
        const auto started = demo.WaitPrefix("client: started ", kPreparedLine);
        ASSERT_TRUE(started) << "the demo did not start the client:\n" << demo.AllLines();
        const auto pidAt = started->rfind("(pid ");
        ASSERT_NE(pidAt, std::string::npos) << *started;
        m_client = static_cast<pid_t>(std::atoi(started->c_str() + pidAt + 5));

        // 1. Live: the cells move.
        const auto live = demo.WaitPrefix("live: cameras ", kClientLiveLine);
        EXPECT_TRUE(live) << "step live: the demo did not report live video:\n" << demo.AllLines();
        if (live)
            CheckMoving("live", kLiveVideo, 0.5);
        ::kill(demo.Pid(), SIGUSR1); // on to the recorded minute

        // 2. The recorded minute: the picture moves, the clock ticks about once a second, and the
        // search layout's tools open and close.
        const auto played = demo.WaitLine(
            [](const std::string& l) {
                return l.rfind("search: the client plays camera", 0) == 0 ||
                       l.rfind("search: the client has not played", 0) == 0;
            },
            kClientStepLine);
        ASSERT_TRUE(played) << "step search: no report from the demo:\n" << demo.AllLines();
        EXPECT_EQ(played->rfind("search: the client plays camera", 0), 0u) << "step search: " << *played;
        CheckMoving("search", kSearchPicture, 0.2);
        CheckPlaybackClock("search", kPlaybackCaptionSeconds);
        // While the recording plays the panel's backup and bookmark buttons are disabled: a person
        // stops the playback first, and the buttons are enabled again once the player is idle.
        Click(kSearchStop.x, kSearchStop.y);
        EXPECT_TRUE(WaitStill("search-stopped", kSearchPicture, 60s))
            << "step search: the played picture goes on after Stop";
        StoppedDivision();
        for (const Tool& tool : kSearchTools)
            CheckTool("search", tool);
        FoldedPanel();
        BackupRoad();
        EmptyBackup();
        ::kill(demo.Pid(), SIGUSR1); // back to live video

        // 3. Back to live: the cells move again; full screen goes on and off.
        const auto back = demo.WaitLine(
            [](const std::string& l) {
                return l.rfind("live: back to live video", 0) == 0 ||
                       l.rfind("live: the client has not gone back", 0) == 0;
            },
            kClientStepLine);
        ASSERT_TRUE(back) << "step back to live: no report from the demo:\n" << demo.AllLines();
        EXPECT_EQ(back->rfind("live: back to live video", 0), 0u) << "step back to live: " << *back;
        CheckMoving("live-again", kLiveVideo, 0.5);
        CheckFullScreen();
        PtzCell();
        Help();

        // 4. The tools of the live layout and the companion programs; the live view is back after
        // the setup sheet and after the address book. The setup sheet's tab row is the operator's,
        // with every page.
        CheckTool("live", kAbout);
        QImage everyPage;
        CheckTool("live", kSetupSheet,
                  [&](const Window& sheet) { everyPage = TabRow(sheet, "setup-without-user"); });
        CheckMoving("live-after-setup", kLiveVideo, 0.5);
        const QImage uncovered = Screen();
        for (const Companion& companion : kCompanions)
            CheckCompanion(companion);
        // The companions' windows came up over the client's buttons: a click on what shows of the
        // client brings it forward again, with or without a window manager.
        ComeBackByClick(uncovered);
        CheckTool("live", kAddressBook);
        BringForward();
        CheckMoving("live-after-address-book", kLiveVideo, 0.5);
        if (!SearchAndClose()) {
            // The later steps need the live layout back: the run ends here, and the demo with it.
            ADD_FAILURE() << "step search and close: the search layout stays; the steps after it are not run";
            ::kill(demo.Pid(), SIGINT);
            demo.Wait(kEndingLine);
            return;
        }
        Disconnect();
        PlayBackup();
        CheckTool("disconnected", kLocalOptions);

        // 5. The demo's limited user logs in to the site in the same client.
        LimitedUser(demo, everyPage);
        CloseAndEnd(demo);
    }

    // In popup mode the live cells are drawn in the popup viewer, a window of its own beside the
    // main window and owned by it: a click on the main window leaves the viewer above it. Only a
    // window manager stacks windows on a click, so this runs with one.
    void RunPopup() {
        m_windowManager = true;
        Child manager({"openbox", "--sm-disable"}, false);
        ASSERT_TRUE(Until(WindowManagerRuns, 60s)) << "openbox did not take the screen";
        Child demo({DZ_DEMO_PROGRAM, "--station", m_station.string(), "--client", DZ_CLIENT_PROGRAM,
                    "--step-seconds", kStepSeconds, "--time-limit", kDemoLimitSeconds, "--popup-viewers"},
                   true);
        ASSERT_GT(demo.Pid(), 0);
        const auto started = demo.WaitPrefix("client: started ", kPreparedLine);
        ASSERT_TRUE(started) << "the demo did not start the client:\n" << demo.AllLines();
        m_client = static_cast<pid_t>(std::atoi(started->c_str() + started->rfind("(pid ") + 5));
        const auto live = demo.WaitPrefix("live: cameras ", kClientLiveLine);
        EXPECT_TRUE(live) << "step popup: the demo did not report live video:\n" << demo.AllLines();

        // The viewer: the client's large window beside its main window.
        std::optional<Window> viewer;
        const bool shown = Until(
            [&] {
                const auto main = MainWindow();
                for (const Window& w : WindowsOf(m_client))
                    if (main && w.id != main->id && w.width >= 320 && w.height >= 240)
                        viewer = w;
                return viewer.has_value();
            },
            60s);
        ASSERT_TRUE(shown) << "step popup: no viewer window; windows: " << Describe(WindowsOf(m_client))
                           << "; grab " << Grab("popup-no-viewer").string();
        const Area inside{viewer->x + viewer->width / 8, viewer->y + viewer->height / 8,
                          viewer->x + viewer->width * 7 / 8, viewer->y + viewer->height * 7 / 8};
        CheckMovingOnScreen("popup-live", inside, 0.5);

        // A click on the main window activates it; the viewer stays above it.
        const auto main = MainWindow();
        ASSERT_TRUE(main);
        Click(kMainFrame.x, kMainFrame.y);
        const bool active =
            Until([&] { return Output("xdotool getactivewindow 2>/dev/null").find(main->id) == 0; }, 15s);
        const fs::path clicked = Grab("popup-after-click");
        EXPECT_TRUE(active) << "step popup: a click on the main window did not activate it; grab "
                            << clicked.string();
        const auto order = StackingOrder();
        const auto placeOf = [&](const std::string& id) { return std::find(order.begin(), order.end(), id); };
        EXPECT_TRUE(placeOf(viewer->id) != order.end() && placeOf(main->id) != order.end() &&
                    placeOf(viewer->id) > placeOf(main->id))
            << "step popup: the viewer went behind the main window after a click on it; grab "
            << clicked.string();
        CheckMovingOnScreen("popup-after-click", inside, 0.5);

        // Close asks first while the mosaic runs no more.
        Click(kCurrentScreen.x, kCurrentScreen.y);
        EXPECT_TRUE(WaitStill(
            "popup-mosaic-off",
            {inside.left - main->x, inside.top - main->y, inside.right - main->x, inside.bottom - main->y},
            60s))
            << "step popup: the viewer goes on after Current screen";
        CloseAndEnd(demo);
    }

    // Close ends the client and the demo then the rest of the station.
    void CloseAndEnd(Child& demo) {
        // 6. Close ends the client, and with it every program of the station, each with code 0. It
        // asks first ("Goodbye"); the person answers with Return, the box's default (Yes). Close
        // keeps the program while the current-screen mosaic runs, so a person switches it off
        // first; the disconnect has done so already, and Close is refused with a message if not.
        Click(kCloseButton.x, kCloseButton.y);
        std::optional<Window> goodbye;
        for (auto deadline = Clock::now() + 15s; Clock::now() < deadline && !goodbye;) {
            std::this_thread::sleep_for(500ms);
            for (const Window& w : WindowsOf(m_client))
                if (w.title == "Goodbye")
                    goodbye = w;
        }
        const fs::path asked = Grab("close-asks");
        EXPECT_TRUE(goodbye) << "step close: no question after Close; windows: "
                             << Describe(WindowsOf(m_client)) << "; grab " << asked.string();
        if (goodbye) {
            Focus(*goodbye);
            Xdotool("key Return");
        }
        const auto ended = demo.WaitPrefix("client: ended with code ", kEndingLine);
        EXPECT_TRUE(ended) << "step close: the client did not end after Close; windows: "
                           << Describe(WindowsOf(m_client)) << "; grab " << Grab("close-refused").string();
        if (ended) {
            EXPECT_EQ(*ended, "client: ended with code 0") << "step close";
        } else {
            // The demo ends a client that stays (and the rest) when it is interrupted.
            ::kill(demo.Pid(), SIGINT);
        }
        // The demo then names and ends what the client left running in its station, ends the
        // status monitor and stops the site.
        EXPECT_TRUE(demo.WaitPrefix("site: stopped", kEndingLine)) << demo.AllLines();
        const auto demoEnd = demo.Wait(kEndingLine);
        EXPECT_EQ(demoEnd, std::optional<int>(0)) << demo.AllLines();
        std::istringstream lines(demo.AllLines());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("demo: ends ", 0) == 0) {
                // The backup server the client starts at its own start runs on after the client by
                // design; it must still end when asked. Anything else left running is a fault.
                const bool design = line.rfind(std::string("demo: ends ") + kLeftByDesign + " (", 0) == 0;
                const bool endedOnRequest = line.size() >= kEndedOnRequest.size() &&
                                            line.compare(line.size() - kEndedOnRequest.size(),
                                                         kEndedOnRequest.size(), kEndedOnRequest) == 0;
                EXPECT_TRUE(design && endedOnRequest)
                    << "step close: the client's Close left a program running: " << line;
            } else if (line.rfind("monitor: ended with code ", 0) == 0) {
                EXPECT_EQ(line, "monitor: ended with code 0") << "step close: the status monitor";
            }
        }
        // The demo has ended what it names; the rest may take a moment to go.
        Until([&] { return StationProcesses(m_station).empty(); }, 15s);
        const auto left = StationProcesses(m_station);
        std::string names;
        for (const auto& [pid, program] : left) {
            names += program + " (pid " + std::to_string(pid) + ") ";
            ::kill(pid, SIGKILL);
        }
        EXPECT_TRUE(left.empty()) << "step close: still running after the client's Close: " << names;
    }

protected:
    // The client's main window (the one named for its site); empty when it is not shown.
    // One reading of the window list from the X server can miss the main window while another of
    // the client's windows comes or goes: the list is read again until it shows, for up to 10 s.
    std::optional<Window> MainWindow() const {
        std::optional<Window> found;
        Until(
            [&] {
                for (const Window& w : WindowsOf(m_client))
                    if (w.title.find("SITE :") != std::string::npos || w.width == 1024) {
                        found = w;
                        return true;
                    }
                return false;
            },
            10s);
        return found;
    }

    fs::path Grab(const std::string& name, QImage* image = nullptr) {
        const fs::path file = m_folder / (std::to_string(++m_grabs) + "-" + name + ".png");
        QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        grabbed.save(QString::fromStdString(file.string()));
        if (image)
            *image = grabbed;
        return file;
    }

    // Raises the client's main window above the other programs' windows, as a person does: with a
    // window manager by activating it (a click on its frame), without one by raising it.
    void BringForward() {
        const auto main = MainWindow();
        if (!main)
            return;
        // Without a window manager the raise is done once xdotool has returned; with one, the
        // window is forward once the manager has made it the active window.
        Xdotool((m_windowManager ? "windowactivate --sync " : "windowraise ") + main->id);
        if (m_windowManager)
            Until([&] { return Output("xdotool getactivewindow 2>/dev/null").find(main->id) == 0; }, 15s);
    }

    void Click(int x, int y, int button = 1) {
        const auto main = MainWindow();
        if (!main) {
            ADD_FAILURE() << "a click at " << x << "," << y
                          << " has no main window to go to; windows: " << Describe(WindowsOf(m_client));
            return;
        }
        Xdotool("mousemove " + std::to_string(main->x + x) + " " + std::to_string(main->y + y) + " click " +
                std::to_string(button));
    }

    Area OnScreen(const Area& area) const {
        const auto main = MainWindow();
        const int x = main ? main->x : 0, y = main ? main->y : 0;
        return {area.left + x, area.top + y, area.right + x, area.bottom + y};
    }

    // Two grabs a second apart differ in at least share of the area.
    void CheckMoving(const std::string& step, const Area& area, double share) {
        ASSERT_TRUE(MainWindow()) << "step " << step << ": the client's main window is not shown; windows: "
                                  << Describe(WindowsOf(m_client));
        CheckMovingOnScreen(step, OnScreen(area), share);
    }
    void CheckMovingOnScreen(const std::string& step, const Area& area, double share) {
        // The video may take a moment to come (a live start asked for just now): pairs of grabs are
        // taken until one shows it moving, for at most 30 s.
        QImage first, second;
        fs::path a, b;
        double changed = 0;
        for (auto deadline = Clock::now() + 30s; changed < share && Clock::now() < deadline;) {
            a = Grab(step + "-a", &first);
            std::this_thread::sleep_for(1s);
            b = Grab(step + "-b", &second);
            changed = ChangedShare(first, second, area);
        }
        EXPECT_GE(changed, share) << "step " << step << ": the video area changed in " << changed * 100
                                  << "% of its cells between " << a.string() << " and " << b.string();
    }

    // At 1x the recorded time in the played picture's caption advances about as fast as the
    // station's clock above it. Both are watched in the same grabs, taken one after another until
    // the clock has shown kClockTicks new values, however slowly the grabs come on a loaded
    // machine; each counts the grabs in which its seconds show a new value.
    void CheckPlaybackClock(const std::string& step, const Area& captionSeconds) {
        constexpr int kClockTicks = 6;
        QImage previous;
        const fs::path first = Grab("clock-0", &previous);
        const Area clock = OnScreen(kSearchClockSeconds);
        const Area caption = OnScreen(captionSeconds);
        int clockChanges = 0, captionChanges = 0;
        const auto start = Clock::now();
        const bool ticked = Until(
            [&] {
                const QImage now = Screen();
                if (ChangedShare(previous, now, clock) > 0)
                    ++clockChanges;
                if (CaptionChanged(previous, now, caption))
                    ++captionChanges;
                previous = now;
                return clockChanges >= kClockTicks;
            },
            120s, 200ms);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const fs::path last = Grab("clock-end");
        const std::string grabs = "; grabs " + first.string() + ", " + last.string();
        EXPECT_TRUE(ticked) << "step " << step << ": the station's clock changed " << clockChanges
                            << " times in " << seconds << " s" << grabs;
        EXPECT_GE(captionChanges, std::max(2, clockChanges / 2))
            << "step " << step << ": the played picture's recorded time changed " << captionChanges
            << " times while the clock changed " << clockChanges << " times" << grabs;
        EXPECT_LE(captionChanges, clockChanges * 3 / 2 + 1)
            << "step " << step << ": the played picture's recorded time changed " << captionChanges
            << " times while the clock changed " << clockChanges << " times (faster than 1x)" << grabs;
    }

    // The screen as it is now, not kept.
    static QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    fs::path Keep(const QImage& image, const std::string& name) {
        const fs::path file = m_folder / (std::to_string(++m_grabs) + "-" + name + ".png");
        image.save(QString::fromStdString(file.string()));
        return file;
    }

    // Waits until the area stands still in two grabs a second apart (the video stopped).
    bool WaitStill(const std::string& step, const Area& area, Clock::duration limit) {
        QImage first, second;
        const bool still = Until(
            [&] {
                first = Screen();
                std::this_thread::sleep_for(1s);
                second = Screen();
                return ChangedShare(first, second, OnScreen(area)) == 0;
            },
            limit, 0ms);
        Keep(second, step);
        return still;
    }

    // The pixels of an area near a text colour (the text is smoothed at its edges).
    static int TextPixels(const QImage& image, const Area& area, QRgb colour) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (!image.valid(x, y))
                    continue;
                const QRgb p = image.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                        std::abs(qBlue(p) - qBlue(colour)) <
                    40)
                    ++count;
            }
        return count;
    }

    // The words of a message box, as a person copies them: Ctrl+C in the box puts its caption, text
    // and buttons on the clipboard; empty when it never does.
    std::string BoxText(const Window& box) {
        return e2e::CopiedWordsAfter([&] { Focus(box); }, box.title);
    }

    // The bytes of the files of the backup sets on the station's drives.
    std::uintmax_t BackupBytes() const {
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_station / "drives", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string path = it->path().string();
            std::error_code e;
            if (path.find("/vdb/backup/") != std::string::npos && it->is_regular_file(e))
                bytes += it->file_size(e);
        }
        return bytes;
    }

    // The site's backup as a person asks for it from the stopped recording: BAK, then OK (Return) in
    // the backup dialog. The top bar's strip says at once that it runs and where it goes; a box
    // then comes with the strip in the ended colour (ended, its size and where it is; a failed
    // backup's box comes with the strip in red), and the set is on the station's drive.
    void BackupRoad() {
        // The colours of the strip's lines: running, ended, failed.
        constexpr QRgb kRunning = qRgb(255, 230, 120), kEnded = qRgb(140, 230, 140),
                       kFailed = qRgb(255, 120, 110);
        constexpr int kLine = 30; // pixels of a line's text at the least
        std::set<std::string> before = WindowIds();
        Click(kBackup.x, kBackup.y);
        const auto dialog = NewWindow(before, 30s);
        const fs::path opened = Grab("backup-dialog");
        ASSERT_TRUE(dialog) << "step backup: BAK opened no window; grab " << opened.string();
        before = WindowIds();
        Focus(*dialog);
        Xdotool("key Return");
        EXPECT_TRUE(Until([&] { return !WindowIds().count(dialog->id); }, 30s))
            << "step backup: the backup dialog stayed after OK; grab "
            << Grab("backup-dialog-stays").string();

        const Area strip = OnScreen(kBackupStrip);
        QImage said;
        const bool lines = Until(
            [&] {
                said = Screen();
                return TextPixels(said, strip, kRunning) + TextPixels(said, strip, kEnded) +
                           TextPixels(said, strip, kFailed) >=
                       kLine;
            },
            30s);
        const fs::path started = Keep(said, "backup-strip");
        EXPECT_TRUE(lines) << "step backup: the top bar says nothing of the backup; grab "
                           << started.string();
        EXPECT_LT(TextPixels(said, strip, kFailed), kLine)
            << "step backup: the top bar says the backup failed; grab " << started.string();

        // The box that ends it: the strip is green by then.
        const std::optional<Window> box = NewWindow(before, 120s);
        const fs::path ended = Grab("backup-ended");
        ASSERT_TRUE(box) << "step backup: no box says the backup ended; windows: "
                         << Describe(WindowsOf(m_client)) << "; grab " << ended.string();
        const QImage end = Screen();
        EXPECT_GE(TextPixels(end, strip, kEnded), kLine)
            << "step backup: the top bar does not show the backup ended; grab " << ended.string();
        EXPECT_GT(BackupBytes(), 0u) << "step backup: no backup set on the station's drives";
        // The box says the backup ended and where its set is (the site's backup folder).
        std::string words = BoxText(*box);
        std::transform(words.begin(), words.end(), words.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        for (const char* part : {"ended", "backup"})
            EXPECT_NE(words.find(part), std::string::npos)
                << "step backup: the box does not say \"" << part << "\"; it says: " << words << "; grab "
                << ended.string();
        Focus(*box);
        Xdotool("key Return");
        EXPECT_TRUE(Until([&] { return !WindowIds().count(box->id); }, 30s)) << "step backup: the box stays";
    }

    // A click on a pan/tilt camera's cell zooms it and puts the PTZ panel in place of the main
    // buttons; a double click leaves it, and so does the panel's Close, each bringing the mosaic and
    // the buttons back (and Close does not end the program).
    void PtzCell() {
        const Area column = OnScreen(kButtonColumn);
        const QImage buttons = Screen();
        const fs::path mosaic = Keep(buttons, "ptz-mosaic");
        const auto zoom = [&](const std::string& name) {
            Click(kFirstCell.x, kFirstCell.y);
            QImage now;
            const bool panel = Until(
                [&] {
                    now = Screen();
                    return ChangedShare(buttons, now, column) >= 0.5;
                },
                30s);
            EXPECT_TRUE(panel)
                << "step PTZ: a click on the pan/tilt camera's cell brought no PTZ panel; grabs "
                << mosaic.string() << ", " << Keep(now, name).string();
            return panel;
        };
        const auto back = [&](const std::string& how) {
            QImage now;
            const bool left = Until(
                [&] {
                    now = Screen();
                    return ChangedShare(buttons, now, column) <= 0.05;
                },
                30s);
            const fs::path grab = Keep(now, "ptz-left-" + how);
            // What stands over the column when it differs: the client's windows, and the stacking
            // order from the bottom (another program's window raised over the client shows there).
            std::string stacking;
            if (!left)
                for (const std::string& id : StackingOrder())
                    stacking += id + " ";
            EXPECT_TRUE(left) << "step PTZ: after " << how << " the main buttons are not back ("
                              << ChangedShare(buttons, now, column) * 100
                              << "% of the column differs); windows of the client: "
                              << Describe(WindowsOf(m_client)) << "; stacking: " << stacking << "; grabs "
                              << mosaic.string() << ", " << grab.string();
            CheckMoving("ptz-mosaic-after-" + how, kLiveVideo, 0.5);
        };
        if (zoom("ptz-zoomed")) {
            // On a loaded machine the two clicks can reach the window too far apart to make a double
            // click (each is then a pan/tilt press); a person double-clicks again, and so does this,
            // up to three times in all. The double click lands away from the click that zoomed the
            // cell (the zoomed cell fills the video area), so that its first click never pairs with
            // that one into a double click of their own when the panel came quickly.
            for (int attempt = 1; attempt <= 3; ++attempt) {
                const auto main = MainWindow();
                if (main)
                    Xdotool("mousemove " + std::to_string(main->x + kZoomedCell.x) + " " +
                            std::to_string(main->y + kZoomedCell.y) + " click --repeat 2 --delay 120 1");
                const bool left = Until([&] { return ChangedShare(buttons, Screen(), column) <= 0.05; }, 10s);
                if (left || attempt == 3)
                    break;
                std::fprintf(stderr,
                             "step PTZ: the double click %d left the pan/tilt cell zoomed; once more\n",
                             attempt);
            }
            back("double-click");
        }
        if (zoom("ptz-zoomed-again")) {
            Click(kPtzClose.x, kPtzClose.y);
            back("close");
            for (const Window& w : WindowsOf(m_client))
                EXPECT_NE(w.title, "Goodbye") << "step PTZ: the panel's Close asked to end the program";
        }
    }

    // Help opens the user guide in the client's own window.
    void Help() {
        Click(kHelp.x, kHelp.y);
        std::vector<std::string> guide;
        const bool shown = Until(
            [&] {
                guide = WindowsNamed("Dizude user guide");
                return !guide.empty();
            },
            60s);
        const fs::path grab = Grab("help");
        EXPECT_TRUE(shown) << "step help: no window shows the user guide; windows of the client: "
                           << Describe(WindowsOf(m_client)) << "; grab " << grab.string();
        for (const Window& w : WindowsOf(m_client)) {
            if (std::find(guide.begin(), guide.end(), w.id) == guide.end())
                continue;
            Focus(w);
            Xdotool("key Escape");
            EXPECT_TRUE(Until([&] { return WindowsNamed("Dizude user guide").empty(); }, 30s))
                << "step help: Escape leaves the guide open; grab " << Grab("help-stays").string();
        }

        // F1 in the main window opens it too; its Close button closes it.
        Click(kMainFrame.x, kMainFrame.y);
        Xdotool("key F1");
        std::optional<Window> opened;
        Until(
            [&] {
                for (const Window& w : WindowsOf(m_client))
                    if (w.title == "Dizude user guide")
                        opened = w;
                return opened.has_value();
            },
            60s);
        const fs::path f1 = Grab("help-f1");
        ASSERT_TRUE(opened) << "step help: F1 showed no guide; windows of the client: "
                            << Describe(WindowsOf(m_client)) << "; grab " << f1.string();
        Xdotool("mousemove " + std::to_string(opened->x + opened->width - kHelpCloseFromRight) + " " +
                std::to_string(opened->y + opened->height - kHelpCloseFromBottom) + " click 1");
        EXPECT_TRUE(Until([&] { return WindowsNamed("Dizude user guide").empty(); }, 30s))
            << "step help: the guide's Close button leaves it open; grab "
            << Grab("help-close-stays").string();
    }

    // A companion's window that came up over the client leaves its lower left corner in sight: a
    // click on the Server IP panel there brings the whole client forward (a window manager raises
    // the clicked window; without one the client raises itself), and its buttons show again.
    void ComeBackByClick(const QImage& uncovered) {
        const Area column = OnScreen(kButtonColumn);
        const fs::path covered = Grab("companions-up");
        Click(kServerPanel.x, kServerPanel.y);
        QImage now;
        const bool back = Until(
            [&] {
                now = Screen();
                return ChangedShare(uncovered, now, column) <= 0.05;
            },
            30s);
        const fs::path grab = Keep(now, "client-forward");
        EXPECT_TRUE(back) << "step come back: a click on " << kServerPanel.name
                          << " left the client's buttons covered; grabs " << covered.string() << ", "
                          << grab.string();
    }

    // Stopped in the search layout, the four-cell division shows a picture of each of its cameras
    // at the minute shown (the demo site recorded four), not one camera beside empty cells.
    void StoppedDivision() {
        Click(kSearchDivision4.x, kSearchDivision4.y);
        const Area picture = OnScreen(kSearchPicture);
        const int halfWidth = (picture.right - picture.left) / 2,
                  halfHeight = (picture.bottom - picture.top) / 2;
        QImage now;
        int showing = 0;
        const bool all = Until(
            [&] {
                now = Screen();
                showing = 0;
                for (int cell = 0; cell < 4; ++cell) {
                    const int left = picture.left + (cell % 2) * halfWidth,
                              top = picture.top + (cell / 2) * halfHeight;
                    showing += ColourfulShare(now, {left, top, left + halfWidth, top + halfHeight}) >= 0.3;
                }
                return showing == 4;
            },
            60s);
        const fs::path grab = Keep(now, "search-division-4");
        EXPECT_TRUE(all) << "step stopped division: " << showing
                         << " of the four cells show a camera's picture; grab " << grab.string();
    }

    // The share of an area's pixels with a strong colour: the demo's pictures are colour bars, the
    // empty cell's logo and the window's face are grey and dark.
    static double ColourfulShare(const QImage& image, const Area& area) {
        int colourful = 0, all = 0;
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; x += 2) {
                if (!image.valid(x, y))
                    continue;
                const QRgb p = image.pixel(x, y);
                const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
                const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
                colourful += high - low > 60;
                ++all;
            }
        return all ? static_cast<double>(colourful) / all : 0;
    }

    // The backup of a period the site recorded nothing in: hour 11 of the demo's day, then BAK and
    // OK. The site refuses it; the client says why in a box and in red in the top bar's strip.
    void EmptyBackup() {
        constexpr QRgb kFailed = qRgb(255, 120, 110);
        constexpr int kLine = 30;
        Click(kSearchHour11.x, kSearchHour11.y);
        std::set<std::string> before = WindowIds();
        Click(kBackup.x, kBackup.y);
        const auto dialog = NewWindow(before, 30s);
        const fs::path opened = Grab("empty-backup-dialog");
        ASSERT_TRUE(dialog) << "step empty backup: BAK opened no window; grab " << opened.string();
        before = WindowIds();
        Focus(*dialog);
        Xdotool("key Return");
        const auto why = NewWindow(before, 60s);
        const fs::path said = Grab("empty-backup-why");
        ASSERT_TRUE(why) << "step empty backup: nothing said why the backup of hour 11 failed; windows: "
                         << Describe(WindowsOf(m_client)) << "; grab " << said.string();
        EXPECT_FALSE(WindowIds().count(dialog->id))
            << "step empty backup: the backup dialog stayed after OK; grab " << said.string();
        // The box says the backup cannot be made and why: nothing was recorded in the hour asked.
        const std::string words = BoxText(*why);
        std::fprintf(stderr, "empty backup: the box \"%s\" says: %s\n", why->title.c_str(), words.c_str());
        for (const char* part : {"You cannot back up.", "Nothing was recorded on ", " between ", " 11:00"})
            EXPECT_NE(words.find(part), std::string::npos)
                << "step empty backup: the box does not say \"" << part << "\"; it says: " << words
                << "; grab " << said.string();
        EXPECT_TRUE(
            Until([&] { return TextPixels(Screen(), OnScreen(kBackupStrip), kFailed) >= kLine; }, 30s))
            << "step empty backup: the top bar does not say the backup failed; grab "
            << Grab("empty-backup-strip").string();
        Focus(*why);
        Xdotool("key Return");
        EXPECT_TRUE(Until([&] { return !WindowIds().count(why->id); }, 30s))
            << "step empty backup: the box stays; grab " << Grab("empty-backup-box-stays").string();
    }

    // Folded to its strip, the search panel leaves the main window's search camera row whole: a
    // click on a camera's button there reaches the button (its face changes, and back with a second
    // click), and the strip's unfold button brings the whole panel back.
    void FoldedPanel() {
        const QImage open = Screen();
        Click(kPanelFold.x, kPanelFold.y);
        const bool folded =
            Until([&] { return ChangedShare(open, Screen(), OnScreen(kPanelTools)) > 0.3; }, 30s);
        const fs::path strip = Grab("panel-folded");
        ASSERT_TRUE(folded) << "step folded panel: the panel's fold button left it whole; grab "
                            << strip.string();
        const QImage before = Screen();
        Click(kSearchCamera1.x, kSearchCamera1.y);
        const bool reached =
            Until([&] { return ChangedShare(before, Screen(), OnScreen(kSearchCamera1Button)) > 0; }, 30s);
        const fs::path chosen = Grab("panel-folded-camera");
        EXPECT_TRUE(reached) << "step folded panel: a click on search camera 1 above the strip did not reach "
                                "its button; grabs "
                             << strip.string() << " and " << chosen.string();
        if (reached) {
            const QImage latched = Screen();
            Click(kSearchCamera1.x, kSearchCamera1.y);
            Until([&] { return ChangedShare(latched, Screen(), OnScreen(kSearchCamera1Button)) > 0; }, 30s);
        }
        const QImage folding = Screen();
        Click(kPanelUnfold.x, kPanelUnfold.y);
        EXPECT_TRUE(Until([&] { return ChangedShare(folding, Screen(), OnScreen(kPanelTools)) > 0.3; }, 30s))
            << "step folded panel: the strip's unfold button did not bring the panel back; grab "
            << Grab("panel-unfolded").string();
    }

    // Search opens the search layout (its panel over the main buttons), and its CLOSE brings the
    // live layout and its moving mosaic back. Answers whether the layout was left.
    bool SearchAndClose() {
        const Area column = OnScreen(kButtonColumn);
        const QImage live = Screen();
        Click(kSearch.x, kSearch.y);
        QImage now;
        const bool opened = Until(
            [&] {
                now = Screen();
                return ChangedShare(live, now, column) >= 0.5;
            },
            60s);
        const fs::path search = Keep(now, "search-layout");
        EXPECT_TRUE(opened) << "step search and close: Search did not open the search layout; grab "
                            << search.string();
        if (!opened)
            return false;
        Click(kSearchClose.x, kSearchClose.y);
        const bool left = Until(
            [&] {
                now = Screen();
                return ChangedShare(live, now, column) <= 0.05;
            },
            30s);
        const fs::path after = Keep(now, "search-closed");
        EXPECT_TRUE(left) << "step search and close: the search layout stays after a click on CLOSE; grabs "
                          << search.string() << ", " << after.string();
        if (left)
            CheckMoving("live-after-search", kLiveVideo, 0.5);
        return left;
    }

    // With no site, Search asks where to play from: "Backup data" comes first with the backup made
    // before, and OK plays it from its start, at its recorded pace. The layout's CLOSE leaves it.
    void PlayBackup() {
        std::set<std::string> before = WindowIds();
        Click(kSearch.x, kSearch.y);
        const auto source = NewWindow(before, 30s);
        const fs::path asked = Grab("backup-source");
        ASSERT_TRUE(source) << "step backup playback: Search without a site asked for no source; grab "
                            << asked.string();
        Focus(*source);
        Xdotool("key Return");
        EXPECT_TRUE(Until([&] { return !WindowIds().count(source->id); }, 30s))
            << "step backup playback: the source dialog stays after OK; grab "
            << Grab("backup-source-stays").string();
        CheckMoving("backup-plays", kSearchPicture, 0.2);
        CheckPlaybackClock("backup playback", kPlaybackCaptionSeconds);
        Click(kSearchClose.x, kSearchClose.y);
        EXPECT_TRUE(WaitStill("backup-closed", kSearchPicture, 60s))
            << "step backup playback: the played picture goes on after CLOSE";
    }

    // Whether the red caption text in an area differs between two grabs: its pixels are told from
    // the picture beneath by their colour (the caption is outlined in black).
    static bool CaptionChanged(const QImage& a, const QImage& b, const Area& area) {
        const auto red = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; };
        int differing = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (a.valid(x, y) && b.valid(x, y) && red(a.pixel(x, y)) != red(b.pixel(x, y)))
                    ++differing;
        return differing >= 3;
    }

    // The Disconnect button closes the site; the main window then shows no site.
    // The first window of the client, other than its main window and those in before, to come
    // within the time given; only one titled so, when a title is given.
    std::optional<Window> NewWindow(const std::set<std::string>& before, Clock::duration limit,
                                    const std::string& title = {}) {
        for (auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
            std::this_thread::sleep_for(500ms);
            const auto main = MainWindow();
            // A tip that comes up under the pointer meanwhile is not what the click opened.
            for (const Window& w : WindowsOf(m_client))
                if (!before.count(w.id) && (!main || w.id != main->id) && !w.overrideRedirect &&
                    (title.empty() || w.title == title))
                    return w;
        }
        return std::nullopt;
    }
    // A message box of the client: it carries the product title.
    std::optional<Window> NewBox(const std::set<std::string>& before, Clock::duration limit) {
        return NewWindow(before, limit, kProductTitle);
    }
    std::set<std::string> WindowIds() {
        std::set<std::string> ids;
        for (const Window& w : WindowsOf(m_client))
            ids.insert(w.id);
        return ids;
    }

    // A camera button and Disconnect while the current-screen mosaic runs keep the site and say
    // why; with the mosaic switched off Disconnect asks, and Yes (Return, the box's default) closes the site.
    void Disconnect() {
        // A camera button while the mosaic runs changes nothing: the client says why.
        std::set<std::string> before = WindowIds();
        Click(kLiveCamera1.x, kLiveCamera1.y);
        const auto camera = NewBox(before, 30s);
        const fs::path cameraSaid = Grab("camera-in-mosaic");
        EXPECT_TRUE(camera) << "step disconnect: with the mosaic on, " << kLiveCamera1.name
                            << " said nothing; grab " << cameraSaid.string();
        if (camera) {
            // It says why the cameras stay as they are and what to do.
            const std::string words = BoxText(*camera);
            EXPECT_NE(words.find("Switch the current screen off before changing the cameras shown."),
                      std::string::npos)
                << "step disconnect: the box " << Describe({*camera}) << " after " << kLiveCamera1.name
                << " says: " << words << "; grab " << cameraSaid.string();
            Focus(*camera);
            Xdotool("key Return");
            EXPECT_TRUE(Until([&] { return !WindowIds().count(camera->id); }, 30s))
                << "step disconnect: the box stays; windows: " << Describe(WindowsOf(m_client)) << "; grab "
                << Grab("camera-box-stays").string();
        }

        before = WindowIds();
        Click(kDisconnect.x, kDisconnect.y);
        const auto why = NewBox(before, 30s);
        const fs::path said = Grab("disconnect-in-mosaic");
        EXPECT_TRUE(why) << "step disconnect: with the mosaic on, nothing said why the site stays; grab "
                         << said.string();
        if (why) {
            const std::string words = BoxText(*why);
            EXPECT_NE(words.find("Switch the current screen off before disconnecting the site."),
                      std::string::npos)
                << "step disconnect: the box after Disconnect says: " << words << "; grab " << said.string();
            Focus(*why);
            Xdotool("key Return");
        }
        auto main = MainWindow();
        EXPECT_TRUE(main && main->title.find("SITE :") != std::string::npos)
            << "step disconnect: the site went while the mosaic ran; grab " << said.string();

        // The mosaic off: the video area stands still.
        Click(kCurrentScreen.x, kCurrentScreen.y);
        bool still = false;
        for (auto deadline = Clock::now() + 60s; Clock::now() < deadline && !still;) {
            QImage first, second;
            Grab("mosaic-off-a", &first);
            std::this_thread::sleep_for(1s);
            Grab("mosaic-off-b", &second);
            still = ChangedShare(first, second, OnScreen(kLiveVideo)) == 0;
        }
        EXPECT_TRUE(still) << "step disconnect: the mosaic did not stop after Current screen";

        before = WindowIds();
        Click(kDisconnect.x, kDisconnect.y);
        const auto asked = NewBox(before, 30s);
        const fs::path question = Grab("disconnect-asks");
        EXPECT_TRUE(asked) << "step disconnect: no question; grab " << question.string();
        if (asked) {
            Focus(*asked);
            Xdotool("key Return");
        }
        bool closed = false;
        for (auto deadline = Clock::now() + 30s; Clock::now() < deadline && !closed;) {
            std::this_thread::sleep_for(500ms);
            main = MainWindow();
            closed = main && main->title.find("SITE :") == std::string::npos;
        }
        EXPECT_TRUE(closed) << "step disconnect: the main window still names the site; windows: "
                            << Describe(WindowsOf(m_client)) << "; grab " << Grab("disconnected").string();
    }

    // Full Screen fills the screen's video with the cells (the control row is covered by moving
    // video); a right-click in the video leaves it and the control row is back as before.
    void CheckFullScreen() {
        QImage before, on1, after;
        const fs::path b = Grab("fullscreen-before", &before);
        const Area controls = OnScreen(kLiveControls);
        Click(kFullScreen.x, kFullScreen.y);
        // Full screen has come once the control row is covered.
        Until(
            [&] {
                on1 = Screen();
                return ChangedShare(before, on1, controls) >= 0.5;
            },
            30s);
        const fs::path f1 = Keep(on1, "fullscreen-on");
        EXPECT_GE(ChangedShare(before, on1, controls), 0.5)
            << "step full screen on: the control row stayed as it was: " << b.string() << ", " << f1.string();
        // Moving video where the control row was, however slowly it comes on a loaded machine.
        CheckMovingOnScreen("fullscreen-on", controls, 0.3);
        // Right-click in the middle of the screen's video.
        const auto main = MainWindow();
        if (main)
            Xdotool("mousemove " + std::to_string(main->x + 450) + " " + std::to_string(main->y + 360) +
                    " click 3");
        Until(
            [&] {
                after = Screen();
                return ChangedShare(before, after, controls) <= 0.1;
            },
            30s);
        const fs::path a = Keep(after, "fullscreen-off");
        EXPECT_LE(ChangedShare(before, after, controls), 0.1)
            << "step full screen off: after a right-click the control row is not back: " << b.string() << ", "
            << a.string();
    }

    // A tool's button opens one window of the client and Escape closes it again, with no other
    // window (an error message) on the way; look, when given, sees the window while it is open.
    void CheckTool(const std::string& layout, const Tool& tool,
                   const std::function<void(const Window&)>& look = {}) {
        std::set<std::string> before;
        for (const Window& w : WindowsOf(m_client))
            before.insert(w.id);
        Click(tool.x, tool.y);
        // The tool's window has come once the client's new windows have stayed the same for 3 s
        // with none of them a "please wait" box.
        const auto newWindows = [&] {
            std::vector<Window> found;
            for (const Window& w : WindowsOf(m_client))
                if (!before.count(w.id))
                    found.push_back(w);
            return found;
        };
        std::vector<Window> opened = newWindows();
        std::string seen = Describe(opened);
        auto steadySince = Clock::now();
        // A "please wait" box may stand for a while (the setup sheet reads the site's files first).
        for (auto deadline = Clock::now() + 20s, waitLimit = Clock::now() + 90s;
             Clock::now() < deadline && Clock::now() < waitLimit;) {
            std::this_thread::sleep_for(500ms);
            opened = newWindows();
            const std::string now = Describe(opened);
            if (now != seen) {
                // A window came or went: the tool is still on its way, however late it started.
                seen = now;
                steadySince = Clock::now();
                deadline = std::max(deadline, Clock::now() + 5s);
                continue;
            }
            const bool waiting = std::any_of(opened.begin(), opened.end(), [](const Window& w) {
                return w.title.find("please wait") != std::string::npos;
            });
            if (waiting)
                deadline = Clock::now() + 3s;
            if (!opened.empty() && !waiting && Clock::now() - steadySince >= 3s)
                break;
        }
        const fs::path shown = Grab(layout + "-tool-" + std::to_string(m_grabs + 1));
        for (const Window& w : opened)
            EXPECT_FALSE(IsMessageBox(w, tool))
                << "tool " << tool.name << " (" << layout << " layout): a message came up: " << Describe({w})
                << "; grab " << shown.string();
        EXPECT_EQ(opened.size(), 1u) << "tool " << tool.name << " (" << layout
                                     << " layout): new windows: " << Describe(opened) << "; grab "
                                     << shown.string();
        std::fprintf(stderr, "tool %s: %s\n", tool.name, Describe(opened).c_str());
        // What the window shows is looked at before it is closed.
        if (look && opened.size() == 1)
            look(opened.front());
        // Escape, typed into the window as a person does (focus, then the key), or a click on its
        // button closes each window it opened, the last first.
        for (auto w = opened.rbegin(); w != opened.rend(); ++w) {
            if (tool.closeX != 0 && w->width > tool.closeX && w->height > tool.closeY) {
                Xdotool("mousemove " + std::to_string(w->x + tool.closeX) + " " +
                        std::to_string(w->y + tool.closeY) + " click 1");
            } else {
                Focus(*w);
                Xdotool("key Escape");
            }
            // The next is closed once this one has gone (a person sees it go).
            Until([&] { return !WindowIds().count(w->id); }, 15s);
        }
        // A window may still hand its result to the site before it goes (the bookmarks' Ok).
        std::vector<Window> still = newWindows();
        for (auto deadline = Clock::now() + 15s; !still.empty() && Clock::now() < deadline;) {
            std::this_thread::sleep_for(500ms);
            still = newWindows();
        }
        const fs::path closed = Grab(layout + "-tool-closed");
        for (const Window& w : still)
            EXPECT_FALSE(IsMessageBox(w, tool))
                << "tool " << tool.name << ": a message came up on closing: " << Describe({w}) << "; grab "
                << closed.string();
        EXPECT_TRUE(still.empty()) << "tool " << tool.name
                                   << ": still open after its close: " << Describe(still) << "; grab "
                                   << closed.string();
        // So that the next steps are not held up by it: Return presses its default button.
        for (const Window& w : still) {
            Focus(w);
            Xdotool("key Return");
            Until([&] { return !WindowIds().count(w.id); }, 15s);
        }
    }

    // The client's message boxes carry the product title as their title and are small; its
    // tools' windows are named for what they show.
    static bool IsMessageBox(const Window& w, const Tool& tool) {
        const bool toolWindow = w.width == tool.boxLikeWidth && w.height == tool.boxLikeHeight;
        return w.title == kProductTitle && w.width < 600 && w.height < 400 && !toolWindow;
    }

    // Gives a window the keyboard as a person does: a click on its top left margin, clear of its
    // controls.
    static void Focus(const Window& w) {
        Xdotool("mousemove " + std::to_string(w.x + 6) + " " + std::to_string(w.y + 6) + " click 1");
        Xdotool("windowfocus --sync " + w.id);
    }

    void CheckCompanion(const Companion& companion) {
        Click(companion.x, companion.y);
        bool running = false;
        for (auto deadline = Clock::now() + 15s; Clock::now() < deadline && !running;) {
            std::this_thread::sleep_for(500ms);
            running = StationRuns(m_station, companion.program);
        }
        const fs::path grab = Grab(std::string("companion-") + companion.program);
        EXPECT_TRUE(running) << "companion " << companion.name << ": " << companion.program
                             << " does not run in the station after its button; windows of the client: "
                             << Describe(WindowsOf(m_client)) << "; grab " << grab.string();
    }

    // The demo's limited user (LimitedUserRoad.h): his name and password from the demo's line, and
    // his road in the client once the operator's has left the site disconnected.
    void ReadLimitedUser(Child& demo);
    void LimitedUser(Child& demo, const QImage& everyPage);
    void ClickIn(const Window& w, const DialogSpot& spot, int width, int height);
    std::optional<Window> OpenAddressBook();
    void PickSite(const Window& book);
    bool MessageBoxShown();
    QImage SheetTabs(const std::string& step);
    QImage TabRow(const Window& sheet, const std::string& step);

    std::string m_variant;
    fs::path m_folder;
    fs::path m_station;
    pid_t m_client = -1;
    int m_grabs = 0;
    bool m_windowManager = false;
    std::string m_user;
    std::string m_password;
};

#include "LimitedUserRoad.h"

TEST(RealDisplay, MainRoad_bare) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    MainRoad road("bare");
    road.Run(false);
}

TEST(RealDisplay, MainRoad_openbox) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    MainRoad road("openbox");
    road.Run(true);
}

TEST(RealDisplay, PopupViewer_popup) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    MainRoad road("popup");
    road.RunPopup();
}

} // namespace

int main(int argc, char** argv) {
    return e2e::RunTests(argc, argv);
}
