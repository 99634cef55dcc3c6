// The progress box's behaviour without a window: texts shown a second after they were set, closes
// that wait for the window, and which ends the owner hears of.
#include "libs/statuslink/ProgressBox.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace osprane;

namespace {

// Stands in for the window and its timers. Timers are only recorded and never fire by themselves,
// so a test calls OnTimer when it wants one to run. Setting a timer again replaces its delay, and
// a killed one leaves the map.
class FakeHost : public ProgressBoxHost {
public:
    bool BoxExists() const override { return exists; }
    void SetBoxTimer(uintptr_t id, uint32_t ms) override { timers[id] = ms; }
    void KillBoxTimer(uintptr_t id) override { timers.erase(id); }
    void ShowBoxText(const std::string& text) override { shown.push_back(text); }
    void EndBox(int result) override { ended.push_back(result); }

    bool exists = false;
    std::map<uintptr_t, uint32_t> timers;
    std::vector<std::string> shown;
    std::vector<int> ended;
};

} // namespace

TEST(ProgressBox, ACloseBeforeTheWindowWaitsForItsInitialisation) {
    FakeHost host;
    ProgressBox box(host);
    box.SetTitle("Connecting...");
    // With no window there is nothing to set a timer on, so the close is remembered until
    // OnInitDialog, which then sets the close timer with the delay given here.
    box.Close(0);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(box.IsShowing(), 0);
    host.exists = true;
    box.OnInitDialog();
    EXPECT_EQ(box.IsShowing(), 1);
    EXPECT_EQ(host.shown, std::vector<std::string>{"Connecting..."});
    // Checked with count first, since operator[] would insert a missing timer with delay 0 and the
    // next check would pass regardless.
    ASSERT_EQ(host.timers.count(ProgressBox::kTimerClose), 1u);
    EXPECT_EQ(host.timers[ProgressBox::kTimerClose], 0u);
    box.OnTimer(ProgressBox::kTimerClose);
    EXPECT_EQ(host.ended, std::vector<int>{0});
    EXPECT_FALSE(ProgressBox::TellsOwner(0));
    box.OnDestroy();
    EXPECT_EQ(box.IsShowing(), 0);
}

TEST(ProgressBox, OnlyTheLastTextOfASecondIsShown) {
    FakeHost host;
    host.exists = true;
    ProgressBox box(host);
    box.OnInitDialog();
    EXPECT_TRUE(host.shown.empty());
    box.SetTitle("first");
    box.SetTitle("second");
    EXPECT_EQ(host.timers[ProgressBox::kTimerTitle], ProgressBox::kTitleDelayMs);
    EXPECT_TRUE(host.shown.empty());
    box.OnTimer(ProgressBox::kTimerTitle);
    EXPECT_EQ(host.shown, std::vector<std::string>{"second"});
    // The title timer is removed once its text is shown.
    EXPECT_EQ(host.timers.count(ProgressBox::kTimerTitle), 0u);
    box.Close(2000);
    EXPECT_EQ(host.timers[ProgressBox::kTimerClose], 2000u);
    // A close timer after the window went ends nothing.
    host.exists = false;
    box.OnTimer(ProgressBox::kTimerClose);
    EXPECT_TRUE(host.ended.empty());
    // Result 2 is reported to the owner, unlike the 0 that Close ends with.
    EXPECT_TRUE(ProgressBox::TellsOwner(2));
}
