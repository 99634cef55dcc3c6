/*
 * Keeps an integer inside a range, shows it as text, and lets two child arrow buttons move it. A
 * press on an arrow steps at once and then starts a timer on the spinner, not on the arrow; the
 * ticks step again until the arrow is released or a tick finds the spinner disabled. Both ways end
 * in Step, which clamps, repaints and sends the parent its message. InitControl has to succeed
 * first, since Step does nothing before that.
 */
#include "platform/controls/VSpinCtrl.h"

#include "platform/controls/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kArrowUpId = 1;
constexpr UINT kArrowDownId = 2;
} // namespace

// An arrow steps its spinner when pressed and keeps stepping while held.
class CVSpinCtrl::CArrow : public CExtButton {
public:
    CArrow(CVSpinCtrl& owner, int direction) : m_owner(owner), m_direction(direction) {}
    // Zero means no repeat: the press steps once and StartRepeat sets no timer.
    UINT m_repeatMs = 0;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override {
        CExtButton::OnLButtonDown(flags, point);
        if (!IsWindowEnabled() || !m_owner.IsWindowEnabled())
            return;
        m_owner.Step(m_direction);
        m_owner.StartRepeat(m_direction);
    }
    void OnLButtonUp(UINT flags, CPoint point) override {
        // The repeat stops before the base class handles the release, because that reports the
        // click and a receiver may destroy the button there. Nothing may touch the arrow's members
        // after the base call.
        m_owner.StopRepeat();
        CExtButton::OnLButtonUp(flags, point);
    }

private:
    CVSpinCtrl& m_owner;
    int m_direction;
};

CVSpinCtrl::CVSpinCtrl() = default;

CVSpinCtrl::~CVSpinCtrl() = default;

BOOL CVSpinCtrl::InitControl(const tagSPINSTYLE& style, CImage* image, const tagSPINBUTTON& up,
                             const tagSPINBUTTON& down) {
    if (!m_hWnd || style.nMax < style.nMin)
        return FALSE;
    m_style = style;
    // The range check above matters here too: std::clamp needs nMin <= nMax. With a range of 0 to
    // 23, a default of 30 becomes 23.
    m_value = std::clamp(style.nDefault, style.nMin, style.nMax);
    // Placement and arrows belong to the first successful call. A later call takes over the new
    // range, step and value but leaves the window where it is, whatever its rcArea says.
    if (!m_initialized) {
        MoveWindow(style.rcArea.left, style.rcArea.top, style.rcArea.Width(), style.rcArea.Height(), TRUE);
        m_up = std::make_unique<CArrow>(*this, VSPIN_UP);
        m_down = std::make_unique<CArrow>(*this, VSPIN_DOWN);
        const auto make = [&](CArrow& arrow, const tagSPINBUTTON& b, UINT id) {
            const tagBTNSKININFO skin{{b.cell.Width(), b.cell.Height()}, {b.cell.left, b.cell.top}};
            arrow.m_repeatMs = b.nRepeatMs;
            // The spinner is both parent and notify window, so the arrows' click messages come
            // here and the spinner's parent gets the step message instead.
            if (!arrow.CreateImageButton(WS_CHILD | WS_VISIBLE, id, image, skin, id == kArrowUpId ? "+" : "-",
                                         nullptr, EXTBUTTON_PUSH, b.nValue, nullptr, this, this))
                return false;
            arrow.SetWindowPos(nullptr, b.offset.x, b.offset.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (b.tooltip && *b.tooltip)
                arrow.SetToolTip(b.tooltip);
            return true;
        };
        if (!make(*m_up, up, kArrowUpId) || !make(*m_down, down, kArrowDownId))
            return FALSE;
        m_initialized = true;
    }
    // An arrow may still be held during a later call; without this its timer would go on stepping
    // the value just reset.
    StopRepeat();
    Invalidate(FALSE);
    return TRUE;
}

void CVSpinCtrl::SetValue(int value) {
    m_value = std::clamp(value, m_style.nMin, m_style.nMax);
    if (m_hWnd)
        Invalidate(FALSE);
}

CExtButton* CVSpinCtrl::GetArrow(int direction) const {
    return direction == VSPIN_UP ? m_up.get() : direction == VSPIN_DOWN ? m_down.get() : nullptr;
}

void CVSpinCtrl::Step(int direction) {
    if (!m_initialized)
        return;
    // Whatever is not VSPIN_UP counts as down.
    const int delta = direction == VSPIN_UP ? m_style.nStep : -m_style.nStep;
    // The value stops at a limit and does not wrap: in 0 to 23 with a step of 5, 22 goes up to 23.
    m_value = std::clamp(m_value + delta, m_style.nMin, m_style.nMax);
    Invalidate(FALSE);
    // Every step is told, also one held at a limit: the owner decides what a step means.
    const WPARAM w =
        MAKEWPARAM(static_cast<WORD>(direction), static_cast<WORD>(static_cast<int16_t>(m_value)));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_VSPIN_STEPPED, w, static_cast<LPARAM>(GetDlgCtrlID()));
}

void CVSpinCtrl::StartRepeat(int direction) {
    CArrow* arrow = direction == VSPIN_UP ? m_up.get() : m_down.get();
    if (!arrow || !arrow->m_repeatMs)
        return;
    // A nonzero direction also marks the timer as running, which StopRepeat relies on.
    m_repeatDirection = direction;
    SetTimer(kRepeatTimer, arrow->m_repeatMs);
}

void CVSpinCtrl::StopRepeat() {
    if (m_repeatDirection && m_hWnd)
        KillTimer(kRepeatTimer);
    m_repeatDirection = 0;
}

void CVSpinCtrl::OnTimer(UINT_PTR id) {
    if (id != kRepeatTimer)
        return CWnd::OnTimer(id);
    if (m_repeatDirection && IsWindowEnabled())
        Step(m_repeatDirection);
    else
        StopRepeat();
}

BOOL CVSpinCtrl::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area, so erasing first would just flicker.
    return TRUE;
}

void CVSpinCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(12, 15, 20));
    dc.Draw3dRect(&client, RGB(60, 64, 72), RGB(140, 146, 156));
    char text[16];
    if (m_style.nStyle1 == kClockStyle)
        std::snprintf(text, sizeof text, "%02d", m_value);
    else
        std::snprintf(text, sizeof text, "%d", m_value);
    // Without a value rectangle the text gets the client less 2 pixels on the left and 12 on the
    // right: a client 40 wide gives x 2 to 28.
    CRect valueRect = m_style.rcValue.Width() > 0 ? m_style.rcValue.GetRect()
                                                  : CRect(2, 0, client.Width() - 12, client.Height());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? RGB(255, 255, 255) : RGB(110, 110, 110));
    CFont font;
    font.CreateFont(12, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.DrawText(text, &valueRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font is a local and must be out of the device context before it is destroyed.
    dc.SelectObject(old);
}
