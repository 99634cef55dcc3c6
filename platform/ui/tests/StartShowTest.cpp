// A program started with a show command (the client starts the backup server minimised) opens its
// first window without an owner that way, once: the windows after it open as they ask, and the
// programs it starts do not inherit the command. The started program is this test program itself,
// run for the child case alone.
#include "platform/ui/StartShow.h"
#include "platform/base/Process.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kChildMarker = "DZ_START_SHOW_CHILD";

class StartShowTest : public testing_ui::UiTest {};

TEST_F(StartShowTest, ChildCase) {
    if (!std::getenv(kChildMarker))
        GTEST_SKIP() << "run by StartedMinimisedOpensItsFirstWindowMinimisedOnly";
    CWnd first;
    CWnd second;
    ASSERT_TRUE(
        first.CreateEx(0, nullptr, "First", WS_POPUP | WS_CAPTION, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(
        second.CreateEx(0, nullptr, "Second", WS_POPUP | WS_CAPTION, CRect(0, 0, 200, 100), nullptr, 0));
    first.ShowWindow(SW_SHOW);
    second.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    EXPECT_EQ(std::getenv(ui::kStartShowVariable), nullptr)
        << "the programs this one starts do not inherit it";
    EXPECT_TRUE(first.GetWidget()->isMinimized());
    EXPECT_FALSE(second.GetWidget()->isMinimized());
    EXPECT_TRUE(second.GetWidget()->isVisible());
    first.DestroyWindow();
    second.DestroyWindow();
}

TEST_F(StartShowTest, StartedMinimisedOpensItsFirstWindowMinimisedOnly) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const int show : {SW_MINIMIZE, -1}) {
        SCOPED_TRACE(show);
        // The child runs its one case whole, whatever shard of the cases this run is.
        std::vector<std::string> environment = {std::string(kChildMarker) + "=1", "GTEST_TOTAL_SHARDS=1",
                                                "GTEST_SHARD_INDEX=0"};
        if (show >= 0)
            environment.push_back(ui::StartShowEntry(show));
        const int pid = plat::LaunchProcess(self.string(), {"--gtest_filter=StartShowTest.ChildCase"},
                                            std::nullopt, -1, environment);
        ASSERT_GT(pid, 0);
        // Without the command the child's first window is not minimised: its case fails.
        EXPECT_EQ(plat::WaitProcess(pid, 60000), show >= 0 ? 0 : 1);
    }
}

} // namespace
