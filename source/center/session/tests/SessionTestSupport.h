// Test support of the session tests: a main window that records what the session tells it, and a
// fixture with a fresh station root, a fake site listening on 127.0.0.1 and the session's waits
// bounded so that no test waits long.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace session_test {

// Long enough never to run out when the answer comes; short enough that a hang shows as a failure.
inline constexpr uint32_t kAnswerWaitMs = 5000;
// The wait of a test that expects no answer.
inline constexpr uint32_t kShortWaitMs = 200;

struct PostedMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class RecordingMainWindow : public CSessionMainWindowDouble {
public:
    void PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        Record([&] { posted.push_back({message, wParam, lParam}); });
    }
    void OnSiteFileNotice(const uint8_t* body, int32_t length) override {
        Record([&] { fileNotices.emplace_back(body, body + length); });
    }
    int QueueStreamResume(int32_t value) override {
        int before = 0;
        Record([&] {
            before = int(queued.size());
            queued.push_back(value);
        });
        return before;
    }
    bool IsLanMode() override { return lanMode; }
    void PostOutputState(int32_t stateWord) override {
        Record([&] { outputStates.push_back(stateWord); });
    }
    void SetAuxOutputState(uint8_t bits, const char* channel) override {
        Record([&] { auxStates.emplace_back(bits, channel); });
    }
    void FlashPresetButton(int32_t index) override {
        Record([&] { flashed.push_back(index); });
    }
    void ShowPtzAuxCommandList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) override {
        Record([&] { auxLists.emplace_back(camera, items); });
    }
    void ShowPtzWarning(const std::string& text) override {
        Record([&] { warnings.push_back(text); });
    }
    bool GetPtzUserPriority(uint32_t& value) override {
        value = priority;
        return sendsPriority;
    }
    void SetPtzCameraLevels(int32_t panTilt, int32_t zoomFocus, int32_t presetMode) override {
        Record([&] { levels.push_back({panTilt, zoomFocus, presetMode}); });
    }
    int32_t GetNowScreenMode() override { return nowScreenMode; }
    char GetNowScreenDrive() override { return nowScreenDrive; }
    void MoveSiteSlot(int from, int to) override {
        Record([&] { moves.emplace_back(from, to); });
    }
    void ClearSiteSlot(int slot) override {
        Record([&] { cleared.push_back(slot); });
    }

    // Waits (bounded) until the test's condition over the records holds.
    template <typename Pred> bool WaitFor(Pred pred, uint32_t ms = kAnswerWaitMs) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
    bool WaitForPost(uint32_t message, PostedMessage* found = nullptr, uint32_t ms = kAnswerWaitMs) {
        return WaitFor(
            [&] {
                for (const auto& p : posted)
                    if (p.message == message) {
                        if (found)
                            *found = p;
                        return true;
                    }
                return false;
            },
            ms);
    }
    int CountPosts(uint32_t message) {
        std::lock_guard lock(m_lock);
        int n = 0;
        for (const auto& p : posted)
            n += p.message == message;
        return n;
    }
    template <typename F> void Read(F f) {
        std::lock_guard lock(m_lock);
        f();
    }

    bool lanMode = true;
    bool sendsPriority = true;
    uint32_t priority = 25;
    std::vector<PostedMessage> posted;
    std::vector<std::vector<uint8_t>> fileNotices;
    std::vector<int32_t> queued;
    std::vector<int32_t> outputStates;
    std::vector<std::pair<uint8_t, std::string>> auxStates;
    std::vector<int32_t> flashed;
    std::vector<std::string> warnings;
    std::vector<std::pair<uint32_t, std::vector<CPtzAuxCommandItem>>> auxLists;
    std::vector<std::pair<int, int>> moves;
    std::vector<int> cleared;
    std::vector<std::array<int32_t, 3>> levels;
    std::atomic<int32_t> nowScreenMode{0};
    std::atomic<char> nowScreenDrive{'D'};

private:
    template <typename F> void Record(F f) {
        {
            std::lock_guard lock(m_lock);
            f();
        }
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// A station root, a fake site whose ports the settings store names, and the main window above.
class SiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Start());
        WritePorts(std::to_string(site.ControlPort()), std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(kAnswerWaitMs);
        contexts.SetMainWindow(&main);
    }
    void TearDown() override {
        SetSessionWaitsForTests(0);
        site.Stop();
    }
    static void WritePorts(const std::string& control, const std::string& video) {
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  control);
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port", video);
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    RecordingMainWindow main;
    // The site stack as it was before the test, given back after it.
    ScopedSiteContexts contexts;
};

} // namespace session_test
