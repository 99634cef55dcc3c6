// The one table that maps the face names the window code asks for onto faces installed here
// (metric-compatible free faces), and the making of a Qt font from a logical font record.
#pragma once

#include "platform/ui/Gdi.h"

#include <QFont>

#include <string_view>

namespace ui {

class FontMap {
public:
    // The installed face that stands for a requested face; an unknown face gets the default.
    static const char* InstalledFace(std::string_view requested);
    // The installed face for a face and character set that need East Asian glyphs (the faces of
    // the Japanese, Korean and Chinese skins, given by name or in their code page's bytes, or a
    // CJK character set): the first CJK face installed here, or none, when the plain table holds.
    static const char* InstalledCjkFace(std::string_view requested, BYTE charSet);
    static QFont MakeFont(const LOGFONT& lf);
};

} // namespace ui
