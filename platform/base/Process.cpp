#include "platform/base/Process.h"

#include "platform/base/Event.h"
#include "platform/base/FileLookup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {
namespace {

constexpr size_t kProcFileLimit = 64 * 1024;              // cmdline, comm and stat are far smaller
constexpr size_t kKernelNameLength = 15;                  // comm holds at most this many characters
constexpr size_t kReapedLimit = 256;                      // exit codes kept for children not yet asked
constexpr std::string_view kDeletedSuffix = " (deleted)"; // readlink of an exe replaced on disk
constexpr std::string_view kWindowsExeSuffix = ".exe";

// Reads a small file of /proc; empty when it is gone or unreadable. The descriptor is opened
// close-on-exec, as every descriptor of ours is, so a program launched meanwhile does not get it.
std::string ReadProcFile(const std::string& path) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    while (text.size() < kProcFileLimit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

std::string ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        if (target.size() >= 64 * 1024)
            return {};
        target.resize(target.size() * 2);
    }
}

std::string BaseName(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool AllDigits(const char* text) {
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// The name of a process whose exe link we may not read: argv[0]'s base name when it agrees with
// the kernel's short name (a program may rewrite its argv[0], as sshd does), else the short name.
std::string NameWithoutExe(const std::string& procDir) {
    std::string comm = ReadProcFile(procDir + "/comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    std::string cmdline = ReadProcFile(procDir + "/cmdline");
    std::string argv0 = BaseName(std::string_view(cmdline.c_str())); // up to the first NUL
    if (!argv0.empty() && (comm.empty() || argv0.compare(0, kKernelNameLength, comm) == 0))
        return argv0;
    return comm;
}

// Exit codes of children that IsProcessAlive reaped before anyone asked WaitProcess. The lock is
// also held around every waitpid of ours, so a reaped child's code is always found in one place
// or the other.
std::mutex g_reapLock;
std::deque<std::pair<int, int>> g_reaped;

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Caller holds g_reapLock.
std::optional<int> TakeReaped(int pid) {
    auto it = std::find_if(g_reaped.begin(), g_reaped.end(), [pid](const auto& e) { return e.first == pid; });
    if (it == g_reaped.end())
        return std::nullopt;
    int code = it->second;
    g_reaped.erase(it);
    return code;
}

// Caller holds g_reapLock.
void KeepReaped(int pid, int code) {
    if (g_reaped.size() >= kReapedLimit)
        g_reaped.pop_front();
    g_reaped.emplace_back(pid, code);
}

// Answers the child's exit status when it has ended and is reaped now; empty while it runs.
// notChild is set when pid is no child of ours (or was reaped already).
std::optional<int> ReapNow(int pid, bool& notChild) {
    notChild = false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid)
        return ExitCodeOf(status);
    if (r < 0)
        notChild = true;
    return std::nullopt;
}

bool IsZombie(int pid) {
    std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    // "pid (comm) S ...": the name may hold blanks and parentheses, so look after the last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

} // namespace

std::vector<ProcessInfo> ListProcesses() {
    std::vector<ProcessInfo> list;
    DIR* proc = ::opendir("/proc"); // glibc opens directories close-on-exec
    if (!proc)
        return list;
    while (dirent* entry = ::readdir(proc)) {
        if (!AllDigits(entry->d_name))
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        ProcessInfo info;
        info.pid = std::atoi(entry->d_name);
        std::string exe = ReadLink(dir + "/exe");
        if (exe.size() > kDeletedSuffix.size() && exe.ends_with(kDeletedSuffix))
            exe.resize(exe.size() - kDeletedSuffix.size());
        if (!exe.empty() && exe.front() == '/') {
            info.path = exe;
            info.fileName = BaseName(exe);
        } else {
            info.fileName = NameWithoutExe(dir);
        }
        if (info.fileName.empty())
            continue; // ended while we looked
        list.push_back(std::move(info));
    }
    ::closedir(proc);
    return list;
}

int CountProcessesNamed(std::string_view fileName) {
    std::string_view bare = fileName;
    if (bare.size() > kWindowsExeSuffix.size() &&
        EqualsNoCase(bare.substr(bare.size() - kWindowsExeSuffix.size()), kWindowsExeSuffix))
        bare.remove_suffix(kWindowsExeSuffix.size());
    int count = 0;
    for (const ProcessInfo& info : ListProcesses()) {
        if (EqualsNoCase(info.fileName, fileName) || EqualsNoCase(info.fileName, bare))
            ++count;
    }
    return count;
}

int LaunchProcess(const std::string& path, const std::vector<std::string>& args,
                  const std::optional<std::filesystem::path>& workingFolder, int stdioFd,
                  const std::vector<std::string>& addedEnvironment) {
    if (path.empty())
        return -1;
    const bool hasSlash = path.find('/') != std::string::npos;
    // The child changes folder before it loads the program: a relative path means ours.
    std::string program = path;
    if (hasSlash && workingFolder && path.front() != '/') {
        std::error_code ec;
        auto absolute = std::filesystem::absolute(path, ec);
        if (ec)
            return -1;
        program = absolute.string();
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Our environment, each added entry replacing one of the same name.
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& added : addedEnvironment)
            replaced = replaced || std::string_view(added).substr(0, added.find('=')) == name;
        if (!replaced)
            envp.push_back(*entry);
    }
    for (const std::string& added : addedEnvironment)
        if (added.find('=') != std::string::npos && added.front() != '=')
            envp.push_back(const_cast<char*>(added.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }

    bool ready = true;
    if (workingFolder)
        ready = ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder->c_str()) == 0;
    if (ready && stdioFd >= 0)
        ready = ::posix_spawn_file_actions_adddup2(&actions, stdioFd, STDIN_FILENO) == 0 &&
                ::posix_spawn_file_actions_adddup2(&actions, stdioFd, STDOUT_FILENO) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Our own descriptors are close-on-exec already; this also keeps out any that a library
    // opened without the flag (a listening socket must never outlive us in a child).
    if (ready)
        ready = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
#endif
    // The child starts clean: nothing blocked, nothing ignored (we ignore SIGPIPE for sockets).
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    sigdelset(&allSignals, SIGKILL);
    sigdelset(&allSignals, SIGSTOP);
    if (ready) {
        ready = ::posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
                ::posix_spawnattr_setsigdefault(&attributes, &allSignals) == 0 &&
                ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    pid_t pid = -1;
    int rc = -1;
    if (ready) {
        // An argument vector straight to exec: no shell ever sees these texts.
        rc = hasSlash
                 ? ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
                 : ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    }
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;

    std::lock_guard guard(g_reapLock);
    TakeReaped(pid); // a code kept for an earlier child with this pid is stale now
    return pid;
}

void ReapWhenEnded(int pid) {
    if (pid <= 0)
        return;
    std::thread([pid] {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        // Kept as IsProcessAlive keeps a code, for a caller that asks after all.
        if (r == pid) {
            std::lock_guard guard(g_reapLock);
            KeepReaped(pid, ExitCodeOf(status));
        }
    }).detach();
}

bool IsProcessAlive(int pid) {
    // 0 and negative numbers name process groups to kill(): never ask about those.
    if (pid <= 0)
        return false;
    {
        std::lock_guard guard(g_reapLock);
        bool notChild = false;
        if (auto code = ReapNow(pid, notChild)) {
            KeepReaped(pid, *code);
            return false;
        }
        if (!notChild)
            return true; // our child, still running
    }
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    return !IsZombie(pid);
}

std::optional<int> WaitProcess(int pid, uint32_t ms) {
    if (pid <= 0)
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    const bool forever = ms == kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    auto pause = std::chrono::milliseconds(1);
    constexpr auto kLongestPause = std::chrono::milliseconds(20);
    for (;;) {
        {
            std::lock_guard guard(g_reapLock);
            if (auto code = TakeReaped(pid))
                return code;
            bool notChild = false;
            if (auto code = ReapNow(pid, notChild))
                return code;
            if (notChild)
                return std::nullopt;
        }
        auto now = Clock::now();
        if (!forever && now >= deadline)
            return std::nullopt;
        // A child's end has no event to wait on here; short, growing pauses keep the answer
        // prompt without spinning.
        auto step = forever ? pause : std::min<Clock::duration>(pause, deadline - now);
        std::this_thread::sleep_for(step);
        pause = std::min(pause * 2, kLongestPause);
    }
}

} // namespace plat
