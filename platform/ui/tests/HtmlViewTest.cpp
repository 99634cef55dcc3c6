// The read-only page window: a person leaves it with Escape, with or without a window manager's
// frame, and it shows its page again when asked.
#include "platform/ui/HtmlViewWnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <fstream>

namespace {

class HtmlViewTest : public testing_ui::UiTest {};

TEST_F(HtmlViewTest, EscapeHidesThePageWindowAndItComesBackWhenShown) {
    const std::filesystem::path page = std::filesystem::path(::testing::TempDir()) / "html-view-test.html";
    std::ofstream(page) << "<html><body><h1>Guide</h1><p>Press Connect.</p></body></html>";
    CHtmlViewWnd window;
    ASSERT_TRUE(window.Create("Guide"));
    ASSERT_TRUE(window.Navigate(page));
    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    ASSERT_TRUE(window.IsWindowVisible());

    // Other keys read the page and leave the window as it is.
    testing_ui::PressKey(window, Qt::Key_Down);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(window.IsWindowVisible());

    testing_ui::PressKey(window, Qt::Key_Escape);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(window.IsWindowVisible()) << "Escape leaves the page window on the screen";

    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_NE(window.GetPlainText().find("Press Connect."), std::string::npos);
    window.DestroyWindow();
    std::filesystem::remove(page);
}

} // namespace
