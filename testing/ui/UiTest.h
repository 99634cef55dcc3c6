// The base of window tests: one Qt application for the process (offscreen), the manual clock on
// from a fixed moment, and a scripted prompter installed; at the end every scripted answer must
// have been used and windows left behind are cleaned up.
#pragma once

#include "testing/ui/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testing_ui {

// Creates the Qt application of the test program once (QT_QPA_PLATFORM offscreen by default).
void EnsureApplication();
// Delivers queued messages and other pending Qt work (no waiting).
void ProcessEvents();
// Moves the manual clock on by ms, firing the window timers that fall due on the way.
void AdvanceTime(uint32_t ms);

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
