// Property sheets: pages made when first shown, the start page first, leaving asks the page,
// OK applies every made page.
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TabCtrl.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ui::DlgTemplate kPageA{601, 0, 0, 120, 80, "Alpha", WS_CHILD | DS_CONTROL, nullptr, 0, {}};
constexpr ui::DlgTemplate kPageB{602, 0, 0, 150, 60, "Beta", WS_CHILD | DS_CONTROL, nullptr, 0, {}};

// Shared by all pages, so the calls of different pages stand in one order. It outlives a test,
// which is why SetUp empties it.
std::vector<std::string> g_log;

// Logs each call the sheet makes to a page, with the page's name, so that a test can compare the
// whole sequence.
class Page : public CPropertyPage {
public:
    Page(const ui::DlgTemplate& t, std::string n) : CPropertyPage(t), name(std::move(n)) {}
    std::string name;
    bool mayLeave = true;

protected:
    BOOL OnInitDialog() override {
        g_log.push_back("init " + name);
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        g_log.push_back("active " + name);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_log.push_back("leave? " + name);
        // The answer decides whether the sheet may move on; false keeps the page active.
        return mayLeave;
    }
    BOOL OnApply() override {
        g_log.push_back("apply " + name);
        return TRUE;
    }
};

class SheetTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
    }
};

TEST_F(SheetTest, StartPageIsMadeFirstAndOkAppliesMadePages) {
    Page a(kPageA, "a"), b(kPageB, "b");
    // The last argument is the index of the start page, so b opens first although a is added
    // first.
    CPropertySheet sheet("Setup", nullptr, 1);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    // Must be set up before DoModal, which does not return until the sheet is closed; the function
    // runs while the sheet is open.
    prompter.AnswerModal(-1, [&](CWnd& w) {
        auto& s = static_cast<CPropertySheet&>(w);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(s.GetTabControl()->GetCurSel(), 0);
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Opening logs init b and active b. SetActivePage(0) asks b, then makes and activates a. OK
    // asks the active page a, then applies in the order the pages were added, not the order they
    // were made.
    EXPECT_EQ(g_log, (std::vector<std::string>{"init b", "active b", "leave? b", "init a", "active a",
                                               "leave? a", "apply a", "apply b"}));
}

TEST_F(SheetTest, APageThatRefusesToBeLeftKeepsItsTab) {
    Page a(kPageA, "a"), b(kPageB, "b");
    a.mayLeave = false;
    CPropertySheet sheet("Setup");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    // Has to be set before the sheet is made, because it decides whether there is an Apply button.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        auto& s = static_cast<CPropertySheet&>(w);
        EXPECT_EQ(s.GetDlgItem(ID_APPLY_NOW), nullptr);
        CTabCtrl* tab = s.GetTabControl();
        CRect second;
        tab->GetItemRect(1, &second);
        // Goes through the tab itself, as a user would. The refusal must leave both the tab's
        // selection and the sheet's active index at 0.
        testing_ui::Click(*tab, second.CenterPoint());
        EXPECT_EQ(tab->GetCurSel(), 0);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(b.m_hWnd, nullptr) << "the refused page was never made";
        testing_ui::ClickControl(s, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

} // namespace

namespace {

// A sheet that holds its pages as members, as the programs' sheets do: they go before the sheet.
class MemberSheet : public CPropertySheet {
public:
    // The members are built before the constructor's body runs, so both pages exist when they are
    // added.
    MemberSheet() : CPropertySheet("Members"), a(kPageA, "a"), b(kPageB, "b") {
        AddPage(&a);
        AddPage(&b);
    }
    // Destroyed in reverse order, b and then a, before the base class CPropertySheet is.
    Page a, b;
};

TEST_F(SheetTest, PagesThatAreMembersGoBeforeTheirSheetSafely) {
    auto sheet = std::make_unique<MemberSheet>();
    ASSERT_TRUE(sheet->Create());
    // Page b is made only when shown, so this step gives the sheet two made pages to take down.
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetPageCount(), 2);
    // The members' destructors leave the sheet's list before the sheet's own destructor runs.
    sheet.reset();
    // Declared outside the block, so that it is still there when shortLived is destroyed.
    Page alone(kPageA, "alone");
    {
        CPropertySheet shortLived("Short");
        shortLived.AddPage(&alone);
        ASSERT_TRUE(shortLived.Create());
    }
    // A page that outlives its sheet is told it has none.
    EXPECT_EQ(alone.GetSheet(), nullptr);
}

} // namespace
