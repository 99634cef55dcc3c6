// Size limits and places of top-level windows: the window is asked for them (WM_GETMINMAXINFO) and its answer
// bounds the widget, so every later placing, resize or maximising stays inside them.
#pragma once

#include "platform/ui/WinDefs.h"

class QWidget;

namespace ui {

// Asks a top-level window for its size limits and applies them to its widget; a child window is
// not asked. UI thread only.
void QuerySizeLimits(HWND hwnd);

// Moves a top-level window as little as needed for its frame to lie inside the screen that holds
// most of it (a window larger than the screen keeps its top-left corner on it). UI thread only.
void KeepOnScreen(QWidget* window);

} // namespace ui
