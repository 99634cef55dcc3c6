#include "testing/ui/UiTest.h"

#include "platform/base/Clock.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UiThread.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

// The font library keeps caches for the life of the process that the leak checker of the sanitizer
// build reports at exit, and on a real X server the session bus library keeps a block; they are not
// ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\n";
}

namespace testing_ui {
namespace {

// The longest the UI thread sleeps in its loop between looks at a worker that has not woken it.
constexpr uint32_t kOffUiLookMs = 50;

} // namespace

void EnsureApplication() {
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "dz_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    FailBlockingWaits();
}

void FailBlockingWaits() {
    plat::ui_wait::SetHook([](std::string_view what) {
        ADD_FAILURE() << "blocking wait on the user-interface thread: " << what
                      << " (wait with ui::WaitPumping, or move the wait to a worker)";
    });
}

void RunOffUiThread(const std::function<void()>& fn) {
    if (!ui::IsUiThread()) {
        fn();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done.store(true);
        // Wakes the loop below at once; should the UI queue be closed, its next look finds the end.
        ui::PostToUiThread([] {});
    });
    while (!done.load())
        ui::TurnQtLoop(kOffUiLookMs);
    worker.join();
}

void ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void AdvanceTime(uint32_t ms) {
    ui::TimerService::AdvanceManual(ms);
}

void UiTest::SetUp() {
    EnsureApplication();
    // Each test runs with a live UI loop, also after an earlier one ran the application's loop to
    // its end.
    ui::RestartUiLoop();
    plat::manual_clock::Enable(kStartTick,
                               std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 30)));
    ui::SetPrompter(&prompter);
    // Also after a test before this one put the default report back.
    FailBlockingWaits();
}

void UiTest::TearDown() {
    ProcessEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::SetPrompter(nullptr);
    plat::manual_clock::Disable();
    EXPECT_EQ(prompter.Pending(), 0u) << "scripted answers left unused";
}

} // namespace testing_ui
