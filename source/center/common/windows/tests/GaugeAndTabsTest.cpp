// The progress gauge's bar and text, and the sheet tab control's disabled tabs.
#include "platform/ui/Gdi.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/windows/ProgressGauge.h"
#include "source/center/common/windows/SheetTabCtrl.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <memory>
#include <vector>

namespace {

// COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the channels are repacked
// before a system colour is compared with a grabbed pixel.
QRgb Rgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The gauge is 200 pixels wide, which makes the expected edge of the bar easy to work out from
// range and position.
class GaugeTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(gauge.Create(0, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &parent, 5));
    }
    CWnd parent;
    CProgressGauge gauge;
};

TEST_F(GaugeTest, HalfTheRangeFillsTheLeftHalfAndTheTextChangesColourAtTheEdge) {
    gauge.SetRange(0, 10);
    // SetPos returns the position before the call, here 0.
    EXPECT_EQ(gauge.SetPos(5), 0);
    const QImage bare = testing_ui::Grab(gauge);
    // Position 5 of 0 to 10 fills 200 * 5 / 10 = 100 pixels, so column 99 is the last of the bar
    // and column 100 the first of the background.
    EXPECT_EQ(bare.pixel(99, 20), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(bare.pixel(100, 20), Rgb(GetSysColor(COLOR_WINDOW)));
    gauge.SetText("MMMMMMMMMMMMMMMMMMMMMMMMM");
    gauge.Invalidate();
    const QImage text = testing_ui::Grab(gauge);
    int lighter = 0, darker = 0, wrong = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            if (text.pixel(x, y) == bare.pixel(x, y))
                continue;
            // Only pixels that differ from the picture without text belong to the text. Left of
            // column 100 they must be lighter than the bar, and from there on darker than the
            // background; any other change counts as wrong.
            const int change = qGray(text.pixel(x, y)) - qGray(bare.pixel(x, y));
            if (x < 100)
                (change > 0 ? lighter : wrong)++;
            else
                (change < 0 ? darker : wrong)++;
        }
    EXPECT_GT(lighter, 0) << "text over the bar in the highlight-text colour";
    EXPECT_GT(darker, 0) << "text beside the bar in the button-text colour";
    EXPECT_EQ(wrong, 0);
}

// In the range 2 to 4 a step from 4 goes back to 2 and the next one gives 3.
TEST_F(GaugeTest, StepItWrapsAtTheUpperBoundAndAnEmptyRangeDrawsNoBar) {
    gauge.SetRange(2, 4);
    gauge.SetPos(4);
    gauge.StepIt();
    EXPECT_EQ(gauge.GetPos(), 2);
    gauge.StepIt();
    EXPECT_EQ(gauge.GetPos(), 3);
    // Equal bounds leave a range of length 0, for which no share can be worked out; even column 1
    // must show the background.
    gauge.SetRange(3, 3);
    const QImage picture = testing_ui::Grab(gauge);
    EXPECT_EQ(picture.pixel(1, 20), Rgb(GetSysColor(COLOR_WINDOW)));
}

// Pages that may refuse to be left.
constexpr ui::DlgTemplate kPage{701, 0, 0, 100, 60, "Page", WS_CHILD | DS_CONTROL, nullptr, 0, {}};

class Page : public CPropertyPage {
public:
    explicit Page(const char* title) : CPropertyPage(kPage, title) {}
    bool mayLeave = true;

protected:
    // A FALSE answer makes the sheet stay on this page.
    BOOL OnKillActive() override { return mayLeave; }
};

// The sheet is given plain pointers to the pages. Members are destroyed in reverse order, so the
// pages, declared first, outlive the sheet that points to them.
class SheetTabTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* t : {"Zero", "One", "Two", "Three"})
            pages.push_back(std::make_unique<Page>(t));
        for (auto& p : pages)
            sheet.AddPage(p.get());
    }
    // DoModal blocks until the sheet ends, so the check runs inside the prompter's answer, while
    // the sheet and its tab control exist. Install has to come first there, since it ties the tabs
    // object to that control.
    void RunSheet(const std::function<void()>& check) {
        prompter.AnswerModal(IDCANCEL, [&](CWnd&) {
            tabs.Install(&sheet);
            check();
        });
        sheet.DoModal();
    }
    void Click(int tab) {
        CRect r;
        tabs.GetItemRect(tab, &r);
        testing_ui::Click(tabs, r.CenterPoint());
    }
    std::vector<std::unique_ptr<Page>> pages;
    CPropertySheet sheet{"Setup"};
    CSheetTabCtrl tabs;
};

TEST_F(SheetTabTest, DisabledTabIsSkippedByArrowsAndRefusedToClicks) {
    RunSheet([&] {
        ASSERT_NE(tabs.m_hWnd, nullptr);
        EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
        EXPECT_TRUE(tabs.EnableTab(2, FALSE));
        EXPECT_FALSE(tabs.IsTabEnabled(2));
        EXPECT_FALSE(tabs.IsTabEnabled(4)) << "an index outside the tabs";
        EXPECT_TRUE(sheet.SetActivePage(1));
        // From tab 1 the arrow passes over the disabled tab 2 and lands on 3; the sheet's active
        // page must follow the tab.
        testing_ui::PressKey(tabs, Qt::Key_Right);
        EXPECT_EQ(tabs.GetCurSel(), 3);
        EXPECT_EQ(sheet.GetActiveIndex(), 3);
        Click(2);
        EXPECT_EQ(tabs.GetCurSel(), 3) << "a click on a disabled tab does nothing";
        testing_ui::PressKey(tabs, Qt::Key_Left);
        EXPECT_EQ(tabs.GetCurSel(), 1) << "going left skips the disabled tab too";
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        Click(0);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(tabs.EnableTab(2, TRUE));
        EXPECT_TRUE(tabs.IsTabEnabled(2));
    });
}

TEST_F(SheetTabTest, SelectingADisabledTabFromCodeMovesOnInItsDirection) {
    RunSheet([&] {
        tabs.EnableTab(2, FALSE);
        sheet.SetActivePage(1);
        EXPECT_EQ(tabs.SetCurSel(2), 0);
        // Going from 1 to 2 is a move to the right, so the disabled tab 2 passes the selection on
        // to 3.
        EXPECT_EQ(tabs.GetCurSel(), 3);
        EXPECT_EQ(tabs.SetCurSel(1), 3);
        // The second argument gives the direction from the disabled tab 2: true finds 3 on its
        // right, false finds 1 on its left.
        EXPECT_EQ(tabs.NextEnabledTab(2, true), 3);
        EXPECT_EQ(tabs.NextEnabledTab(2, false), 1);
    });
}

TEST_F(SheetTabTest, DisablingTheOnlyEnabledTabFails) {
    RunSheet([&] {
        for (int i : {1, 2, 3})
            EXPECT_TRUE(tabs.EnableTab(i, FALSE));
        // Tab 0 is now the last one enabled. The refusal leaves it both enabled and selected, so
        // there is always a tab to stand on.
        EXPECT_FALSE(tabs.EnableTab(0, FALSE));
        EXPECT_TRUE(tabs.IsTabEnabled(0));
        EXPECT_EQ(tabs.GetCurSel(), 0);
        // Nothing to the right of tab 1 is enabled, yet the search still ends at tab 0, the one
        // left.
        EXPECT_EQ(tabs.NextEnabledTab(1, true), 0);
        EXPECT_TRUE(tabs.EnableTab(1, FALSE)) << "no change is a success";
    });
}

// When page 0 refuses to be left, tab and page must stay together: neither a click nor an arrow
// may move the tab alone. Once it agrees, the same arrow key moves both.
TEST_F(SheetTabTest, APageThatStaysKeepsItsTabForClicksAndArrows) {
    RunSheet([&] {
        pages[0]->mayLeave = false;
        Click(1);
        EXPECT_EQ(tabs.GetCurSel(), 0);
        testing_ui::PressKey(tabs, Qt::Key_Right);
        EXPECT_EQ(tabs.GetCurSel(), 0);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        pages[0]->mayLeave = true;
        testing_ui::PressKey(tabs, Qt::Key_Right);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
    });
}

} // namespace
