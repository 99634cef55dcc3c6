// The alarm monitor's pictures, drawn at build time into its own folder of the artwork (ids of its
// own: the other programs number their pictures the same way): the program's icon, the marks of
// the alarm list, and the pictures of the four buttons on a white ground, white being the colour
// the buttons leave out.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace sirentaart {

// The folder below the artwork folder that holds these pictures.
inline constexpr const char* kSubfolder = "sirenta";

// The program's icon, 32 x 32 with transparency.
inline constexpr int kProgramIcon = 128;
// The list's marks, 16 x 16, in the order the list numbers its images: motion, sensor, video loss,
// listening started, listening failed.
inline constexpr int kListIcons[] = {129, 130, 131, 138, 137};
// The buttons' pictures: Zuzera, Exit, Corvina, Setup.
inline constexpr int kZuzeraBitmap = 132;
inline constexpr int kExitBitmap = 133;
inline constexpr int kCorvinaBitmap = 134;
inline constexpr int kSetupBitmap = 135;
inline constexpr int kButtonBitmaps[] = {kZuzeraBitmap, kExitBitmap, kCorvinaBitmap, kSetupBitmap};
inline constexpr int kButtonPictureSize = 28;

// The picture of an icon or button id; null for an id the monitor does not have.
QImage DrawIcon(int id);
QImage DrawButtonBitmap(int id);

// Draws every picture into <folder>/sirenta/icons/<id>.png and <folder>/sirenta/bitmaps/<id>.bmp;
// false when one could not be written.
bool WriteAll(const QString& folder);

} // namespace sirentaart
