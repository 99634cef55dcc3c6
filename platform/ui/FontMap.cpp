#include "platform/ui/FontMap.h"

#include "platform/base/FileLookup.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {
namespace {

struct FaceEntry {
    const char* requested;
    const char* installed;
    // The average width of a letter of the requested face, in ems; 0: the installed face's own.
    double letterEm;
};

// The bitmap faces of the dialogs ("MS Sans Serif", "System") are narrower than Arial: a letter is
// about 0.52 em wide on average, so the dialog base units of an 8-point dialog are 6 x 13 pixels
// and the templates give each text room for that width. They have no free twin; the sans face
// stands in, narrowed to their average letter, so texts fit where the templates put them.
constexpr double kBitmapDialogLetterEm = 0.523;

// Liberation Sans has the metrics of Arial, Liberation Serif of Times New Roman, Liberation Mono
// of Courier New.
constexpr FaceEntry kFaces[] = {
    {"Arial", "Liberation Sans", 0},
    {"MS Sans Serif", "Liberation Sans", kBitmapDialogLetterEm},
    {"Microsoft Sans Serif", "Liberation Sans", kBitmapDialogLetterEm},
    {"MS Shell Dlg", "Liberation Sans", kBitmapDialogLetterEm},
    {"System", "Liberation Sans", kBitmapDialogLetterEm},
    {"Tahoma", "Liberation Sans", 0},
    {"Verdana", "Liberation Sans", 0},
    {"Times New Roman", "Liberation Serif", 0},
    {"Courier New", "Liberation Mono", 0},
    {"Courier", "Liberation Mono", 0},
};
constexpr const char* kDefaultFace = "Liberation Sans";

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

const FaceEntry* FindFace(std::string_view requested) {
    for (const FaceEntry& e : kFaces)
        if (plat::EqualsNoCase(requested, e.requested))
            return &e;
    return nullptr;
}

// Faces of the East Asian skins, by name and in the bytes of their own code page (Shift-JIS for
// the Japanese faces, the Korean code page for Gulim, Dotum and Batang, GBK and Big5 for the
// Chinese ones), as the skin records keep them.
constexpr std::string_view kCjkFaces[] = {
    "MS Gothic",
    "MS PGothic",
    "MS P Gothic",
    "MS Mincho",
    "MS UI Gothic",
    "Gulim",
    "GulimChe",
    "Dotum",
    "Batang",
    "SimSun",
    "SimHei",
    "MingLiU",
    "PMingLiU",
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",         // MS Gothic
    "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", // MS P Gothic
    "\xB1\xBC\xB8\xB2",                                             // Gulim
    "\xB5\xB8\xBF\xF2",                                             // Dotum
    "\xB9\xD9\xC5\xC1",                                             // Batang
    "\xCB\xCE\xCC\xE5",                                             // SimSun
    "\xB2\xD3\xA9\xFA\xC5\xE9",                                     // MingLiU
};
constexpr BYTE kCjkCharSets[] = {SHIFTJIS_CHARSET, HANGUL_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET};

// Installed faces with the glyphs of all four scripts, in order of preference.
constexpr const char* kInstalledCjkFaces[] = {
    "Noto Sans CJK JP",    "Noto Sans CJK KR",  "Noto Sans CJK SC",
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback",
};

// The first CJK face installed here, looked up once (fonts are not installed while we run).
const char* FirstInstalledCjkFace() {
    static const char* const face = []() -> const char* {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate : kInstalledCjkFaces)
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
                return candidate;
        return nullptr;
    }();
    return face;
}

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
    const FaceEntry* e = FindFace(requested);
    return e ? e->installed : kDefaultFace;
}

const char* FontMap::InstalledCjkFace(std::string_view requested, BYTE charSet) {
    const bool cjkSet =
        std::find(std::begin(kCjkCharSets), std::end(kCjkCharSets), charSet) != std::end(kCjkCharSets);
    const bool cjkFace = std::any_of(std::begin(kCjkFaces), std::end(kCjkFaces),
                                     [&](std::string_view f) { return plat::EqualsNoCase(requested, f); });
    return cjkSet || cjkFace ? FirstInstalledCjkFace() : nullptr;
}

QFont FontMap::MakeFont(const LOGFONT& lf) {
    const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const char* cjk = InstalledCjkFace(face, lf.lfCharSet);
    QFont font(QString::fromLatin1(cjk ? cjk : InstalledFace(face)));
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
    } else if (const FaceEntry* e = cjk ? nullptr : FindFace(face); e && e->letterEm > 0) {
        // Narrowed to the requested face's average letter.
        const double natural = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(kLetters)) / 52;
        if (natural > 0)
            font.setStretch(std::clamp(
                static_cast<int>(std::lround(100.0 * e->letterEm * font.pixelSize() / natural)), 50, 100));
    }
    return font;
}

} // namespace ui
