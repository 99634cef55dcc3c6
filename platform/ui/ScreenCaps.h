// The screen as the programs measure it: the width, height and colour depth of the display, read
// from the primary screen. Device contexts answer GetDeviceCaps from here, and tests set the
// screen they need (a 1280 x 1024 or an 800 x 600 one) without a display of that size.
#pragma once

// Indexes of the device capabilities the programs ask for (CDC::GetDeviceCaps), of the screen
// and of printers.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4; // millimetres
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8; // pixels
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;
inline constexpr int PHYSICALWIDTH = 110; // printers: the whole paper and the margin it cannot print
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
// The answer to TECHNOLOGY for the screen.
inline constexpr int DT_RASDISPLAY = 1;

namespace ui {

struct ScreenCaps {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// The screen now: the one set by a test, else the primary screen; zeros without a screen.
// UI thread.
ScreenCaps GetScreenCaps();
// The capability of that index (above) for the screen; 0 for an index not known.
int ScreenDeviceCaps(int index);
// Tests: the screen to answer from now on instead of the real one; null goes back to the real one.
void SetTestScreenCaps(const ScreenCaps* caps);

} // namespace ui
