// The schedule view: three bars drawn blue one pixel a minute below the ruler, a bar of an unknown
// kind refused, and the ruler scrolled by a page.
#include "source/center/tools/backup/windows/BackupScheduleView.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QColor>
#include <QImage>

namespace {

class BackupScheduleViewTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        ASSERT_TRUE(
            host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 120), nullptr, 0));
        ASSERT_TRUE(view.Create(&host, CRect(0, 0, 400, 100)));
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        view.DestroyView();
        host.DestroyWindow();
        testing_ui::UiTest::TearDown();
    }
    static bool IsBlue(const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.blue() > 200 && c.red() < 40 && c.green() < 40;
    }
    CWnd host;
    CBackupScheduleView view;
};

TEST_F(BackupScheduleViewTest, ThreeBarsBelowTheRulerAndAPageScrolled) {
    EXPECT_EQ(view.AddItem(1, 30, 90, 0, false), 1);
    EXPECT_EQ(view.AddItem(2, 150, 200, 2, false), 1);
    EXPECT_EQ(view.AddItem(3, 500, 560, 4, true), 1);
    EXPECT_EQ(view.AddItem(4, 10, 20, 5, true), 0);
    EXPECT_EQ(view.Bars().size(), 3u);
    testing_ui::ProcessEvents();
    QImage image = testing_ui::Grab(view).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const int y = 50;
    // What a person sees: blue over 30-89 and 150-199, white between and after; the ruler above.
    EXPECT_TRUE(IsBlue(image, 31, y));
    EXPECT_TRUE(IsBlue(image, 88, y));
    EXPECT_FALSE(IsBlue(image, 130, y));
    EXPECT_TRUE(IsBlue(image, 175, y));
    EXPECT_FALSE(IsBlue(image, 300, y));
    EXPECT_FALSE(IsBlue(image, 31, 20)); // the ruler
    EXPECT_EQ(image.pixelColor(130, y), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(120, y), QColor(0, 0, 0)); // the 02:00 line

    // A page to the right: the third bar comes into view at 500 - page.
    view.SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    testing_ui::ProcessEvents();
    const int pos = view.GetScrollPosition();
    EXPECT_GT(pos, 0);
    image = testing_ui::Grab(view).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(IsBlue(image, 530 - pos, y));
    // Line steps go 50 back, never below 0.
    for (int i = 0; i < 40; ++i)
        view.SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(view.GetScrollPosition(), 0);

    view.RemoveAllItems();
    EXPECT_TRUE(view.Bars().empty());
}

} // namespace
