// What the layer keeps about one window while its handle lives: the C++ object that answers its
// messages (a subclass may take it over), its widget, parent, control id and styles.
#pragma once

#include "platform/ui/WinDefs.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CWnd;
class CFont;
class QEvent;

namespace ui {

class OverlayWidget;

// A message being answered by a window's handler, with the Qt event it stands for (if any):
// Default() runs the window's class procedure on it, and hands the event back to the widget once.
struct QtEventContext {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QObject* target = nullptr;
    QEvent* event = nullptr;
    bool defaulted = false;
};

// The message handling of a window's class (button, edit, list view...): what a control does
// with a message whatever C++ object answers the window. True when it handled the message.
using ClassProc = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

struct WindowData {
    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;
    QPointer<QWidget> widget;
    // Widgets whose input the window also answers (an item view's viewport).
    std::vector<QPointer<QWidget>> inputWidgets;
    HWND parent = nullptr; // parent of a child window, owner of a top-level one
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    CFont* font = nullptr; // the font set with SetFont (not owned)
    ClassProc classProc;
    // Erasing before a paint: the whole window after a resize or show; else every part that is
    // painted except what was invalidated without erasing (and not since with erasing), as the
    // window system erases what it uncovers.
    bool erasePending = true;
    QRegion eraseArea;     // invalidated with erasing, not painted yet
    QRegion paintOnlyArea; // invalidated without erasing, not painted yet
    bool inPaint = false;  // a WM_PAINT of this window is being answered
    // The window's object painted it whole at its last paint, without handing the paint to the
    // control's own drawing (a skinned button draws its face and caption itself).
    bool paintedByObject = false;
    QRect paintRect;     // the area that paint repaints
    std::string text;    // the text of a window of the layer's own class
    int background = -1; // system colour that erasing fills with; -1: none
    int ctlColor = -1;   // the colour request kind (CTLCOLOR_...) the window sends; -1: none
    // Notification codes a control sends its parent when it gains or loses the focus (-1: none),
    // as a command (edits, combo boxes) or as a WM_NOTIFY (list and tree views).
    int setFocusCode = -1;
    int killFocusCode = -1;
    bool focusAsNotify = false;
    bool destroying = false;
    bool creating = false;     // WM_CREATE is being answered; the window is not shown yet
    bool focusPending = false; // the window took the focus while it was being created
    bool ownsWidget = true;    // false for a part of another widget (a combo box's drop-down list)
    std::vector<QtEventContext> eventStack;
    QPointer<OverlayWidget> overlay; // what client device contexts drew over the children
    // A window shorter than the rectangle it is given (a combo box with a drop-down list: the
    // rectangle's height is the box with its list dropped, the window is the closed field). Given
    // the rectangle's height, it keeps what it needs of it and answers the window's own height.
    std::function<int(int givenHeight)> fitHeight;
};

} // namespace ui
