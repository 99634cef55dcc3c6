// The paint step of a setup page's still picture: the current bitmap at the preview origin, one
// screen pixel per picture pixel, 20 pixels narrower on the 360 unit. The page draws its overlay
// after it.
#pragma once

#include "platform/base/WinTypes.h"

class CDC;
class CStillPreview;

// True when a picture was drawn.
bool PaintStillPreview(CDC* dc, const CStillPreview& preview, POINT origin, bool unit360);
