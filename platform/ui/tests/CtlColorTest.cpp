// Control colours: before a control paints, its parent answers the control's colour request with
// a text colour and background mode on the device context and a brush; the control paints with
// them (checked in grabbed pictures), and goes back to its own look when the parent stops.
#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Static.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <functional>
#include <vector>

namespace {

constexpr COLORREF kPaneBlue = RGB(0, 32, 66);
constexpr COLORREF kText = RGB(230, 30, 30); // far from anything the controls draw of their own

struct Request {
    UINT kind;
    HWND control;
    int bkMode;
};

// A parent that colours its controls by kind, as the status monitor's panes do.
class Parent : public CWnd {
public:
    Parent() : brush(kPaneBlue) {}
    std::vector<Request> requests;
    bool colouring = true;
    CBrush brush;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
        requests.push_back({kind, wnd ? wnd->m_hWnd : nullptr, dc->GetBkMode()});
        if (!colouring)
            return CWnd::OnCtlColor(dc, wnd, kind);
        dc->SetTextColor(kText);
        dc->SetBkMode(TRANSPARENT);
        return brush;
    }
};

bool Near(QRgb pixel, COLORREF c, int tolerance = 24) {
    return std::abs(qRed(pixel) - GetRValue(c)) <= tolerance &&
           std::abs(qGreen(pixel) - GetGValue(c)) <= tolerance &&
           std::abs(qBlue(pixel) - GetBValue(c)) <= tolerance;
}

// Pixels of the picture close to the colour.
int Count(const QImage& image, COLORREF c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

class CtlColorTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(parent.Create(nullptr, "pane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    // The window as it shows once it has painted with its colours (a changed answer repaints
    // it), background erased.
    QImage Shown(CWnd& wnd) {
        wnd.Invalidate();
        testing_ui::Grab(wnd);
        wnd.Invalidate();
        return testing_ui::Grab(wnd);
    }
    Parent parent;
};

TEST_F(CtlColorTest, EachControlKindAsksItsParentAndPaintsWithTheAnswer) {
    CStatic label;
    CEdit edit;
    CListBox list;
    CButton check;
    ASSERT_TRUE(label.Create("WWWWWW", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 40), &parent, 1));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 50, 150, 80), &parent, 2));
    edit.SetWindowText("WWWWWW");
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 90, 150, 170), &parent, 3));
    list.AddString("WWWWWW");
    ASSERT_TRUE(check.Create("WWWWWW", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 180, 150, 210),
                             &parent, 4));

    struct Case {
        const char* name;
        CWnd* control;
        UINT kind;
    };
    const Case cases[] = {
        {"static", &label, CTLCOLOR_STATIC},
        {"edit", &edit, CTLCOLOR_EDIT},
        {"list box", &list, CTLCOLOR_LISTBOX},
        {"check box", &check, CTLCOLOR_BTN},
    };
    for (const Case& c : cases) {
        parent.requests.clear();
        const QImage image = Shown(*c.control);
        ASSERT_FALSE(parent.requests.empty()) << c.name;
        EXPECT_EQ(parent.requests.back().kind, c.kind) << c.name;
        EXPECT_EQ(parent.requests.back().control, c.control->m_hWnd) << c.name;
        EXPECT_EQ(parent.requests.back().bkMode, OPAQUE) << c.name << ": the context starts opaque";
        const int area = image.width() * image.height();
        EXPECT_GT(Count(image, kPaneBlue), area / 3) << c.name << ": the brush fills the background";
        EXPECT_GT(Count(image, kText), 10) << c.name << ": the text is drawn in the text colour";
    }
}

TEST_F(CtlColorTest, AStaticGoesBackToItsOwnLookWhenTheParentStopsColouring) {
    CStatic label;
    ASSERT_TRUE(label.Create("WWWWWW", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 40), &parent, 1));
    const QImage coloured = Shown(label);
    EXPECT_TRUE(Near(coloured.pixel(coloured.width() - 2, coloured.height() - 2), kPaneBlue));
    parent.colouring = false;
    label.Invalidate();
    const QImage own = Shown(label);
    EXPECT_FALSE(Near(own.pixel(own.width() - 2, own.height() - 2), kPaneBlue));
    EXPECT_EQ(Count(own, kText), 0);
    EXPECT_GT(Count(own, RGB(0, 0, 0)), 10) << "the text in the window text colour again";
}

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, 1001, 10, 10, 80, 12, "WWWWWWWWWW", WS_VISIBLE},
};
constexpr ui::DlgTemplate kTemplate{500, 0, 0, 160, 100, "form", WS_POPUP | WS_VISIBLE, nullptr, 0, kItems};

// A form that paints its background and statics with its own brush, through one handler.
class Form : public CDialog {
public:
    Form() : CDialog(kTemplate), brush(kPaneBlue) {}
    std::vector<UINT> kinds;
    CBrush brush;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT kind) override {
        kinds.push_back(kind);
        dc->SetTextColor(kText);
        dc->SetBkMode(TRANSPARENT);
        return brush;
    }
};

TEST_F(CtlColorTest, ADialogAsksItselfForItsBackground) {
    Form form;
    ASSERT_TRUE(form.Create());
    const QImage image = Shown(form);
    EXPECT_NE(std::find(form.kinds.begin(), form.kinds.end(), CTLCOLOR_DLG), form.kinds.end());
    EXPECT_NE(std::find(form.kinds.begin(), form.kinds.end(), CTLCOLOR_STATIC), form.kinds.end());
    EXPECT_TRUE(Near(image.pixel(image.width() - 3, image.height() - 3), kPaneBlue)) << "the form's own area";
    EXPECT_GT(Count(image, kText), 10) << "its static";
}

} // namespace
