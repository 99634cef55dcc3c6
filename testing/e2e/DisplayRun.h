// What the real-display tests share: a command's output, the wait for what a step causes, and the
// test program's start on the X server of the run.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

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
