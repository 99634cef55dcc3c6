/*
 * Builds picture paths from numeric ids below one artwork subfolder and loads them with Qt: icons
 * as PNG, button pictures as BMP.
 */
#include "programs/alarmmonitor/window/AlarmPictures.h"

#include "platform/ui/Resources.h"
#include "programs/alarmmonitor/artwork/SirentaArt.h"

#include <QString>

#include <string>

namespace sirenta {
namespace {

QImage Load(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

QImage Icon(int id) {
    return Load(PictureFolder() / "icons" / (std::to_string(id) + ".png"));
}

} // namespace

std::filesystem::path PictureFolder() {
    return ui::ArtworkFolder() / sirentaart::kSubfolder;
}

QImage ProgramImage() {
    return Icon(sirentaart::kProgramIcon);
}

QIcon ProgramIcon() {
    const QImage image = ProgramImage();
    // A pixmap needs the running GUI application; ProgramImage does without one.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

std::vector<QImage> AlarmListImages() {
    std::vector<QImage> images;
    // An unreadable icon still takes its place, so the pictures after it keep their index.
    for (int id : sirentaart::kListIcons)
        images.push_back(Icon(id));
    return images;
}

QImage ButtonBitmap(unsigned id) {
    return Load(PictureFolder() / "bitmaps" / (std::to_string(id) + ".bmp"));
}

} // namespace sirenta
