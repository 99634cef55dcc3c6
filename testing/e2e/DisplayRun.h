// What the real-display tests share: a command's output, the wait for what a step causes, a program
// they start and its end, its windows found by title, a box's words copied as a person copies
// them, screen grabs, and the test program's start on the X server of the run.
#pragma once

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "platform/base/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>

namespace e2e {

using Clock = std::chrono::steady_clock;

// Runs a command and answers its output (empty when it failed).
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

// Looks until done answers true or the limit has passed; answers whether it did. Every wait of a
// run goes through here: it waits for what it checks, however slow the machine is, up to a limit
// far above a run that works.
inline bool Until(const std::function<bool()>& done, Clock::duration limit,
                  Clock::duration every = std::chrono::milliseconds(250)) {
    for (const auto deadline = Clock::now() + limit;;) {
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
}

// A child's exit code once it has ended within the time (-1 for a signal); code keeps it, so the
// child is reaped once.
inline std::optional<int> Reaped(pid_t pid, std::optional<int>& code, Clock::duration limit) {
    Until(
        [&] {
            int status = 0;
            if (!code && ::waitpid(pid, &status, WNOHANG) == pid)
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code.has_value();
        },
        limit);
    return code;
}

// A built program a test starts as the demo starts one (in its own folder, no arguments): its exit
// code once it has ended, and killed when the test leaves it running.
class StartedProgram {
public:
    StartedProgram() = default;
    ~StartedProgram() { Kill(); }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // false when it cannot be started.
    bool Start(const std::filesystem::path& program) {
        m_pid = plat::LaunchProcess(program.string(), {}, program.parent_path().string());
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }
    // The exit code once it has ended within the time (-1 for a signal).
    std::optional<int> Ended(Clock::duration limit) { return Reaped(m_pid, m_code, limit); }
    // Ends it at once when it still runs (for an owner that must see it gone before its own end).
    void Kill() {
        if (m_pid > 0 && !m_code) {
            ::kill(m_pid, SIGKILL);
            Ended(std::chrono::seconds(10));
        }
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_code;
};

// The visible windows of the process with exactly that title. xdotool takes a window meeting any one
// of its conditions unless told to require them all, which would give every window of the process.
inline std::set<std::string> WindowsTitled(pid_t pid, const std::string& title) {
    std::set<std::string> ids;
    std::istringstream found(Output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                    " --name '^" + title + "$' 2>/dev/null"));
    for (std::string id; std::getline(found, id);)
        if (!id.empty())
            ids.insert(id);
    return ids;
}

// The window's upper left corner on the screen.
inline std::pair<int, int> Corner(const std::string& id) {
    int x = 0, y = 0;
    std::istringstream info(Output("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("X=", 0) == 0)
            x = std::atoi(line.c_str() + 2);
        else if (line.rfind("Y=", 0) == 0)
            y = std::atoi(line.c_str() + 2);
    }
    return {x, y};
}

// Gives the window the keyboard as a person does: a click on its top left margin, clear of its
// buttons.
inline void Focus(const std::string& id) {
    const auto [x, y] = Corner(id);
    Output("xdotool mousemove " + std::to_string(x + 6) + " " + std::to_string(y + 6) +
           " click 1 2>/dev/null");
    Output("xdotool windowfocus --sync " + id + " 2>/dev/null");
}

// The box's words as a person copies them (Ctrl+C: caption, text and buttons between rules), the
// box given the keys by focus; empty when the clipboard never holds a box captioned so. The
// clipboard is emptied first: every box of a program carries the same caption, so a box copied
// before would pass for this one.
inline std::string CopiedWordsAfter(const std::function<void()>& focus, const std::string& caption) {
    QGuiApplication::clipboard()->clear();
    focus();
    Output("xdotool key ctrl+c 2>/dev/null");
    std::string text;
    const bool copied = Until(
        [&] {
            QCoreApplication::processEvents();
            text = QGuiApplication::clipboard()->text().toStdString();
            return text.find("---\n" + caption + "\n---") != std::string::npos;
        },
        std::chrono::seconds(15));
    return copied ? text : std::string();
}

inline std::string CopiedWords(const std::string& id, const std::string& caption) {
    return CopiedWordsAfter([&] { Focus(id); }, caption);
}

// A grab of the whole screen, saved in the folder under the name.
inline std::filesystem::path Grab(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file.string()));
    return file;
}

// Runs the tests. Grabs and the clipboard go through Qt on the X server of the run; without one the
// tests say so and fail.
inline int RunTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<QGuiApplication> app;
    if (std::getenv("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        app.emplace(argc, argv);
    }
    return RUN_ALL_TESTS();
}

} // namespace e2e
