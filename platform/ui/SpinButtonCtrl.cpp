/*
 * Builds an up-down control from two arrow buttons and keeps its range, position and buddy window
 * in a SpinState shared by the button handlers and the message handler. A click runs Step, which
 * asks the parent first, then moves the position, writes it into the buddy and reports it as a
 * scroll message. The program's calls arrive as UDM_ messages at the classProc set up by
 * AttachClass; they change the same state but send the parent no scroll message.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"

#include <QBoxLayout>
#include <QPointer>
#include <QToolButton>

#include <memory>
#include <string>

namespace {

// The control's range and position; the defaults are the control's own (lower 100, upper 0).
struct SpinState {
    int lower = 100;
    int upper = 0;
    int pos = 0;
    // The window that shows the position, or null; the handle is kept here without owning the
    // window.
    HWND buddy = nullptr;
};

// The two arrows, sharing the control's area evenly. Upright, the up arrow lies above the down
// arrow; lying flat, the right arrow plays the part of up and stands last.
class SpinWidget : public QWidget {
public:
    SpinWidget(QWidget* parent, bool horizontal) : QWidget(parent) {
        QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QVBoxLayout(this));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        up = new QToolButton(this);
        down = new QToolButton(this);
        up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            // A button held down keeps emitting clicked, so each repeat runs a full Step. Taking
            // no focus, the buttons leave the keyboard with the field being edited.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        if (horizontal) {
            layout->addWidget(down);
            layout->addWidget(up);
        } else {
            layout->addWidget(up);
            layout->addWidget(down);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

void ShowInBuddy(const SpinState& s, DWORD style) {
    // The position is written out only under UDS_SETBUDDYINT; otherwise a buddy is remembered but
    // its text is left alone.
    if (s.buddy && (style & UDS_SETBUDDYINT)) {
        const std::string text = std::to_string(s.pos);
        ::SendMessage(s.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// One step up (+1) or down (-1) by the user.
void Step(HWND hwnd, SpinState& s, int direction) {
    ui::WindowData* d = ui::HandleTable::Data(hwnd);
    if (!d)
        return;
    // Up means towards upper, even when upper is the smaller number: with the default lower 100
    // and upper 0, the up arrow gives -1.
    const int delta = (s.upper >= s.lower ? 1 : -1) * direction;
    NMUPDOWN nm{};
    nm.iPos = s.pos;
    nm.iDelta = delta;
    // The parent may refuse the step by a nonzero answer, or change its size by writing another
    // iDelta, which is why the sum below uses nm.iDelta and not delta.
    if (ui::NotifyParent(hwnd, &nm.hdr, UDN_DELTAPOS) != 0)
        return;
    const int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    // Added in long long, so a large iDelta cannot overflow before the limits are applied. In a
    // range of 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and stays 10
    // without it.
    long long next = static_cast<long long>(s.pos) + nm.iDelta;
    if (next < lo)
        next = (d->style & UDS_WRAP) ? hi : lo;
    else if (next > hi)
        next = (d->style & UDS_WRAP) ? lo : hi;
    // Pushing against an end without wrapping changes nothing, so neither buddy nor parent hears
    // of it.
    if (next == s.pos && !(d->style & UDS_WRAP))
        return;
    s.pos = static_cast<int>(next);
    // The buddy is updated first, so the parent finds the new text there when the scroll message
    // arrives.
    ShowInBuddy(s, d->style);
    if (d->parent)
        ::SendMessage(d->parent, (d->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                      MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(s.pos)), LparamFromHwnd(hwnd));
}

} // namespace

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "msctls_updown32", nullptr, style, rect, parent, id);
}

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    return new SpinWidget(parentWidget, (style & UDS_HORZ) != 0);
}

void CSpinButtonCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    // The cast is unchecked and relies on CreateWidget having made a SpinWidget.
    auto* spin = static_cast<SpinWidget*>(d->widget.data());
    // The handlers hold the state jointly, so it lives as long as the last of them.
    auto state = std::make_shared<SpinState>();
    QObject::connect(spin->up, &QToolButton::clicked, [hwnd, state] { Step(hwnd, *state, 1); });
    QObject::connect(spin->down, &QToolButton::clicked, [hwnd, state] { Step(hwnd, *state, -1); });
    d->classProc = [hwnd, state](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        ui::WindowData* wd = ui::HandleTable::Data(hwnd);
        switch (message) {
        case UDM_SETRANGE32:
            // The position is not moved by a new range; the next step or UDM_SETPOS32 brings it
            // inside.
            state->lower = static_cast<int>(static_cast<intptr_t>(wParam));
            state->upper = static_cast<int>(lParam);
            result = 0;
            return true;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = state->lower;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = state->upper;
            result = 0;
            return true;
        case UDM_SETPOS32: {
            result = state->pos;
            // std::clamp needs its limits in order, while lower may exceed upper. With lower 100
            // and upper 0, a position of 130 becomes 100; the answer is the position before the
            // change.
            const int lo = std::min(state->lower, state->upper), hi = std::max(state->lower, state->upper);
            state->pos = std::clamp(static_cast<int>(lParam), lo, hi);
            ShowInBuddy(*state, wd ? wd->style : 0);
            return true;
        }
        case UDM_GETPOS32:
            result = state->pos;
            return true;
        case UDM_SETBUDDY:
            // The previous buddy is the answer, so it is read before being replaced; the new one
            // shows the current position at once.
            result = LparamFromHwnd(state->buddy);
            state->buddy = reinterpret_cast<HWND>(wParam);
            ShowInBuddy(*state, wd ? wd->style : 0);
            return true;
        case UDM_GETBUDDY:
            result = LparamFromHwnd(state->buddy);
            return true;
        default:
            return false;
        }
    };
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(static_cast<intptr_t>(lower)), upper);
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                                                    reinterpret_cast<LPARAM>(&upper));
}
int CSpinButtonCtrl::SetPos(int pos) {
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos));
}
int CSpinButtonCtrl::GetPos() const {
    return static_cast<int>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS32));
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    // A null buddy detaches the present one; the window returned is the one attached before.
    return CWnd::FromHandle(
        HwndFromLparam(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
    return CWnd::FromHandle(HwndFromLparam(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBUDDY)));
}
