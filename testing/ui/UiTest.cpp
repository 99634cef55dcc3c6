#include "testing/ui/UiTest.h"

#include "platform/base/Clock.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UiThread.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>

// The font library keeps caches for the life of the process that the leak checker of the sanitizer
// build reports at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace testing_ui {

void EnsureApplication() {
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "dz_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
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
}

void UiTest::TearDown() {
    ProcessEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::SetPrompter(nullptr);
    plat::manual_clock::Disable();
    EXPECT_EQ(prompter.Pending(), 0u) << "scripted answers left unused";
}

} // namespace testing_ui
