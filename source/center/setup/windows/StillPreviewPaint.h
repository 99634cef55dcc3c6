// The paint step of a setup page's still picture: the current bitmap at the preview origin, one
// screen pixel per picture pixel, 20 pixels narrower on the 360 unit. The page draws its overlay
// after it.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

class CDC;
class CStillPreview;

// True when a picture was drawn. A page whose picture box is smaller than the pictures the site
// may send gives the box: the picture is cut to it, one pixel for one, so that it never lies over
// the page's controls and the overlay keeps its place on the picture. While a camera's picture
// loads (CStillPreview::SetLoading), the area says which one it waits for instead, and before
// that, while the page fetches its files, that it loads the site's settings. When the chosen
// camera's picture did not come or could not be shown and none is on show, it says so.
bool PaintStillPreview(CDC* dc, const CStillPreview& preview, POINT origin, bool unit360, SIZE box = SIZE{});

// The text drawn in the picture area while camera's picture loads.
inline constexpr uint32_t IDS_STILL_LOADING = 27639;
// The text drawn there while the page fetches its setup files, before any picture is asked for.
inline constexpr uint32_t IDS_SETTINGS_LOADING = 27680;
// The texts drawn there when the chosen camera's last request ended without a picture: the site
// sent none (refused, failed or ran out of time), or the one it sent could not be shown.
inline constexpr uint32_t IDS_STILL_NOT_SENT = 27730;
inline constexpr uint32_t IDS_STILL_NOT_SHOWN = 27731;
