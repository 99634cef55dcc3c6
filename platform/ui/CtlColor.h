// Colour requests of the standard controls: before a control paints, its parent is sent the
// control's WM_CTLCOLOR* message with a device context; the text colour set on it and the brush
// answered become the control's colours for that paint (null: the control's own look).
#pragma once

#include "platform/ui/WinDefs.h"

class QWidget;

namespace ui {

// Makes the control ask its parent for its colours (kind CTLCOLOR_STATIC, _EDIT...) each time it
// paints.
void WatchCtlColor(HWND control, QWidget* widget, UINT kind);

} // namespace ui
