// How a dialog stands as its template draws it, checked in grabbed pictures: a drop-down combo box
// is a one-line field whose list drops to the template's height; dialog units follow the font in
// use, so a text fits the control its template gives it; the template's first control lies on top
// and a group box beneath the controls it frames; a window painted again is erased first unless it
// asked not to be; a window holding the capture hears the mouse leave it.
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Font.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SizeLimits.h"
#include "platform/ui/Static.h"
#include "testing/ui/Input.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

namespace {

constexpr int kDrive = 1101;
constexpr int kPriority = 1102;
constexpr int kSimple = 1103;
constexpr int kBelow = 1104;
constexpr int kLabel = 1105;
constexpr int kPicture = 1106;
constexpr int kGroup = 1107;
constexpr int kInside = 1108;
constexpr int kLongText = 1109;

// A drop-down and a drop-list box over a check box, as the backup and options dialogs place them
// (the box's rectangle runs down over the check box: it is the height of the dropped list); a
// simple box; a label over a list placed after it (a picture behind its labels); a check box inside a group
// box that comes after it; a label as long as its text in the template's font.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ComboBox, kDrive, 10, 10, 80, 90, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ui::Ctl::ComboBox, kPriority, 100, 10, 80, 60, "", WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP},
    {ui::Ctl::ComboBox, kSimple, 190, 10, 60, 60, "", WS_VISIBLE | CBS_SIMPLE | WS_TABSTOP},
    {ui::Ctl::Button, kBelow, 10, 30, 160, 10, "Delete old data when free space insufficient",
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ui::Ctl::Static, kLabel, 10, 80, 60, 8, "Scale", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListBox, kPicture, 5, 75, 120, 20, "", WS_VISIBLE | WS_BORDER},
    {ui::Ctl::Button, kInside, 140, 90, 60, 10, "Inside", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ui::Ctl::Button, kGroup, 130, 78, 110, 30, "Group", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, kLongText, 10, 110, 150, 8, "Synchronize System Clock with NTP Server",
     WS_VISIBLE | SS_LEFT},
};
constexpr ui::DlgTemplate kTemplate{
    600, 0, 0, 260, 130, "Layout", WS_POPUP | WS_CAPTION | DS_MODALFRAME, nullptr, 0, kItems};

class LayoutDlg : public CDialog {
public:
    LayoutDlg() : CDialog(kTemplate) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (int id : {kDrive, kPriority, kSimple})
            for (const char* text : {"C:\\", "E:\\", "F:\\", "G:\\", "H:\\", "I:\\", "J:\\", "K:\\", "L:\\"})
                static_cast<CComboBox*>(GetDlgItem(id))->AddString(text);
        static_cast<CComboBox*>(GetDlgItem(kDrive))->SetCurSel(0);
        return TRUE;
    }
};

// The share of the control's text (its dark pixels in its own picture) that the dialog's picture
// shows where the control stands: near 1 when nothing covers it.
double ShownShare(const QImage& dialog, const CRect& at, const QImage& control) {
    if (control.isNull() || control.width() != at.Width() || control.height() != at.Height())
        return 0;
    auto dark = [](QRgb p) { return qGray(p) < 110; };
    long text = 0, shown = 0;
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            if (dark(control.pixel(x, y))) {
                ++text;
                shown += dark(dialog.pixel(at.left + x, at.top + y)) ? 1 : 0;
            }
    return text ? static_cast<double>(shown) / static_cast<double>(text) : 0;
}

class TemplateLayoutTest : public testing_ui::UiTest {
protected:
    static CRect ClientRect(CDialog& dlg, int id) {
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }
    static CRect Mapped(CDialog& dlg, CRect units) {
        dlg.MapDialogRect(&units);
        return units;
    }
};

TEST_F(TemplateLayoutTest, ADroppingComboIsAOneLineFieldWhoseListDropsToTheTemplatesHeight) {
    LayoutDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testing_ui::ProcessEvents();
    // One line: no taller than the style's own one-line box, and the same for both kinds.
    const int line = ClientRect(dlg, kDrive).Height();
    EXPECT_LE(line, static_cast<QComboBox*>(dlg.GetDlgItem(kDrive)->GetWidget())->sizeHint().height());
    for (int id : {kDrive, kPriority}) {
        const CRect field = ClientRect(dlg, id);
        EXPECT_EQ(field.Height(), line) << id;
        EXPECT_LT(field.bottom, ClientRect(dlg, kBelow).top)
            << id << ": the closed field leaves the check box free";
    }
    // The list shows as many items as the template's height holds below the field.
    auto* drive = static_cast<QComboBox*>(dlg.GetDlgItem(kDrive)->GetWidget());
    const int listHeight = Mapped(dlg, CRect(0, 0, 0, 90)).Height() - line;
    EXPECT_EQ(drive->maxVisibleItems(), listHeight / drive->view()->sizeHintForRow(0));
    // A simple box shows its list always: it keeps the whole rectangle.
    EXPECT_EQ(ClientRect(dlg, kSimple).Height(), Mapped(dlg, CRect(0, 0, 0, 60)).Height());
    // Placed again, the box keeps its field and takes the new height as its list's.
    dlg.GetDlgItem(kDrive)->MoveWindow(10, 10, 120, 300);
    EXPECT_EQ(ClientRect(dlg, kDrive).Height(), line);
    EXPECT_GT(drive->maxVisibleItems(), listHeight / drive->view()->sizeHintForRow(0));
    // In the picture, the check box below the boxes shows its whole text.
    EXPECT_GT(
        ShownShare(testing_ui::Grab(dlg), ClientRect(dlg, kBelow), testing_ui::Grab(*dlg.GetDlgItem(kBelow))),
        0.98);
}

TEST_F(TemplateLayoutTest, DialogUnitsFollowTheFontSoTextsFitTheirControls) {
    LayoutDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testing_ui::ProcessEvents();
    // The check over the whole dialog finds no text cut, no field too tall and no overlap the
    // template does not mean (the label over the list and the check box in its group).
    constexpr testing_ui::AllowedOverlap kMeant[] = {{kLabel, kPicture, "the label stands on the picture"}};
    EXPECT_EQ(testing_ui::CheckLayout(dlg, "LayoutDlg", kMeant), std::vector<std::string>{});
}

TEST_F(TemplateLayoutTest, TheCheckNamesWhatAPersonWouldSeeWrong) {
    // A combo box given its full height by hand, a label too short for its text and a button over
    // a label: the check names each with its control ids.
    LayoutDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.GetDlgItem(kDrive)->GetWidget()->resize(120, 150);
    dlg.GetDlgItem(kLongText)->MoveWindow(ClientRect(dlg, kLongText).left, ClientRect(dlg, kLongText).top, 40,
                                          12);
    const CRect label = ClientRect(dlg, kLabel);
    dlg.GetDlgItem(kInside)->MoveWindow(label.left, label.top, 60, 14);
    testing_ui::ProcessEvents();
    const std::vector<std::string> faults = testing_ui::CheckLayout(dlg, "LayoutDlg");
    auto names = [&](const std::string& a, const std::string& b) {
        for (const std::string& f : faults)
            if (f.find(a) != std::string::npos && f.find(b) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(names("control 1101", "one line is")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(names("control 1109", "the caption needs")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(names("control 1105", "control 1108")) << ::testing::PrintToString(faults);
}

TEST_F(TemplateLayoutTest, TheTemplatesFirstControlLiesOnTopAndAGroupBoxBeneathAll) {
    LayoutDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testing_ui::ProcessEvents();
    // The label comes before the white list behind it: its text is seen.
    EXPECT_GT(
        ShownShare(testing_ui::Grab(dlg), ClientRect(dlg, kLabel), testing_ui::Grab(*dlg.GetDlgItem(kLabel))),
        0.98);
    // The check box comes before its group box; a click on it reaches it through the group.
    EXPECT_EQ(dlg.IsDlgButtonChecked(kInside), 0u);
    const CRect inside = ClientRect(dlg, kInside);
    testing_ui::Click(dlg, CPoint(inside.left + 4, inside.CenterPoint().y));
    EXPECT_EQ(dlg.IsDlgButtonChecked(kInside), 1u);
}

// A window that paints a text on a transparent background over its erased background, as the main
// window paints its date.
class TextPainter : public CWnd {
public:
    int paints = 0;
    std::vector<CPoint> marks;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(0, 40, 80));
        return TRUE;
    }
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        CFont font;
        font.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                        "Arial");
        CFont* old = dc.SelectObject(&font);
        dc.TextOut(4, 4, "2024-06-01 DirectX");
        dc.SelectObject(old);
        for (const CPoint& p : marks)
            dc.FillSolidRect(p.x, p.y, 4, 4, RGB(255, 0, 0));
    }
};

class PaintTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        ASSERT_TRUE(
            window.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, CRect(0, 0, 220, 60), nullptr, 0));
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        window.DestroyWindow();
        testing_ui::UiTest::TearDown();
    }
    // What the screen shows of the window (the window system's copy, not a fresh paint).
    QImage OnScreen() {
        testing_ui::ProcessEvents();
        QWidget* w = window.GetWidget();
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    TextPainter window;
};

TEST_F(PaintTest, ATextPaintedAgainAndAgainStaysAsThinAsOnce) {
    const QImage once = OnScreen();
    ASSERT_FALSE(once.isNull());
    const int before = window.paints;
    for (int i = 0; i < 10; ++i) {
        window.GetWidget()->update();
        testing_ui::ProcessEvents();
    }
    EXPECT_GT(window.paints, before);
    EXPECT_EQ(OnScreen(), once);
}

TEST_F(PaintTest, APaintAskedWithoutErasingKeepsWhatWasDrawnAndOneWithErasingWipesIt) {
    window.marks = {CPoint(150, 40)};
    window.Invalidate(TRUE);
    testing_ui::ProcessEvents();
    window.marks = {CPoint(180, 40)};
    window.InvalidateRect(nullptr, FALSE);
    const QImage kept = OnScreen();
    EXPECT_EQ(kept.pixel(151, 41), qRgb(255, 0, 0)) << "the earlier mark stays";
    EXPECT_EQ(kept.pixel(181, 41), qRgb(255, 0, 0));
    window.Invalidate(TRUE);
    const QImage wiped = OnScreen();
    EXPECT_NE(wiped.pixel(151, 41), qRgb(255, 0, 0)) << "an erasing paint wipes it";
    EXPECT_EQ(wiped.pixel(181, 41), qRgb(255, 0, 0));
}

// A window that takes the capture when the mouse comes over it and lets it go when a move lands
// outside it, as the skinned buttons end their hover.
class Hover : public CWnd {
public:
    bool hovering = false;

protected:
    void OnMouseMove(UINT, CPoint point) override {
        CRect client;
        GetClientRect(&client);
        if (GetCapture() == this && !client.PtInRect(point)) {
            hovering = false;
            ::ReleaseCapture();
            return;
        }
        hovering = true;
        SetCapture();
    }
};

TEST_F(TemplateLayoutTest, AWindowHoldingTheCaptureHearsTheMouseLeaveIt) {
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    Hover button;
    ASSERT_TRUE(
        button.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &parent, 7));
    testing_ui::MoveMouse(button, CPoint(5, 5));
    ASSERT_TRUE(button.hovering);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.GetWidget(), &leave);
    EXPECT_FALSE(button.hovering) << "the hover ends when the mouse leaves";
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    button.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(TemplateLayoutTest, ATopLevelWindowIsKeptOnTheScreen) {
    LayoutDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    QWidget* w = dlg.GetWidget();
    const QRect screen = w->screen()->availableGeometry();
    w->move(screen.right() - 20, screen.bottom() - 20);
    ui::KeepOnScreen(w);
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << "the window came back onto the screen";
}

} // namespace
