/*
 * Answers questions about the screen from one ScreenCaps record: the test's copy while one is set,
 * otherwise what Qt reports at that call, so a changed display shows in the next answer.
 */
#include "platform/ui/ScreenCaps.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace ui {

namespace {

// Pixels per logical inch that the programs' layouts assume.
constexpr int kLogPixels = 96;

std::optional<ScreenCaps>& TestCaps() {
    static std::optional<ScreenCaps> caps;
    return caps;
}

} // namespace

ScreenCaps GetScreenCaps() {
    if (TestCaps())
        return *TestCaps();
    // Before a QGuiApplication exists there is no primary screen to ask, and the record stays all
    // zero.
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {};
    const QRect area = screen->geometry();
    return {area.width(), area.height(), screen->depth()};
}

int ScreenDeviceCaps(int index) {
    const ScreenCaps caps = GetScreenCaps();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES:
        return caps.width;
    case VERTRES:
    case DESKTOPVERTRES:
        return caps.height;
    case HORZSIZE:
        // Millimetres at 96 pixels to an inch of 25.4 mm, multiplied first and then cut to a whole
        // number: 1280 * 254 / 960 gives 338.
        return caps.width * 254 / (kLogPixels * 10);
    case VERTSIZE:
        return caps.height * 254 / (kLogPixels * 10);
    case BITSPIXEL:
        return caps.bitsPerPixel;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // More than 8 bits per pixel has no palette to count.
        return caps.bitsPerPixel > 8 ? -1 : 1 << caps.bitsPerPixel;
    case SIZEPALETTE:
        return caps.bitsPerPixel > 8 ? 0 : 1 << caps.bitsPerPixel;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kLogPixels;
    default:
        return 0;
    }
}

void SetTestScreenCaps(const ScreenCaps* caps) {
    // The record is copied, so the caller's own need not outlive the call.
    if (caps)
        TestCaps() = *caps;
    else
        TestCaps().reset();
}

} // namespace ui
