// The search panel's arithmetic and tables, free of windows: the picture zoom, the minute and
// hour steps of the play time in the site's clock, the month of a calendar event, the division
// masks, the button bar and camera counts by site model, and the image-adjustment spinners.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <span>

namespace search_panel {

// --- Picture zoom of one enlarged camera ---------------------------------------------------------

// Pictures this wide or wider fill the video area already and are never zoomed.
inline constexpr int kZoomMaxWidth = 640;
inline constexpr int kZoomMaxValue = 4;

// The base size a zoom grows from, by the picture's width; false for a picture too wide to zoom.
bool ZoomBaseSize(int pictureWidth, SIZE* base);
// Pixels added per zoom step and per 8 x 6 of the picture's shape: 15 for small pictures, else 10.
int ZoomStepFactor(int pictureWidth);

struct ZoomResult {
    RECT picture; // the grown picture centred on the video area
    RECT clipped; // the same cut to the video area
    int markerX;  // the zoom strip's marker
};
// The zoomed picture for a zoom value (cut to 0..4) in the video area, and the marker's place on
// the zoom strip; false (nothing to do) for a picture 640 or more pixels wide.
bool ComputeZoom(int pictureWidth, int value, const RECT& videoArea, int stripLeft, int stripWidth,
                 ZoomResult* out);

// --- Play time steps in the site's clock ---------------------------------------------------------

// One minute up or down; the minute wraps inside its hour of the site's clock.
CVTime StepMinute(const CVTime& time, bool up, const TIME_ZONE_INFORMATION* tz);
// One hour up or down; the hour wraps inside its day of the site's clock.
CVTime StepHour(const CVTime& time, bool up, const TIME_ZONE_INFORMATION* tz);

// The month a calendar month event names (value = year x 12 + month - 1): false for a negative
// value.
bool MonthFromEventValue(int value, int* year, int* month);
// The site's local 00:00 of day 2 of that month, as the panel marks a month from it; false when
// the month cannot be built.
bool MonthProbeTime(int value, const TIME_ZONE_INFORMATION* tz, CVTime* out);

// The days with recordings (bit d-1 = day d) of a month mask, in order.
int MarkedDays(uint32_t dayMask, int days[31]);

// --- Divisions and site models -------------------------------------------------------------------

// The division camera mask a fixed (panorama) display takes for a division: 0xF, 0x1FF, 0xFFFF; 0
// for any other division.
uint16_t FixedDivisionMask(int division);
// The popup frame's grid side for a division: 2 up to 4, 3 up to 9, 4 up to 16, else 2.
int PopupGridSide(int division);
// The cameras among the first n that the test allows.
template <class Allowed> uint16_t FirstCamerasMask(int n, Allowed&& allowed) {
    uint16_t mask = 0;
    for (int i = 0; i < n && i < 16; ++i)
        if (allowed(i))
            mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

// The division buttons of the button bar for a site model (none for an unknown model).
std::span<const int> BarDivisions(int siteModel);

struct CameraCounts {
    int leading;
    int cameras;
    int channels;
};
// The search control's camera counts for a site model, the lite edition and the site's channel
// value (1: 16 channels).
CameraCounts SearchCameraCounts(int siteModel, bool lite, int channelValue);

// --- Spinners -------------------------------------------------------------------------------------

struct SpinnerSpec {
    int id;
    int minimum;
    int maximum;
    int initial;
    int step;
    int style1;
    int style2;
    int repeatMs;
    uint32_t tipUp;   // string id, 0: none
    uint32_t tipDown; // string id, 0: none
    int commandUp;    // adjustment command of an up step, 0: none
    int commandDown;  // of a down step, 0: none
};

inline constexpr int kSpinHour = 1673;
inline constexpr int kSpinMinute = 1674;
inline constexpr int kSpinZoom = 1675;
inline constexpr int kSpinBrightness = 1680;
inline constexpr int kSpinContrast = 1681;
inline constexpr int kSpinNoise = 1682;
inline constexpr int kSpinDeskew = 1683;
inline constexpr int kSpinGamma = 1684;
inline constexpr int kSpinSmooth = 1686;
inline constexpr int kSpinRotation = 1691;

// Restores the unadjusted picture.
inline constexpr int kAdjustRestore = 1010;

// The ten spinners in the panel's order: hour, minute, zoom, then the seven image adjustments
// (brightness, contrast, smooth/sharp, noise reduction, deskew, gamma, rotation).
std::span<const SpinnerSpec> Spinners();
// The spinner of a control id; null for another id.
const SpinnerSpec* FindSpinner(int id);
// The adjustment command of a step (direction 1 up, 2 down) of an image spinner; 0 when none.
int AdjustCommand(int id, int direction);

} // namespace search_panel
