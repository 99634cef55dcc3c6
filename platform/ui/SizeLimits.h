// Size limits of top-level windows: the window is asked for them (WM_GETMINMAXINFO) and its answer
// bounds the widget, so every later placing, resize or maximising stays inside them.
#pragma once

#include "platform/ui/WinDefs.h"

namespace ui {

// Asks a top-level window for its size limits and applies them to its widget; a child window is
// not asked. UI thread only.
void QuerySizeLimits(HWND hwnd);

} // namespace ui
