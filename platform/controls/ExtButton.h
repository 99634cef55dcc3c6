// The image button of the maker's controls: a child window that paints itself from a cell of an
// image strip and tells its notify window when it is clicked, with message 5027 (wParam its id,
// lParam its window handle). A push button shows its down face while held; a two-state button
// stays down from one click to the next. The faces of a cell lie side by side in the strip:
// normal at the cell's origin, down one cell width to the right (a strip without the down face
// shows the normal face throughout).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/ui/Wnd.h"

#include <cstddef>
#include <string>

class CDC;
class CFont;
class CImage;

// The message a clicked image button sends to its notify window.
inline constexpr UINT WM_EXTBUTTON_CLICKED = 5027;

// Button styles.
inline constexpr int EXTBUTTON_PUSH = 1;
inline constexpr int EXTBUTTON_TOGGLE = 2;

// Where a button's face lies in its strip: the cell's size first, its top-left corner second.
struct tagBTNSKININFO {
    SIZE size;
    POINT origin;
};
static_assert(sizeof(tagBTNSKININFO) == 16 && offsetof(tagBTNSKININFO, origin) == 8);

class CExtButton : public CWnd {
public:
    CExtButton();
    ~CExtButton() override;

    // Creates the button as a child of parent with the given window style at (0, 0), sized to its
    // cell. The strip must outlive the button. The caption is the window's text and is drawn only
    // while the strip has no picture; font and icon may be null. buttonStyle is EXTBUTTON_PUSH or
    // EXTBUTTON_TOGGLE (anything else is a push button); value is kept for the caller. The notify
    // window receives the clicks (the parent when null).
    BOOL CreateImageButton(DWORD style, UINT id, CImage* image, const tagBTNSKININFO& skin,
                           const char* caption, CFont* font, int buttonStyle, int value, const void* icon,
                           CWnd* parent, CWnd* notify);
    // Sizes the button to its cell, keeping its place.
    void Resize();
    // Destroys the button's window; nothing when there is none.
    void Destroy();
    // Takes another cell of the strip and repaints.
    void ChangeSkin(const tagBTNSKININFO& skin);
    void SetToolTip(const char* text);
    // The down state of a two-state button.
    BOOL GetCheck() const { return m_checked ? TRUE : FALSE; }
    void SetCheck(BOOL checked);
    const tagBTNSKININFO& GetSkin() const { return m_skin; }
    int GetValue() const { return m_value; }
    // The face shown now: 0 normal, 1 down.
    int GetFaceIndex() const { return m_pressed || m_checked ? 1 : 0; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    CImage* m_image = nullptr;
    tagBTNSKININFO m_skin{};
    HWND m_notify = nullptr;
    CFont* m_font = nullptr;
    int m_buttonStyle = EXTBUTTON_PUSH;
    int m_value = 0;
    bool m_held = false;    // the left button went down on this button and is not up yet
    bool m_pressed = false; // held and over the button
    bool m_checked = false;
};
