// Draws the alarm monitor's pictures into the artwork folder: dz_sirentaart <folder>.
#include "programs/alarmmonitor/artwork/SirentaArt.h"

#include <QGuiApplication>

#include <cstdio>

// The font library keeps caches for the life of the process; the sanitizer build would report
// them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dz_sirentaart <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (!sirentaart::WriteAll(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "dz_sirentaart: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
