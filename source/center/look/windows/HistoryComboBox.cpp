#include "source/center/look/windows/HistoryComboBox.h"

#include "platform/ui/Keys.h"

#include <string>

namespace {

// Bit 30 of a key message's lParam: the key was already down (an auto-repeat).
constexpr LPARAM kPreviousKeyState = LPARAM{1} << 30;
constexpr WPARAM kReturnChar = 13;

} // namespace

BOOL CHistoryComboBox::PreTranslateMessage(MSG* msg) {
    const bool returnDown = msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
    // The target may have gone before this box: a handle that names no window gets nothing.
    const bool targetAlive = m_hTarget && ::IsWindow(m_hTarget);
    if (msg->message == WM_CHAR && targetAlive)
        ::SendMessage(m_hTarget, WM_CHAR, msg->wParam, msg->lParam);
    if (!returnDown)
        return CComboBox::PreTranslateMessage(msg);

    // Return is the box's own: it never reaches the edit or the dialog's default button.
    const HWND self = m_hWnd;
    const bool repeat = (msg->lParam & kPreviousKeyState) != 0;
    if (targetAlive)
        ::SendMessage(m_hTarget, WM_CHAR, kReturnChar, msg->lParam);
    // The target may close the page, and this box with it, while it answers.
    if (repeat || !::IsWindow(self))
        return TRUE;
    const std::string text = GetWindowText();
    InsertString(0, text.c_str());
    return TRUE;
}
