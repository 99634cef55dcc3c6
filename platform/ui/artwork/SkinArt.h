// The pictures of the artwork, drawn with Qt: button faces in skin cells and the frames of the
// busy and backup clips. Each is drawn from the sizes the windows use.
#pragma once

#include <QImage>

#include <vector>

namespace artwork {

// Button faces side by side, as a skinned button takes them: normal, hover, down, down blinking.
QImage DrawButtonFaces(int cellWidth, int cellHeight);
// Frames of a searching animation: a lens sweeping over a row of files.
std::vector<QImage> DrawSearchClip(int width, int height, int frames);
// Frames of the backup animation: a disk filling up.
std::vector<QImage> DrawBackupClip(int width, int height, int frames);

} // namespace artwork
