// Draws the artwork of the windows into a folder: dz_artgen <folder>.
#include "platform/ui/artwork/AviWriter.h"
#include "platform/ui/artwork/IconArt.h"
#include "platform/ui/artwork/SkinArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>

// The font library keeps caches for the life of the process; the sanitizer build would report
// them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The busy clip plays in the busy dialog (about 290 x 120 pixels); the backup clip in the main
// window's 37 x 19 rectangle.
constexpr int kSearchWidth = 160, kSearchHeight = 60, kSearchFrames = 12, kSearchFrameMs = 100;
constexpr int kBackupWidth = 37, kBackupHeight = 19, kBackupFrames = 8, kBackupFrameMs = 150;
// The sample button skin of the window tests: 60 x 24 cells.
constexpr int kButtonCellWidth = 60, kButtonCellHeight = 24;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dz_artgen <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const char* sub : {"data", "image", "skins", "bitmaps", "clips", "icons", "cursors"})
        if (!QDir().mkpath(root + "/" + sub)) {
            std::fprintf(stderr, "dz_artgen: cannot make %s/%s\n", argv[1], sub);
            return 1;
        }
    bool ok = true;
    ok &= WriteFile(root + "/data/findcomp.avi",
                    artwork::MakeAviClip(artwork::DrawSearchClip(kSearchWidth, kSearchHeight, kSearchFrames),
                                         kSearchFrameMs));
    ok &= WriteFile(root + "/image/Backup.avi",
                    artwork::MakeAviClip(artwork::DrawBackupClip(kBackupWidth, kBackupHeight, kBackupFrames),
                                         kBackupFrameMs));
    ok &=
        artwork::DrawButtonFaces(kButtonCellWidth, kButtonCellHeight).save(root + "/skins/button_faces.bmp");
    // Icons and cursors by resource id; a cursor's hot spot travels in the picture's text.
    for (int id : artwork::IconIds())
        ok &= artwork::DrawIcon(id).save(root + QString("/icons/%1.png").arg(id));
    for (int id : artwork::CursorIds()) {
        QPoint hot;
        QImage cursor = artwork::DrawCursor(id, hot);
        cursor.setText("HotSpotX", QString::number(hot.x()));
        cursor.setText("HotSpotY", QString::number(hot.y()));
        ok &= cursor.save(root + QString("/cursors/%1.png").arg(id));
    }
    if (!ok) {
        std::fprintf(stderr, "dz_artgen: cannot write the artwork into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
