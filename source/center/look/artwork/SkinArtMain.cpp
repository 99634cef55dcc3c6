// Draws the look's pictures into the artwork folder: dz_skinart <folder>. The skin bitmaps, the
// splash logo and the setup sheet go into its image folder under the names the client opens; the
// clock strips and the drive images into bitmaps/ by resource id; the users page's icons into the
// folder itself.
#include "source/center/look/SkinInfo.h"
#include "source/center/look/UserIcons.h"
#include "source/center/look/artwork/SkinArtwork.h"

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
        std::fprintf(stderr, "usage: dz_skinart <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString image = root + "/image/", bitmaps = root + "/bitmaps/";
    if (!QDir().mkpath(image) || !QDir().mkpath(bitmaps)) {
        std::fprintf(stderr, "dz_skinart: cannot make the folders of %s\n", argv[1]);
        return 1;
    }
    // Every variant and language shares the skin's numbers: the default record serves them all.
    const CSkinInfoDefault skin;
    bool ok = true;
    ok &= skinart::DrawLiveBackground(skin).save(image + "RX9Main.Bmp", "BMP");
    ok &= skinart::DrawSearchBackground(skin).save(image + "RX9MainS.Bmp", "BMP");
    ok &= skinart::DrawButtonBitmap(skin).save(image + "RX9Btns.Bmp", "BMP");
    ok &= skinart::DrawSplashLogo().save(image + "RX9Logo.Bmp", "BMP");
    // The display window stretches the same logo into its empty cells, one file per grid.
    for (const char* cells : {"4", "9", "16"})
        ok &= skinart::DrawSplashLogo().save(image + "RX9Logo" + cells + ".bmp", "BMP");
    ok &= skinart::DrawSetupSheet().save(image + "RX9Setup.Bmp", "BMP");
    for (const skinart::ClockStrip& strip : skinart::ClockStrips())
        ok &= skinart::DrawClockStrip(strip).save(bitmaps + QString("%1.bmp").arg(strip.id), "BMP");
    ok &= skinart::DrawDriveIcons().save(bitmaps + QString("%1.bmp").arg(skinart::kDriveIconsBitmap), "BMP");
    // The users page's icons lie in the working folder itself, under the names the page opens.
    for (const USER_ICON_FILE& file : kUserIconFiles)
        ok &= skinart::DrawUserIcon(file.oemCode).save(root + "/" + file.fileName, "ICO");
    if (!ok) {
        std::fprintf(stderr, "dz_skinart: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
