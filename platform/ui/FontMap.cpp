#include "platform/ui/FontMap.h"

#include "platform/base/FileLookup.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {
namespace {

struct FaceEntry {
    const char* requested;
    const char* installed;
};

// Liberation Sans has the metrics of Arial; the bitmap faces of the old dialogs ("MS Sans Serif",
// "System") have no free twin and take the same sans face, which keeps dialog texts in the widths
// the layouts were made for.
constexpr FaceEntry kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};
constexpr const char* kDefaultFace = "Liberation Sans";

// Pixel size of the character height for a cell height: a cell is the character height plus the
// internal leading, which for these faces is a fixed share of the size.
int PixelSizeForCell(const QFont& base, int cellHeight) {
    QFont probe(base);
    probe.setPixelSize(100);
    const int probeCell = QFontMetrics(probe).height();
    if (probeCell <= 0)
        return cellHeight;
    return std::max(1, static_cast<int>(std::lround(cellHeight * 100.0 / probeCell)));
}

} // namespace

const char* FontMap::InstalledFace(std::string_view requested) {
    for (const FaceEntry& e : kFaces)
        if (plat::EqualsNoCase(requested, e.requested))
            return e.installed;
    return kDefaultFace;
}

QFont FontMap::MakeFont(const LOGFONT& lf) {
    const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    QFont font(QString::fromLatin1(InstalledFace(face)));
    font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        font.setPixelSize(PixelSizeForCell(font, lf.lfHeight));
    else
        font.setPixelSize(12);
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / natural)), 1, 4000));
    }
    return font;
}

} // namespace ui
