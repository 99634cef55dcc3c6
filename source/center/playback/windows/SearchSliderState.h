// What the search layout's two sliders beside the video area keep, which the skin paints and the
// search sets when it opens, resets the picture or zooms it: the knobs' corners, the smooth/sharp
// level, the playback picture's corner and size in single-window mode, and the drag under way. The
// main window's sliders part works the knobs from the mouse.
#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>

struct SearchSliderState {
    CPoint m_ptSharpKnob;
    CPoint m_ptSizeKnob;
    int m_nSharpLevel = 100;
    CPoint m_ptPicture{0, 0};
    CSize m_sizePicture{320, 240};
    uint8_t m_bSharpDrag = 0;
    uint8_t m_bSizeDrag = 0;
};
