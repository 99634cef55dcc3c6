/*
 * Runs a push or toggle button drawn from a strip of faces, or as a plain captioned face when
 * there is no picture. The mouse handlers keep the held, pressed and checked flags and invalidate
 * the window, and OnPaint draws the face that GetFaceIndex names. A press released inside the
 * button sends WM_EXTBUTTON_CLICKED to the window chosen at creation.
 */
#include "platform/controls/ExtButton.h"

#include "platform/controls/Image.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/PaintDC.h"

#include <QString>
#include <QWidget>

CExtButton::CExtButton() = default;

CExtButton::~CExtButton() = default;

BOOL CExtButton::CreateImageButton(DWORD style, UINT id, CImage* image, const tagBTNSKININFO& skin,
                                   const char* caption, CFont* font, int buttonStyle, int value, const void*,
                                   CWnd* parent, CWnd* notify) {
    // A button that already has a window is refused, so Destroy must come before a second
    // creation.
    if (m_hWnd || !parent || skin.size.cx < 0 || skin.size.cy < 0)
        return FALSE;
    // The image and the font are kept as pointers, not copies, so both must outlive the painting.
    m_image = image;
    m_skin = skin;
    m_font = font;
    m_buttonStyle = buttonStyle == EXTBUTTON_TOGGLE ? EXTBUTTON_TOGGLE : EXTBUTTON_PUSH;
    m_value = value;
    m_held = m_pressed = m_checked = false;
    const CWnd* target = notify ? notify : parent;
    // The handle is kept rather than the pointer, so that the release can test whether the
    // receiver still exists.
    m_notify = target->m_hWnd;
    const CRect rect(0, 0, skin.size.cx, skin.size.cy);
    return CreateEx(0, nullptr, caption ? caption : "", style | WS_CHILD, rect, parent, id);
}

void CExtButton::Resize() {
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, m_skin.size.cx, m_skin.size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CExtButton::Destroy() {
    if (m_hWnd)
        DestroyWindow();
}

// This only repaints; a skin of another size needs a call to Resize afterwards.
void CExtButton::ChangeSkin(const tagBTNSKININFO& skin) {
    m_skin = skin;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CExtButton::SetToolTip(const char* text) {
    if (QWidget* w = GetWidget())
        w->setToolTip(text ? QString::fromUtf8(text) : QString());
}

// Sets the state without sending a click message.
void CExtButton::SetCheck(BOOL checked) {
    m_checked = checked != FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CExtButton::OnEraseBkgnd(CDC*) {
    return TRUE; // the face covers the whole button
}

void CExtButton::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = m_skin.size.cx, h = m_skin.size.cy;
    const int face = GetFaceIndex();
    if (m_image && !m_image->IsEmpty()) {
        // The normal face stands in for a down face the strip does not hold.
        const bool hasFace = m_skin.origin.x + (face + 1) * w <= m_image->GetDimensions().cx;
        // With an origin of 0 and faces 20 wide, a strip 60 wide holds faces 0 to 2; face 3 would
        // need 80, so the source falls back to 0.
        m_image->Draw(&dc, 0, 0, m_skin.origin.x + (hasFace ? face * w : 0), m_skin.origin.y, w, h);
        return;
    }
    // Without a picture the button is a plain face with its caption.
    dc.FillSolidRect(&client, face ? RGB(128, 128, 128) : RGB(192, 192, 192));
    dc.Draw3dRect(&client, face ? RGB(64, 64, 64) : RGB(255, 255, 255),
                  face ? RGB(255, 255, 255) : RGB(64, 64, 64));
    const std::string caption = GetWindowText();
    if (caption.empty())
        return;
    CFont* old = m_font ? dc.SelectObject(m_font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(caption, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old)
        dc.SelectObject(old);
}

void CExtButton::OnLButtonDown(UINT, CPoint) {
    // The window layer hands mouse input to disabled windows too; a disabled button takes none.
    if (!IsWindowEnabled())
        return;
    m_held = m_pressed = true;
    Invalidate(FALSE);
}

// While the button is held, dragging off it lifts the face and dragging back presses it again. A
// repaint is asked for only when that changes.
void CExtButton::OnMouseMove(UINT, CPoint point) {
    if (!m_held)
        return;
    CRect client;
    GetClientRect(&client);
    const bool over = client.PtInRect(point) != FALSE;
    if (over != m_pressed) {
        m_pressed = over;
        Invalidate(FALSE);
    }
}

void CExtButton::OnLButtonUp(UINT, CPoint point) {
    // A release without a press that began here is ignored, which includes a press made while the
    // button was disabled.
    if (!m_held)
        return;
    CRect client;
    GetClientRect(&client);
    const bool click = client.PtInRect(point) != FALSE;
    // The flags settle and a toggle flips before the message goes out, so a receiver that asks for
    // the state gets the new one. A release outside the button clears the press without a click.
    m_held = m_pressed = false;
    if (click && m_buttonStyle == EXTBUTTON_TOGGLE)
        m_checked = !m_checked;
    Invalidate(FALSE);
    // The receiver may destroy this button: nothing of it is touched after the message.
    if (click && ::IsWindow(m_notify))
        ::SendMessage(m_notify, WM_EXTBUTTON_CLICKED, static_cast<WPARAM>(GetDlgCtrlID()),
                      reinterpret_cast<LPARAM>(m_hWnd));
}
