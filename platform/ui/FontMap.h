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
    static QFont MakeFont(const LOGFONT& lf);
};

} // namespace ui
