// Forked children for the tests that need a second process (the settings store's lock file, the
// named mutex, a write cut short by a file-size limit). A child runs a body and ends with its
// result as the exit code, without running the test program's exit handlers; the parent waits
// with a time limit.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// How a child ended: its exit code, or the signal that ended it, or neither when it had to be
// killed after the time limit.
struct ChildEnd {
    bool exited = false;
    int code = -1;
    int signal = 0;
    bool timedOut = false;
};

inline pid_t StartChild(const std::function<int()>& body) {
    std::fflush(nullptr); // no buffered output may be written twice
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 98;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    return pid;
}

inline ChildEnd WaitChild(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
    ChildEnd end;
    if (pid <= 0)
        return end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return end;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            end.timedOut = true;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// Runs body in a child and answers its exit code (-1 when it did not exit normally).
inline int RunInChild(const std::function<int()>& body) {
    const ChildEnd end = WaitChild(StartChild(body));
    return end.exited ? end.code : -1;
}

} // namespace testing_support
