// The base of window tests: one Qt application for the process (offscreen), the manual clock on
// from a fixed moment, and a scripted prompter installed; at the end every scripted answer must
// have been used and windows left behind are cleaned up. A wait that blocks the UI thread without
// keeping its loop turning fails the running test.
#pragma once

#include "testing/ui/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace testing_ui {

// Creates the Qt application of the test program once (QT_QPA_PLATFORM offscreen by default).
void EnsureApplication();
// Delivers queued messages and other pending Qt work (no waiting).
void ProcessEvents();
// Moves the manual clock on by ms, firing the window timers that fall due on the way.
void AdvanceTime(uint32_t ms);

// Makes every report of a blocking wait on the UI thread a failure of the running test (the
// application's creation and each window test install it). A test that provokes such a wait on
// purpose installs its own recorder and puts back the hook it replaced.
void FailBlockingWaits();

// Runs fn on a worker thread while the UI thread keeps its loop turning, and returns when fn has
// returned. The loop turns in real time: the manual clock stands still. This is how a window test
// does its blocking part (a client's socket calls, a wait for a worker's report) off the UI thread,
// as the program's own code must. Off the UI thread fn simply runs.
void RunOffUiThread(const std::function<void()>& fn);

// The same for a call with a result, which it answers.
template <class Fn> auto OffUiThread(Fn&& fn) -> std::invoke_result_t<Fn&> {
    using Result = std::invoke_result_t<Fn&>;
    if constexpr (std::is_void_v<Result>) {
        RunOffUiThread(fn);
    } else {
        std::optional<Result> result;
        RunOffUiThread([&] { result.emplace(fn()); });
        return std::move(*result);
    }
}

class UiTest : public ::testing::Test {
protected:
    // The application exists before the members of a derived fixture are made.
    UiTest() { EnsureApplication(); }
    void SetUp() override;
    void TearDown() override;
    ScriptedPrompter prompter;

    static constexpr uint32_t kStartTick = 100000;
};

} // namespace testing_ui
