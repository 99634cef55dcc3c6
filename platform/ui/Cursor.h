// Mouse cursors by resource id: the program's cursors from the generated artwork and the system's
// standard ones (IDC_...). The mouse's window is asked with WM_SETCURSOR each time the mouse moves
// over it (unless a window holds the capture); a handler shows a cursor with SetCursor and answers
// TRUE, otherwise the window keeps its own.
#pragma once

#include "platform/ui/Resources.h"
#include "platform/ui/WinDefs.h"

#include <QCursor>

// The system's cursors (a null instance).
inline const char* const IDC_ARROW = MAKEINTRESOURCE(32512);
inline const char* const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCE(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCE(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const char* const IDC_NO = MAKEINTRESOURCE(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCE(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCE(32651);

// The cursor of the name: instance null for a system cursor, AfxGetResourceHandle() for one of
// the program's (MAKEINTRESOURCE of its id). Null when there is no such cursor. UI thread only.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
// Shows the cursor over the window the mouse is in (null: no cursor); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The hourglass for as long as the object lives (nested ones stack).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the hourglass again after something (a message box) took it away.
    void Restore();

private:
    bool m_shown = false;
};

namespace ui {

// The program's cursor of that resource id.
HCURSOR LoadCursorResource(UINT id);
QCursor CursorOf(HCURSOR cursor);
// Asks the window the mouse moved over (through that widget) for its cursor with WM_SETCURSOR.
void AskForCursor(HWND hwnd, QWidget* widget);

} // namespace ui
