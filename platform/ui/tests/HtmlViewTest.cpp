// The read-only page window: a person leaves it with its Close button or Escape, with or without a
// window manager's frame, and it shows its page again when asked.
#include "platform/ui/EventBridge.h"
#include "platform/ui/HtmlViewWnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>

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

// The Close button under the page hides the window; Escape typed where the keys are (the page)
// does too.
TEST_F(HtmlViewTest, TheCloseButtonUnderThePageAndEscapeInThePageHideTheWindow) {
    const std::filesystem::path page = std::filesystem::path(::testing::TempDir()) / "html-view-close.html";
    std::ofstream(page) << "<html><body><p>Press Connect.</p></body></html>";
    CHtmlViewWnd window;
    ASSERT_TRUE(window.Create("Guide", "Close it"));
    ASSERT_TRUE(window.Navigate(page));
    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    QWidget* panel = window.GetWidget();
    auto* close = panel->findChild<QPushButton*>();
    auto* browser = panel->findChild<QTextBrowser*>();
    ASSERT_NE(close, nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(close->text(), "Close it");
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(panel->rect().contains(close->geometry())) << "the button lies inside the window";
    EXPECT_GE(close->geometry().top(), browser->geometry().bottom()) << "under the page";

    const QPoint middle = close->geometry().center() - ui::EventBridge::ClientOrigin(panel);
    testing_ui::Click(window, CPoint(middle.x(), middle.y()));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(window.IsWindowVisible()) << "Close leaves the page window on the screen";

    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    ASSERT_TRUE(window.IsWindowVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(browser, &escape);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(window.IsWindowVisible()) << "Escape in the page leaves the window on the screen";
    window.DestroyWindow();
    std::filesystem::remove(page);
}

} // namespace
