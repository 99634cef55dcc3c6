// The standard controls report to their parent with the codes the windows expect, and changes
// made by the program are not reported as the user's.
#include "platform/strings/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Heard {
    UINT message;
    int id;
    UINT code;
    int pos;
};

// A parent that records what its controls tell it.
class Parent : public CWnd {
public:
    std::vector<Heard> heard;
    LRESULT deltaAnswer = 0;

protected:
    BOOL OnCommand(WPARAM w, LPARAM) override {
        heard.push_back({WM_COMMAND, LOWORD(w), HIWORD(w), 0});
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        int pos = 0;
        if (hdr->code == UDN_DELTAPOS) {
            pos = reinterpret_cast<NMUPDOWN*>(l)->iDelta;
            *result = deltaAnswer;
        }
        heard.push_back({WM_NOTIFY, static_cast<int>(hdr->idFrom), hdr->code, pos});
        return TRUE;
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        heard.push_back({WM_HSCROLL, bar ? bar->GetDlgCtrlID() : 0, code, static_cast<int>(pos)});
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
        heard.push_back({WM_VSCROLL, bar ? bar->GetDlgCtrlID() : 0, code, static_cast<int>(pos)});
    }
};

class ControlsTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    size_t Count(UINT message, UINT code) const {
        size_t n = 0;
        for (const Heard& h : parent.heard)
            n += h.message == message && h.code == code;
        return n;
    }
    Parent parent;
};

// A new date and time picker shows the present local time, as the window system's does: a page
// whose site sent no clock shows today, not a fixed day of the year 2000.
TEST_F(ControlsTest, ANewDateTimePickerShowsThePresentTime) {
    for (DWORD style : {DWORD(0), DWORD(DTS_TIMEFORMAT)}) {
        CDateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 110, 30), &parent, 40));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        SYSTEMTIME shown{};
        ASSERT_EQ(picker.GetTime(&shown), static_cast<DWORD>(GDT_VALID));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const QDateTime value(QDate(shown.wYear, shown.wMonth, shown.wDay),
                              QTime(shown.wHour, shown.wMinute, shown.wSecond));
        EXPECT_LE(before.addSecs(-60), value) << style;
        EXPECT_GE(after, value) << style;
    }
}

TEST_F(ControlsTest, ButtonClickIsReportedWithItsId) {
    CButton button;
    ASSERT_TRUE(
        button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 80, 30), &parent, 77));
    testing_ui::ClickControl(parent, 77);
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].id, 77);
    EXPECT_EQ(parent.heard[0].code, BN_CLICKED);
    button.EnableWindow(FALSE);
    testing_ui::ClickControl(parent, 77);
    EXPECT_EQ(parent.heard.size(), 1u) << "a disabled button does not answer";
}

TEST_F(ControlsTest, ManualCheckBoxLeavesTheCheckToItsOwner) {
    CButton manual, automatic;
    manual.Create("M", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(0, 0, 60, 20), &parent, 1);
    automatic.Create("A", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 60, 50), &parent, 2);
    testing_ui::ClickControl(parent, 1);
    testing_ui::ClickControl(parent, 2);
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(automatic.GetCheck(), BST_CHECKED);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 2u);
}

// A push-like check box is a button that stays down while checked: each click turns it, and its
// owner can set it either way.
TEST_F(ControlsTest, PushLikeCheckBoxStaysDownWhileChecked) {
    CButton toggle;
    toggle.Create("Color", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, CRect(0, 0, 60, 20),
                  &parent, 3);
    auto* push = qobject_cast<QPushButton*>(toggle.GetWidget());
    ASSERT_NE(push, nullptr) << "drawn as a button, not as a box";
    testing_ui::ClickControl(parent, 3);
    EXPECT_EQ(toggle.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(push->isChecked());
    EXPECT_TRUE(toggle.GetState() & BST_CHECKED);
    testing_ui::ClickControl(parent, 3);
    EXPECT_EQ(toggle.GetCheck(), BST_UNCHECKED);
    toggle.SetCheck(BST_CHECKED);
    EXPECT_EQ(toggle.GetCheck(), BST_CHECKED);
    toggle.SetCheck(BST_UNCHECKED);
    EXPECT_FALSE(push->isChecked());
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 2u);

    // A manual one is latched only by its owner.
    CButton latch;
    latch.Create("1", WS_CHILD | WS_VISIBLE | BS_CHECKBOX | BS_PUSHLIKE, CRect(0, 30, 60, 50), &parent, 4);
    ASSERT_NE(qobject_cast<QPushButton*>(latch.GetWidget()), nullptr);
    testing_ui::ClickControl(parent, 4);
    EXPECT_EQ(latch.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Count(WM_COMMAND, BN_CLICKED), 3u);
    latch.SetCheck(BST_CHECKED);
    testing_ui::ClickControl(parent, 4);
    EXPECT_EQ(latch.GetCheck(), BST_CHECKED);
}

TEST_F(ControlsTest, EditReportsChangesAndKeepsItsLimit) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 20), &parent, 5));
    edit.SetLimitText(4);
    testing_ui::TypeText(edit, "abcdef");
    EXPECT_EQ(edit.GetWindowText(), "abcd");
    EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 4u);
    EXPECT_TRUE(edit.GetModify());
    edit.SetWindowText("xy");
    EXPECT_FALSE(edit.GetModify());
    edit.SetSel(0, -1);
    edit.ReplaceSel("z");
    EXPECT_EQ(edit.GetWindowText(), "z");
}

// An edit that feeds a record's fixed field takes what fits the field's bytes in the station's
// code page, whole characters only, however it gets them: typed, pasted at the caret, one line or
// several (a line break is CR LF in the record), digits only or not.
TEST_F(ControlsTest, AByteLimitCountsTheRecordsBytesAndCutsAtAWholeCharacter) {
    const std::string e = "\xC3\xA9";      // é: one byte in the Western page
    const std::string ga = "\xEA\xB0\x80"; // a syllable: two bytes in the Korean page
    struct Case {
        const char* what;
        const char* page;
        DWORD style;
        int bytes;
        std::string before; // the edit's text, the caret after its second character
        std::string typed;  // typed key by key, or pasted when it has a line break
        std::string after;
    };
    const Case cases[] = {
        {"letters", "CP1252", 0, 4, "", "abcdef", "abcd"},
        {"accented letters are one byte each", "CP1252", 0, 5, "", e + e + e + e + e + e, e + e + e + e + e},
        {"a syllable is two bytes", "CP949", 0, 5, "", ga + ga + ga, ga + ga},
        {"typed in the middle, the text after the caret kept", "CP949", 0, 6, "abcd", ga + ga,
         "ab" + ga + "cd"},
        {"digits only", "CP1252", ES_NUMBER, 4, "", "12a345", "1234"},
        {"several lines, typed", "CP949", ES_MULTILINE, 5, "", ga + ga + ga, ga + ga},
        {"several lines, a paste with a line break", "CP1252", ES_MULTILINE, 6, "", "ab\ncdef", "ab\ncd"},
        {"a line break that does not fit", "CP1252", ES_MULTILINE, 3, "", "ab\ncd", "ab"},
        {"a paste in the middle", "CP949", ES_MULTILINE, 7, "abcd", ga + "\n" + ga, "ab" + ga + "cd"},
    };
    // The page is the program's: the next test has the one of its language again.
    struct PageBack {
        ~PageBack() { plat::SetAnsiCodePage(""); }
    } pageBack;
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::SetAnsiCodePage(c.page));
        CEdit edit;
        ASSERT_TRUE(
            edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | c.style, CRect(0, 0, 200, 60), &parent, ++id));
        edit.SetLimitBytes(static_cast<UINT>(c.bytes));
        edit.SetWindowText(c.before.c_str());
        edit.SetFocus();
        const int caret = c.before.empty() ? 0 : 2;
        edit.SetSel(caret, caret);
        if (c.typed.find('\n') == std::string::npos)
            testing_ui::TypeText(edit, c.typed);
        else
            edit.ReplaceSel(c.typed.c_str());
        // Line breaks as LF, however the edit hands them to its reader.
        std::string shown = edit.GetWindowText();
        std::erase(shown, '\r');
        EXPECT_EQ(shown, c.after);
    }
}

// A page fills its edits and then sets their limits: a text longer than its field still shows from
// its start, caret first, as one that was given no limit.
TEST_F(ControlsTest, ALimitSetAfterTheTextKeepsTheTextShownFromItsStart) {
    CEdit plain, limited;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 60, 20), &parent, 6));
    ASSERT_TRUE(limited.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 30, 60, 50), &parent, 7));
    const char* text = "Sensor 1 at the gate";
    plain.SetWindowText(text);
    limited.SetWindowText(text);
    limited.SetLimitText(38);
    // Neither edit has the focus, so neither shows a caret in the grabs.
    CButton other;
    ASSERT_TRUE(other.Create("OK", WS_CHILD | WS_VISIBLE, CRect(0, 60, 60, 80), &parent, 8));
    other.SetFocus();
    int start = -1, end = -1;
    limited.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(limited.GetWindowText(), text);
    testing_ui::ProcessEvents();
    EXPECT_EQ(testing_ui::Grab(limited), testing_ui::Grab(plain)) << "the same start of the text shows";
}

// A multi-line edit answers its text with CR LF between its lines, as the records that hold such a
// text keep it; a text set with lone LFs or CRs reads back as it was set. Its positions and its
// limit count each CR LF as two characters.
TEST_F(ControlsTest, MultiLineEditAnswersItsLinesWithCrLfAndATextSetAsItWasSet) {
    CEdit note;
    ASSERT_TRUE(note.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN,
                            CRect(0, 0, 200, 80), &parent, 5));
    for (const std::string text : {"line one\r\nline two", "a\nb\rc\r\n\r\rd\n", "", "\r\n", "end\r"}) {
        note.SetWindowText(text);
        EXPECT_EQ(note.GetWindowText(), text);
        EXPECT_EQ(note.GetWindowTextLength(), static_cast<int>(text.size()));
    }
    note.SetWindowText("line one\r\nline two");
    note.SetSel(10, 10); // the start of the second line
    int start = -1, end = -1;
    note.GetSel(start, end);
    EXPECT_EQ(start, 10);
    note.SetSel(9, 9); // between CR and LF: the end of the first line
    note.GetSel(start, end);
    EXPECT_EQ(start, 8);
    // The user breaks a line: the break is a CR LF.
    note.SetSel(18, 18);
    testing_ui::PressKey(note, Qt::Key_Return);
    testing_ui::TypeText(note, "three");
    EXPECT_EQ(note.GetWindowText(), "line one\r\nline two\r\nthree");
    note.ReplaceSel("\r\nfour");
    EXPECT_EQ(note.GetWindowText(), "line one\r\nline two\r\nthree\r\nfour");
    // Typed text stops at the limit, each break counted as its two characters.
    note.SetWindowText("abcdef");
    note.SetLimitText(8);
    note.SetSel(6, 6);
    testing_ui::PressKey(note, Qt::Key_Return);
    EXPECT_EQ(note.GetWindowText(), "abcdef\r\n");
    testing_ui::TypeText(note, "g");
    EXPECT_EQ(note.GetWindowText(), "abcdef\r\n");
}

TEST_F(ControlsTest, MultiLineEditScrollsByLines) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE,
                            CRect(0, 0, 100, 60), &parent, 5));
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line\r\n";
    edit.SetWindowText(text);
    testing_ui::ProcessEvents();
    auto* box = qobject_cast<QPlainTextEdit*>(edit.GetWidget());
    ASSERT_NE(box, nullptr);
    const QScrollBar* bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(edit.LineScroll(3));
    EXPECT_EQ(bar->value(), 3);
    EXPECT_TRUE(edit.LineScroll(edit.GetLineCount()));
    EXPECT_EQ(bar->value(), bar->maximum()) << "it stops at the last line";
    EXPECT_TRUE(edit.LineScroll(-1000));
    EXPECT_EQ(bar->value(), 0);
    CEdit line;
    ASSERT_TRUE(line.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 100, 90), &parent, 6));
    EXPECT_FALSE(line.LineScroll(1));
}

TEST_F(ControlsTest, AppendPutsTheTextAtTheEndAndALineLimitDropsTheOldestLines) {
    CEdit box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                           CRect(0, 0, 100, 60), &parent, 5));
    box.SetWindowText("one");
    box.SetSel(0, 1);
    box.AppendText("\r\ntwo");
    EXPECT_EQ(box.GetWindowText(), "one\r\ntwo");
    int start = -1, end = -1;
    box.GetSel(start, end);
    EXPECT_EQ(start, 8) << "the caret after the text appended, as SetSel at the end and ReplaceSel";
    EXPECT_EQ(end, 8);
    // It keeps its last two lines, and up to twice as many until the oldest go in one step.
    EXPECT_TRUE(box.SetLineLimit(2));
    box.AppendText("\r\nthree");
    EXPECT_EQ(box.GetWindowText(), "one\r\ntwo\r\nthree");
    box.AppendText("\r\nfour\r\nfive");
    EXPECT_EQ(box.GetWindowText(), "four\r\nfive") << "the oldest lines went";
    EXPECT_EQ(box.GetLineCount(), 2);
    testing_ui::ProcessEvents();
    auto* widget = qobject_cast<QPlainTextEdit*>(box.GetWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->viewport()->rect().contains(widget->cursorRect())) << "the last line shows";

    CEdit line;
    ASSERT_TRUE(line.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 100, 90), &parent, 6));
    line.SetWindowText("ab");
    line.AppendText("cd");
    EXPECT_EQ(line.GetWindowText(), "abcd");
    EXPECT_FALSE(line.SetLineLimit(3));
}

// A log box that already holds a long text takes each new line in the time of the line: a box
// that read its text back for every line would take many minutes here.
TEST_F(ControlsTest, AppendTakesTheTimeOfWhatIsAppendedNotOfWhatTheEditHolds) {
    CEdit box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                           CRect(0, 0, 200, 100), &parent, 5));
    constexpr int kHeld = 100000;
    constexpr int kAppended = 3000;
    std::string text;
    for (int i = 0; i < kHeld; ++i)
        text += "127.0.0.5 : Refused " + std::to_string(i) + "\r\n";
    box.SetWindowText(text.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kAppended; ++i)
        box.AppendText(("\r\nline " + std::to_string(i)).c_str());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_EQ(box.GetLineCount(), kHeld + kAppended + 1);
}

TEST_F(ControlsTest, ComboReportsOnlyTheUsersSelection) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &parent, 9));
    EXPECT_EQ(combo.AddString("one"), 0);
    EXPECT_EQ(combo.AddString("two"), 1);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "adding items selects none";
    combo.SetItemData(1, 42);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetItemData(1), 42u);
    EXPECT_EQ(combo.GetWindowText(), "two");
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 0u);
    // The user picks an item in the list.
    static_cast<QComboBox*>(combo.GetWidget())->setCurrentIndex(0);
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 1u);
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo.GetLBTextLen(7), CB_ERR);
    EXPECT_EQ(combo.FindStringExact(-1, "TWO"), 1);
    EXPECT_EQ(combo.DeleteString(0), 1);
}

TEST_F(ControlsTest, ListBoxItemsAndSelection) {
    CListBox list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, CRect(0, 0, 100, 100), &parent, 11));
    list.AddString("pear");
    list.AddString("apple");
    std::string text;
    list.GetText(0, text);
    EXPECT_EQ(text, "apple") << "a sorted list box keeps its order";
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0u);
    CRect item;
    list.GetItemRect(0, &item);
    testing_ui::Click(list, item.CenterPoint());
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1u);
    EXPECT_EQ(list.GetItemRect(5, &item), LB_ERR);
}

TEST_F(ControlsTest, ProgressRangePositionAndStep) {
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 20));
    bar.SetRange(0, 1);
    bar.SetStep(1);
    EXPECT_EQ(bar.StepIt(), 0);
    EXPECT_EQ(bar.GetPos(), 1);
    EXPECT_EQ(bar.StepIt(), 1);
    EXPECT_EQ(bar.GetPos(), 0) << "stepping past the end starts again";
    bar.SetRange32(0, 100);
    bar.SetPos(150);
    EXPECT_EQ(bar.GetPos(), 100);
}

TEST_F(ControlsTest, SliderTellsTheParentOfTheUsersMovesOnly) {
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 0, 200, 30), &parent, 30));
    slider.SetRange(0, 10);
    slider.SetPos(4);
    EXPECT_TRUE(parent.heard.empty());
    static_cast<QSlider*>(slider.GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(parent.heard[0].code, static_cast<UINT>(TB_LINEDOWN));
    EXPECT_EQ(parent.heard[0].pos, 5);
    EXPECT_EQ(parent.heard[0].id, 30);
}

TEST_F(ControlsTest, SpinAsksTheParentAndWritesItsBuddy) {
    CEdit buddy;
    CSpinButtonCtrl spin;
    buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 40);
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, CRect(50, 0, 66, 20), &parent, 41));
    spin.SetBuddy(&buddy);
    spin.SetRange32(0, 3);
    spin.SetPos(2);
    EXPECT_EQ(buddy.GetWindowText(), "2");
    CRect r;
    spin.GetClientRect(&r);
    const CPoint up(r.CenterPoint().x, 2), down(r.CenterPoint().x, r.bottom - 2);
    testing_ui::Click(spin, up);
    EXPECT_EQ(spin.GetPos(), 3);
    testing_ui::Click(spin, up);
    EXPECT_EQ(spin.GetPos(), 3) << "the position stops at the end of the range";
    parent.deltaAnswer = 1; // the parent refuses
    testing_ui::Click(spin, down);
    EXPECT_EQ(spin.GetPos(), 3);
    parent.deltaAnswer = 0;
    testing_ui::Click(spin, down);
    EXPECT_EQ(spin.GetPos(), 2);
    EXPECT_EQ(buddy.GetWindowText(), "2");
    EXPECT_EQ(Count(WM_NOTIFY, UDN_DELTAPOS), 4u);
    EXPECT_EQ(Count(WM_VSCROLL, SB_THUMBPOSITION), 2u);
}

TEST_F(ControlsTest, ScrollBarWaitsForItsParentToMove) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &parent, 50));
    bar.SetScrollRange(0, 20);
    bar.SetScrollPos(5);
    static_cast<QScrollBar*>(bar.GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.GetScrollPos(), 5);
    ASSERT_FALSE(parent.heard.empty());
    EXPECT_EQ(parent.heard[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(parent.heard[0].code, static_cast<UINT>(SB_LINEDOWN));
    EXPECT_EQ(Count(WM_VSCROLL, SB_ENDSCROLL), 1u);
}

TEST_F(ControlsTest, StaticWithNotifyReportsClicks) {
    CStatic plain, notify;
    plain.Create("plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 60);
    notify.Create("notify", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 30, 50, 50), &parent, 61);
    testing_ui::ClickControl(parent, 60);
    testing_ui::ClickControl(parent, 61);
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].id, 61);
    EXPECT_EQ(notify.GetWindowText(), "notify");
}

} // namespace
