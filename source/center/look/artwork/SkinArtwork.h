// The look's pictures, drawn from the skin record and the layout table themselves: the main
// window's two backgrounds and its button bitmap, the setup pages' sheet, the splash logo, the
// clock's digit strips, the drive icons and the users page's icons. dz_skinart writes them at
// build time.
#pragma once

#include "source/center/look/SkinInfo.h"

#include <QColor>
#include <QImage>

#include <vector>

namespace skinart {

// Colour of the window behind the painted row labels: the labels are copied onto it.
inline const QColor kConsoleColour(30, 34, 41);

// The button bitmap: every face strip and panel piece the record places in it, nothing else.
QImage DrawButtonBitmap(const tagSKIN_INFO& skin);
// The 1024 x 768 backgrounds of the live and the search layout.
QImage DrawLiveBackground(const tagSKIN_INFO& skin);
QImage DrawSearchBackground(const tagSKIN_INFO& skin);
// The size of the button bitmap: the smallest that holds every cell and piece.
QSize ButtonBitmapSize(const tagSKIN_INFO& skin);

// The setup pages' sheet: the command buttons with their captions for every language group, the
// division, camera and keypad faces and the keypad piece, all where the layout table puts them.
QImage DrawSetupSheet();

// The splash window's logo.
QImage DrawSplashLogo();

// A clock digit strip: ten digits side by side, then the colon, on the clock's well.
struct ClockStrip {
    int id;         // bitmap resource
    int digitWidth; // a digit's cell; the colon's follows the ten digits
    int colonWidth;
    QRgb colour;
};
std::vector<ClockStrip> ClockStrips();
inline constexpr int kClockStripHeight = 18;
QImage DrawClockStrip(const ClockStrip& strip);

// The drive images: five 16 x 16 cells (fixed disk, CD-ROM, removable, network, floppy) on the mask
// colour magenta.
inline constexpr int kDriveIconsBitmap = 144;
inline constexpr int kDriveIconSize = 16;
inline constexpr int kDriveIcons = 5;
QImage DrawDriveIcons();

// The users page's icon of an OEM variant: a person on a clear ground, 32 x 32, in the variant's
// colour; written as the variant's icon file (UserIcons.h).
inline constexpr int kUserIconSize = 32;
QImage DrawUserIcon(int oemCode);

} // namespace skinart
