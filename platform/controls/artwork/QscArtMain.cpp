// Draws the search panel's bitmaps into the artwork's image folder: dz_qscart <folder>.
#include "platform/controls/artwork/QscArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// The font library keeps caches for the life of the process; the sanitizer build would report
// them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dz_qscart <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString image = QString::fromLocal8Bit(argv[1]) + "/image/";
    if (!QDir().mkpath(image)) {
        std::fprintf(stderr, "dz_qscart: cannot make %s\n", qPrintable(image));
        return 1;
    }
    bool ok = qscart::DrawButtonBitmap().save(image + "QscBtn.bmp", "BMP");
    ok &= qscart::DrawBackgroundBitmap().save(image + "QscMain.bmp", "BMP");
    if (!ok) {
        std::fprintf(stderr, "dz_qscart: cannot write the pictures into %s\n", qPrintable(image));
        return 1;
    }
    return 0;
}
