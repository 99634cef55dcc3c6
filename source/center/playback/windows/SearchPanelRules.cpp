/*
 * Turns values handed in by a caller into rectangles, times, masks and table rows, keeping no
 * changing state, so the functions may be called in any order. Zooming runs through ComputeZoom,
 * which takes a base size and a growth factor by picture width, then centres and cuts the result.
 * The time steps add hundredths of a second and then look at the local clock fields to undo a
 * carry into the next hour or day. Site models and spinners are looked up in constant tables, and
 * an unknown key gives an empty or zero answer.
 */
#include "source/center/playback/windows/SearchPanelRules.h"

#include <algorithm>
#include <array>

namespace search_panel {

namespace {

struct ZoomBaseRow {
    int width;
    SIZE base;
};
// Pictures of other widths below 640 grow from 360 x 240.
constexpr ZoomBaseRow kZoomBases[] = {
    {160, {160, 120}}, {192, {160, 120}}, {320, {320, 240}}, {384, {320, 240}}, {360, {360, 240}},
};
constexpr SIZE kZoomOtherBase{360, 240};

// CVTime offsets count hundredths of a second: 60 x 100 here, and 60 times that for the hour.
constexpr int32_t kMinute = 6000;
constexpr int32_t kHour = 360000;

struct BarRow {
    int model;
    std::span<const int> divisions;
};
constexpr int kBarFull[] = {4, 9, 16};
constexpr int kBarMid[] = {4, 9};
constexpr int kBarSmall[] = {4};
constexpr BarRow kBars[] = {
    {1016, kBarFull}, {1010, kBarFull}, {1008, kBarMid}, {1006, kBarMid}, {1004, kBarSmall},
};

// The fields are positional, so each row must follow the member order of SpinnerSpec. Row order is
// the panel's order and not id order: smooth (1686) stands before noise (1682). Rotation has a
// command for the up step alone.
constexpr SpinnerSpec kSpinners[] = {
    {kSpinHour, 0, 23, 0, 1, 18, 1, 200, 0, 0, 0, 0},
    {kSpinMinute, 0, 59, 0, 1, 18, 1, 200, 0, 0, 0, 0},
    {kSpinZoom, 0, 4, 0, 1, 18, 1, 400, 63218, 63218, 0, 0},
    {kSpinBrightness, -200, 200, 0, 2, 0, 2, 200, 63228, 63228, 1011, 1012},
    {kSpinContrast, -200, 200, 0, 2, 0, 2, 200, 63229, 63229, 1014, 1015},
    {kSpinSmooth, -6, 6, 0, 1, 0, 2, 500, 63231, 63230, 1023, 1020},
    {kSpinNoise, 0, 4, 0, 1, 0, 2, 500, 63232, 63232, 1017, 1018},
    {kSpinDeskew, -450, 450, 0, 10, 0, 2, 200, 63233, 63233, 1029, 1030},
    {kSpinGamma, -80, 80, 0, 1, 0, 2, 200, 63234, 63234, 1026, 1027},
    {kSpinRotation, 0, 7, 0, 1, 0, 2, 500, 63235, 63235, 1032, 0},
};

bool LocalFields(const CVTime& time, const TIME_ZONE_INFORMATION* tz, SYSTEMTIME* st) {
    return time.GetLocalSystemTime(tz, st, nullptr);
}

} // namespace

bool ZoomBaseSize(int pictureWidth, SIZE* base) {
    // On false the caller's base is left untouched.
    if (pictureWidth >= kZoomMaxWidth)
        return false;
    *base = kZoomOtherBase;
    for (const ZoomBaseRow& row : kZoomBases)
        if (row.width == pictureWidth)
            *base = row.base;
    return true;
}

int ZoomStepFactor(int pictureWidth) {
    return pictureWidth <= 192 ? 15 : 10;
}

bool ComputeZoom(int pictureWidth, int value, const RECT& videoArea, int stripLeft, int stripWidth,
                 ZoomResult* out) {
    SIZE base{};
    if (!ZoomBaseSize(pictureWidth, &base))
        return false;
    value = std::clamp(value, 0, kZoomMaxValue);
    const int f = ZoomStepFactor(pictureWidth);
    // The 8 to 6 growth keeps the 4:3 shape of a 4:3 base. A 320 wide picture at value 2 gets 320
    // + 8 x 10 x 2 = 480 by 240 + 6 x 10 x 2 = 360; a 160 wide one at value 4 reaches 640 by 480.
    const int width = base.cx + 8 * f * value;
    const int height = base.cy + 6 * f * value;
    const int cx = (videoArea.left + videoArea.right) / 2;
    const int cy = (videoArea.top + videoArea.bottom) / 2;
    out->picture = {cx - width / 2, cy - height / 2, cx - width / 2 + width, cy - height / 2 + height};
    // In a video area of 600 x 400 at the origin, a 640 x 480 picture spans -20 to 620 and -40 to
    // 440, and is cut to the whole area.
    out->clipped = {std::max(out->picture.left, videoArea.left), std::max(out->picture.top, videoArea.top),
                    std::min(out->picture.right, videoArea.right),
                    std::min(out->picture.bottom, videoArea.bottom)};
    // The division comes first and drops the remainder: a strip 100 wide moves the marker 24 per
    // value, so value 4 puts it at 96.
    out->markerX = stripLeft + 2 * value * (stripWidth / 8);
    return true;
}

CVTime StepMinute(const CVTime& time, bool up, const TIME_ZONE_INFORMATION* tz) {
    CVTime result = time + (up ? kMinute : -kMinute);
    SYSTEMTIME st{};
    // Without local fields the plain step stands, unwrapped. Otherwise 10:59 up gives 11:00, and
    // taking an hour off gives 10:00.
    if (LocalFields(result, tz, &st)) {
        // The minute wraps inside its hour: 59 -> 00 stays in the hour, and so does 00 -> 59.
        if (up && st.wMinute == 0)
            result.OffsetCSecond(-kHour);
        else if (!up && st.wMinute == 59)
            result.OffsetCSecond(kHour);
    }
    return result;
}

CVTime StepHour(const CVTime& time, bool up, const TIME_ZONE_INFORMATION* tz) {
    SYSTEMTIME start{};
    if (!LocalFields(time, tz, &start))
        return time + (up ? kHour : -kHour);
    CVTime result = time + (up ? kHour : -kHour);
    SYSTEMTIME now{};
    // 23:30 up lands on 00:30 of the next day and becomes 00:30 of the starting date. Rebuilding
    // from the fields, not shifting by 24 hours, also holds on days a clock change makes longer or
    // shorter. If the rebuild fails, the unwrapped step is returned.
    if (LocalFields(result, tz, &now) && (now.wDay != start.wDay || now.wMonth != start.wMonth)) {
        // The hour wraps inside its day: the starting date with the new clock time.
        CVTime wrapped;
        if (wrapped.SetLocalTime(start.wYear, start.wMonth, start.wDay, now.wHour, now.wMinute, now.wSecond,
                                 now.wMilliseconds / 10, tz, 1))
            result = wrapped;
    }
    return result;
}

bool MonthFromEventValue(int value, int* year, int* month) {
    // A negative value would give a negative remainder and so no valid month. For example, 24293
    // is 2024 x 12 + 5, which is June 2024.
    if (value < 0)
        return false;
    *year = value / 12;
    *month = value % 12 + 1;
    return true;
}

bool MonthProbeTime(int value, const TIME_ZONE_INFORMATION* tz, CVTime* out) {
    int year = 0, month = 0;
    if (!MonthFromEventValue(value, &year, &month))
        return false;
    CVTime probe;
    if (!probe.SetLocalTime(year, month, 2, 0, 0, 0, 0, tz, 1))
        return false;
    *out = probe;
    return true;
}

// Returns how many entries were filled; those after them keep their old content. Mask 0x5 gives
// days 1 and 3 and returns 2.
int MarkedDays(uint32_t dayMask, int days[31]) {
    int n = 0;
    for (int d = 1; d <= 31; ++d)
        if (dayMask & (1u << (d - 1)))
            days[n++] = d;
    return n;
}

uint16_t FixedDivisionMask(int division) {
    switch (division) {
    case 4:
        return 0xF;
    case 9:
        return 0x1FF;
    case 16:
        return 0xFFFF;
    default:
        return 0;
    }
}

int PopupGridSide(int division) {
    if (division <= 4)
        return 2;
    if (division <= 9)
        return 3;
    if (division <= 16)
        return 4;
    return 2;
}

// The span points into the constant tables above, so it stays valid after the call.
std::span<const int> BarDivisions(int siteModel) {
    for (const BarRow& row : kBars)
        if (row.model == siteModel)
            return row.divisions;
    return {};
}

CameraCounts SearchCameraCounts(int siteModel, bool lite, int channelValue) {
    if (siteModel == 1006 && lite)
        return {6, 6, 6};
    if (siteModel == 1010 && lite)
        return {10, 10, 8};
    if (siteModel == 1004)
        return {6, 4, 4};
    if (siteModel == 1008)
        return {8, 8, 8};
    return {16, 16, channelValue == 1 ? 16 : 8};
}

std::span<const SpinnerSpec> Spinners() {
    return kSpinners;
}

const SpinnerSpec* FindSpinner(int id) {
    for (const SpinnerSpec& s : kSpinners)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Hour, minute and zoom carry zero commands in the table, so they answer 0 just as an unknown id
// or direction does.
int AdjustCommand(int id, int direction) {
    const SpinnerSpec* s = FindSpinner(id);
    if (!s)
        return 0;
    if (direction == 1)
        return s->commandUp;
    if (direction == 2)
        return s->commandDown;
    return 0;
}

} // namespace search_panel
