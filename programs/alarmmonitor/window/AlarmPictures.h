// The alarm monitor's pictures as the build drew them into its folder of the artwork: the
// program's icon (window, taskbar, tray), the 16 x 16 marks of the alarm list in the order the list
// manager numbers them (motion, sensor, video loss, listening started, listening failed), and the
// buttons' pictures. A picture that cannot be read is an empty one.
#pragma once

#include <QIcon>
#include <QImage>

#include <filesystem>
#include <vector>

namespace sirenta {

std::filesystem::path PictureFolder();
QIcon ProgramIcon();
QImage ProgramImage();
std::vector<QImage> AlarmListImages();
// A button's picture (bitmaps 132 to 135) on its white ground.
QImage ButtonBitmap(unsigned id);

} // namespace sirenta
