// The alarm monitor's pictures, drawn here: the program's icon (window, tray) and the 16 x 16
// marks of the alarm list in the order the list manager numbers them (motion, sensor, video loss,
// listening started, listening failed).
#pragma once

#include <QIcon>
#include <QImage>

#include <vector>

namespace sirenta {

QIcon ProgramIcon();
std::vector<QImage> AlarmListImages();

} // namespace sirenta
