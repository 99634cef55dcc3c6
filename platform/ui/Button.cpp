/*
 * Puts the window system's button styles and messages on top of Qt buttons. CreateWidget picks a
 * Qt widget by the type in the style, and AttachClass joins it to its window: Qt's clicked signal
 * becomes BN_CLICKED, and the class procedure answers text and check messages from the widget. The
 * check state lives in the widget, so GetCheck and SetCheck send messages instead of using a
 * field. Owner-drawn buttons go another way: OnPaint sends WM_DRAWITEM to the parent, and
 * OnChildNotify passes it to DrawItem when it comes back.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/PaintDC.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// Check boxes and radio buttons whose styles say "manual" do not change their check on a click:
// the owner sets it when it hears BN_CLICKED.
class CheckWidget : public QCheckBox {
public:
    CheckWidget(QWidget* parent, bool autoCheck) : QCheckBox(parent), m_auto(autoCheck) {}

protected:
    // Qt calls this on a click before it emits clicked, so an automatic box already has its new
    // check when the owner hears of the click, and a manual one still has the old.
    void nextCheckState() override {
        if (m_auto)
            QCheckBox::nextCheckState();
    }
    // The whole control answers a click, as on Windows, not only the box and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool m_auto;
};

// A push-like check box: a push button that stays down while checked; a manual one leaves the
// turning to its owner.
class ToggleWidget : public QPushButton {
public:
    ToggleWidget(QWidget* parent, bool autoCheck) : QPushButton(parent), m_auto(autoCheck) {
        // Keeps a dialog from making this its default button when it gets the focus.
        setAutoDefault(false);
        setCheckable(true);
    }

protected:
    void nextCheckState() override {
        if (m_auto)
            QPushButton::nextCheckState();
    }

private:
    bool m_auto;
};

// A radio button that a click can turn on but not off. Qt's own exclusion is disabled because it
// would take the parent's radio buttons as one group and would not let the checked one be cleared;
// ClearRadioGroup does this work by WS_GROUP instead.
class RadioWidget : public QRadioButton {
public:
    RadioWidget(QWidget* parent, bool autoCheck) : QRadioButton(parent), m_auto(autoCheck) {
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {
        // The base version would toggle, so a second click would turn the button off.
        if (m_auto && !isChecked())
            setChecked(true);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool m_auto;
};

// A group box as the window system draws it: an etched frame whose top line runs through the
// middle of the caption, the caption on the face colour a little in from the left. Controls that a
// template places just below the caption stay clear of the frame.
class GroupWidget : public QGroupBox {
public:
    explicit GroupWidget(QWidget* parent) : QGroupBox(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        // One pixel is left at the right and bottom for the light rectangle, which is drawn one
        // pixel down and right of the dark one. At a width of 100, the dark sides fall on columns
        // 0 and 98, the light ones on 1 and 99.
        const QRect frame = rect().adjusted(0, top, -1, -1);
        const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        p.setPen(shadow);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(light);
        p.drawRect(frame.adjusted(1, 1, 0, 0));
        const QString caption = title();
        if (caption.isEmpty())
            return;
        constexpr int kCaptionInset = 8;
        constexpr int kCaptionPad = 2;
        QRect box(kCaptionInset, 0, fm.horizontalAdvance(caption) + 2 * kCaptionPad, fm.height());
        box = box.intersected(rect());
        // Wipes the frame's top lines behind the caption, so it must come after the rectangles and
        // before the text.
        p.fillRect(box, palette().color(QPalette::Window));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        style()->drawItemText(&p, box.adjusted(kCaptionPad, 0, 0, 0),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic, palette(), isEnabled(),
                              caption);
    }
};

// The type is a number within the style, not a set of flags, so it is compared for equality after
// masking.
DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

// An automatic radio button clears the other automatic radio buttons of its group: the controls
// from the last one with WS_GROUP up to the next one with WS_GROUP.
void ClearRadioGroup(HWND hwnd) {
    ui::WindowData* d = ui::HandleTable::Data(hwnd);
    if (!d || !d->parent)
        return;
    const std::vector<HWND> siblings = ui::HandleTable::Children(d->parent);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end())
        return;
    // Goes back to the start of the group, which may be the button itself, or to the first sibling
    // when none carries WS_GROUP. With automatic radio buttons A (WS_GROUP), B, C and D
    // (WS_GROUP), a click on C starts at A, clears A and B, and stops at D.
    auto first = it;
    while (first != siblings.begin()) {
        ui::WindowData* s = ui::HandleTable::Data(*first);
        if (s && (s->style & WS_GROUP))
            break;
        --first;
    }
    for (auto s = first; s != siblings.end(); ++s) {
        ui::WindowData* sd = ui::HandleTable::Data(*s);
        if (!sd)
            continue;
        if (s != first && (sd->style & WS_GROUP))
            break;
        // setChecked emits no clicked signal, so the cleared buttons send no BN_CLICKED.
        if (*s != hwnd && ButtonType(sd->style) == BS_AUTORADIOBUTTON)
            if (auto* r = qobject_cast<QRadioButton*>(sd->widget.data()))
                r->setChecked(false);
    }
}

} // namespace

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "BUTTON", caption, style, rect, parent, id);
}

QWidget* CButton::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    switch (ButtonType(style)) {
    case BS_CHECKBOX:
    case BS_3STATE:
        if ((style & BS_PUSHLIKE) && ButtonType(style) == BS_CHECKBOX)
            return new ToggleWidget(parentWidget, false);
        // A BS_3STATE box has no third state yet; BM_SETCHECK adds it when it is first asked for.
        return new CheckWidget(parentWidget, false);
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE: {
        if ((style & BS_PUSHLIKE) && ButtonType(style) == BS_AUTOCHECKBOX)
            return new ToggleWidget(parentWidget, true);
        auto* box = new CheckWidget(parentWidget, true);
        box->setTristate(ButtonType(style) == BS_AUTO3STATE);
        return box;
    }
    case BS_RADIOBUTTON:
        return new RadioWidget(parentWidget, false);
    case BS_AUTORADIOBUTTON:
        return new RadioWidget(parentWidget, true);
    case BS_GROUPBOX: {
        // A group box only frames the controls inside it: it lies beneath every sibling and lets
        // the mouse through to them.
        auto* group = new GroupWidget(parentWidget);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->lower();
        return group;
    }
    // Plain, default and owner-drawn buttons end here, as do types not named above.
    default: {
        auto* button = new QPushButton(parentWidget);
        button->setAutoDefault(false);
        button->setDefault(ButtonType(style) == BS_DEFPUSHBUTTON);
        return button;
    }
    }
}

void CButton::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    ui::WatchCtlColor(hwnd, d->widget.data(), CTLCOLOR_BTN);
    // This pointer turns null when Qt deletes the widget, so the class procedure can tell that it
    // is gone.
    QPointer<QWidget> widget = d->widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget.data())) {
        // The group is cleared before the parent is told, so a parent that reads the checks in its
        // handler no longer finds the old button on. The window is looked up anew at each click
        // because it may be gone by then.
        QObject::connect(button, &QAbstractButton::clicked, [hwnd] {
            if (ui::WindowData* wd = ui::HandleTable::Data(hwnd);
                wd && ButtonType(wd->style) == BS_AUTORADIOBUTTON)
                ClearRadioGroup(hwnd);
            ui::NotifyCommand(hwnd, BN_CLICKED);
        });
    }
    // Returns true when the message is dealt with and result is set; false, also once the widget
    // is gone, means it was not answered.
    d->classProc = [hwnd, widget](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!widget)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(widget.data());
        auto* group = qobject_cast<QGroupBox*>(widget.data());
        switch (message) {
        case WM_SETTEXT: {
            const QString text = ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (button)
                button->setText(text);
            else if (group)
                group->setTitle(text);
            result = TRUE;
            return true;
        }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            const std::string text = ui::ToStd(button ? button->text() : group ? group->title() : QString());
            result = message == WM_GETTEXT ? ui::CopyText(text, wParam, lParam)
                                           : static_cast<LRESULT>(text.size());
            return true;
        }
        // Only a QCheckBox has a third state; push-like boxes and radio buttons answer on or off,
        // push buttons and group boxes always off.
        case BM_GETCHECK:
            if (auto* box = qobject_cast<QCheckBox*>(widget.data()))
                result = box->checkState() == Qt::Checked            ? BST_CHECKED
                         : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                     : BST_UNCHECKED;
            else
                result =
                    (button && button->isCheckable() && button->isChecked()) ? BST_CHECKED : BST_UNCHECKED;
            return true;
        // Setting the check by message sends no BN_CLICKED and does not clear the other radio
        // buttons of the group.
        case BM_SETCHECK:
            if (auto* box = qobject_cast<QCheckBox*>(widget.data())) {
                if (wParam == BST_INDETERMINATE)
                    box->setTristate(true);
                box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                                   : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                 : Qt::Unchecked);
            } else if (auto* radio = qobject_cast<QRadioButton*>(widget.data())) {
                radio->setChecked(wParam == BST_CHECKED);
            } else if (button && button->isCheckable()) {
                button->setChecked(wParam == BST_CHECKED);
            }
            result = 0;
            return true;
        case BM_GETSTATE:
            result = button && button->isDown() ? BST_PUSHED : 0;
            if (button && button->isCheckable() && button->isChecked())
                result |= BST_CHECKED;
            return true;
        case BM_SETSTATE:
            if (button)
                button->setDown(wParam != 0);
            result = 0;
            return true;
        case BM_CLICK:
            // This takes the same path as the mouse, with the check change, the group clearing and
            // BN_CLICKED.
            if (button && button->isEnabled())
                button->click();
            result = 0;
            return true;
        case WM_STYLECHANGED:
            // lParam is read as the new style itself. Only the default mark follows it; the kind
            // of widget stays as created.
            if (auto* push = qobject_cast<QPushButton*>(widget.data()))
                push->setDefault(ButtonType(static_cast<DWORD>(lParam)) == BS_DEFPUSHBUTTON);
            result = 0;
            return true;
        default:
            (void)hwnd;
            return false;
        }
    };
}

int CButton::GetCheck() const {
    return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const {
    return static_cast<UINT>(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE));
}

void CButton::SetState(BOOL highlight) {
    SendMessage(BM_SETSTATE, highlight ? 1 : 0);
}

UINT CButton::GetButtonStyle() const {
    return GetStyle() & 0xFFFF;
}

void CButton::SetButtonStyle(UINT style, BOOL) {
    // The whole low word is replaced, so a flag such as BS_PUSHLIKE is lost unless the caller
    // passes it again.
    ModifyStyle(0xFFFF, style & 0xFFFF);
}

// Draws nothing unless a derived class overrides it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// An owner-drawn button asks its parent to draw it (the parent hands it back to DrawItem).
void CButton::OnPaint() {
    if (ButtonType(GetStyle()) != BS_OWNERDRAW) {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    UINT state = 0;
    if (GetState() & BST_PUSHED)
        state |= ODS_SELECTED;
    if (!IsWindowEnabled())
        state |= ODS_DISABLED;
    if (::GetFocus() == m_hWnd)
        state |= ODS_FOCUS;
    // The structure and the device context live on the stack, which works because SendMessage
    // returns only after the parent has handled the message. Without a parent nothing is drawn.
    DRAWITEMSTRUCT dis{
        ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state, m_hWnd, &dc, r, 0};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}
