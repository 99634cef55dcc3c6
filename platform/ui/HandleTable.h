// The table of live window handles. Each window is a target of the message core, whose handle it
// takes. Lookups are safe from any thread (a worker asks whether a
// window still exists before posting to it); the entries themselves are changed on the UI thread.
#pragma once

#include "platform/ui/WindowData.h"

#include <cstdint>
#include <vector>

class QObject;

namespace ui {

class HandleTable {
public:
    // Makes a new handle for the window; handles are never reused.
    static WindowData* Register(CWnd* wnd, QWidget* widget, HWND parent, int id, DWORD style, DWORD exStyle);
    static void Unregister(HWND hwnd);
    static bool IsWindow(HWND hwnd);
    static WindowData* Data(HWND hwnd);
    static CWnd* Window(HWND hwnd);
    // The window whose widget (or input widget) is obj; null when none.
    static WindowData* FromWidget(const QObject* obj);
    // Child and owned windows of parent, in creation order.
    static std::vector<HWND> Children(HWND parent);
    // Adds a widget whose input events belong to the window.
    static void AddInputWidget(HWND hwnd, QWidget* widget);
    // The window's handle as the message core names it (0 for a value that names no window).
    static uint32_t TargetOf(HWND hwnd);
};

} // namespace ui
