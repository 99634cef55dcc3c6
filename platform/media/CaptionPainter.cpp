/*
 * Draws caption text with FreeType, using one loaded face at a time. SetFont finds a font file,
 * works out the pixel size and the cell's measures, and installs a Face only when all of it
 * succeeded; without one, measuring gives 0 and drawing does nothing. TextWidth and DrawText
 * decode the bytes in the same way and take their glyphs from the Face's cache, so both move the
 * pen by the same advances. Even these const calls add to the cache, so two threads must not use
 * one painter at once.
 */
#include "platform/media/CaptionPainter.h"

#include "platform/base/FileLookup.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace plat::media {
namespace {

struct FaceEntry {
    const char* requested;
    const char* file;
};

// Liberation Sans has the metrics of Arial; the bitmap sans faces of Windows and the narrow face
// the maker asked for (which Windows itself replaced) take the same face.
constexpr FaceEntry kFaces[] = {
    {"Arial", "LiberationSans-Regular.ttf"},
    {"Arial Nerrow", "LiberationSans-Regular.ttf"},
    {"MS San Serif", "LiberationSans-Regular.ttf"},
    {"MS Sans Serif", "LiberationSans-Regular.ttf"},
    {"Times New Roman", "LiberationSerif-Regular.ttf"},
    {"Courier New", "LiberationMono-Regular.ttf"},
};
constexpr const char* kDefaultFile = "LiberationSans-Regular.ttf";
// Searched in this order; the first folder that holds the file wins.
constexpr const char* kFontFolders[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/local/share/fonts",
};

// Code points of the Windows-1252 bytes 0x80 to 0x9F (the rest above 0x9F is Latin-1); bytes the
// code page leaves undefined become '?'.
constexpr char32_t kCp1252High[32] = {
    0x20AC, U'?',   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, U'?',   0x017D, U'?',   U'?',   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, U'?',   0x017E, 0x0178,
};

std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed: byte 0x80 would then be negative and miss the table. As 128 it
        // takes entry 0, 0x20AC.
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char32_t>(byte));
    }
    return out;
}

} // namespace

// A rendered character: its coverage bitmap, where it sits against the pen and how far it moves it.
struct Glyph {
    std::vector<uint8_t> coverage;
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
};

// Owns the FreeType handles, the cell's measures and the glyphs of one font at one size. SetFont
// replaces it as a whole, so no glyph of an earlier size can be drawn.
struct CaptionPainter::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0; // pixels from the cell's top to the baseline
    int cell = 0;   // pixels of a line's cell
    // Captions repeat the same few characters on every picture: each is rendered once, in two levels
    // as text without smoothing is on Windows.
    std::unordered_map<char32_t, Glyph> glyphs;

    // Renders a character on first use. One that fails to load is stored as an empty glyph with no
    // advance, so it is neither tried again nor takes up room. The reference outlives later
    // insertions, since an unordered_map does not move its elements.
    const Glyph& Get(char32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end())
            return it->second;
        Glyph g;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // FreeType counts advances in 1/64 pixel: 640 becomes 10 pixels.
            g.advance = static_cast<int>(slot->advance.x >> 6);
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            for (int row = 0; row < g.rows; ++row)
                for (int col = 0; col < g.width; ++col) {
                    // Rows are pitch bytes apart, which may include padding and may be negative,
                    // so the offset is computed signed.
                    const uint8_t* line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                    // A mono bitmap packs eight pixels in a byte, the leftmost in the highest bit:
                    // column 10 is byte 1 shifted right by 5. The bit becomes 0 or 255, the scale
                    // DrawText blends with.
                    g.coverage[static_cast<size_t>(row) * g.width + col] =
                        bm.pixel_mode == FT_PIXEL_MODE_MONO
                            ? static_cast<uint8_t>(((line[col / 8] >> (7 - col % 8)) & 1) * 255)
                            : line[col];
                }
        }
        return glyphs.emplace(cp, std::move(g)).first->second;
    }

    // The face goes before its library, because closing the library destroys the faces it still
    // holds. Either may be null when SetFont gave up halfway.
    ~Face() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

CaptionPainter::CaptionPainter() = default;
// Defined here because unique_ptr can only delete Face where the type is complete.
CaptionPainter::~CaptionPainter() = default;

std::filesystem::path CaptionPainter::FaceFile(std::string_view face) {
    // A name that is not in the table keeps this default.
    const char* file = kDefaultFile;
    for (const FaceEntry& e : kFaces)
        if (EqualsNoCase(face, e.requested))
            file = e.file;
    for (const char* folder : kFontFolders) {
        // With an error code, a folder that is absent or cannot be read counts as not found
        // instead of throwing.
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::path(folder) / file;
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return {};
}

bool CaptionPainter::SetFont(std::string_view face, int height) {
    // Dropped before anything can fail, so a failed call leaves no font rather than the previous
    // one.
    m_face.reset();
    const std::filesystem::path file = FaceFile(face);
    if (file.empty() || height == 0)
        return false;
    // Held locally until the end: each early return below frees the library and face through
    // ~Face.
    auto f = std::make_unique<Face>();
    if (FT_Init_FreeType(&f->library) != 0 || FT_New_Face(f->library, file.c_str(), 0, &f->face) != 0)
        return false;
    const FT_Face ft = f->face;
    // The cell of Windows' text: the face's Windows ascent and descent.
    double ascentUnits = ft->ascender;
    // FreeType gives the descender as a negative number below the baseline; the OS/2 table's
    // descent is positive already.
    double descentUnits = -ft->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    const double units = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    // A negative height is the em size itself: -16 gives 16. A positive one is the whole cell and
    // is scaled down: with 2048 units per em and 2560 units of ascent plus descent, 20 gives 20 *
    // 2048 / 2560 = 16.
    double pixelsPerEm = std::abs(height);
    if (height > 0 && ascentUnits + descentUnits > 0)
        pixelsPerEm = height * units / (ascentUnits + descentUnits);
    const auto ppem = static_cast<FT_UInt>(std::max(1L, std::lround(pixelsPerEm)));
    if (FT_Set_Pixel_Sizes(ft, 0, ppem) != 0)
        return false;
    // Measured from the rounded size the glyphs are rendered at, so the cell can differ slightly
    // from the height asked for.
    f->ascent = static_cast<int>(std::lround(ascentUnits * ppem / units));
    f->cell = static_cast<int>(std::lround((ascentUnits + descentUnits) * ppem / units));
    m_face = std::move(f);
    return true;
}

bool CaptionPainter::HasFont() const {
    return m_face != nullptr;
}

int CaptionPainter::CellHeight() const {
    return m_face ? m_face->cell : 0;
}

int CaptionPainter::TextWidth(std::string_view text) const {
    if (!m_face)
        return 0;
    long width = 0;
    for (char32_t cp : Decode(text))
        width += m_face->Get(cp).advance;
    // The cap keeps the sum within int for very long texts.
    return static_cast<int>(std::min<long>(width, 1 << 20));
}

void CaptionPainter::DrawText(uint8_t* picture, int width, int height, int x, int y, std::string_view text,
                              uint8_t red, uint8_t green, uint8_t blue) const {
    if (!m_face || !picture || width <= 0 || height <= 0)
        return;
    long penX = x;
    const long baseline = static_cast<long>(y) + m_face->ascent;
    // In the picture's byte order, so ch indexes both colour and pixel.
    const unsigned colour[3] = {blue, green, red};
    for (char32_t cp : Decode(text)) {
        const Glyph& g = m_face->Get(cp);
        const long left = penX + g.left;
        // A glyph's top counts upwards from the baseline: with y 10, ascent 15 and top 12, the
        // first row is 10 + 15 - 12 = 13.
        const long top = baseline - g.top;
        for (int row = 0; row < g.rows; ++row) {
            const long py = top + row;
            if (py < 0 || py >= height)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const long px = left + col;
                const unsigned coverage = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (px < 0 || px >= width || coverage == 0)
                    continue;
                uint8_t* p = picture + (static_cast<size_t>(py) * width + static_cast<size_t>(px)) * 3;
                // Coverage 255 replaces the pixel with the colour; a value between mixes the two,
                // so 128 of white on black gives 128.
                for (int ch = 0; ch < 3; ++ch)
                    p[ch] = static_cast<uint8_t>((colour[ch] * coverage + p[ch] * (255u - coverage)) / 255u);
            }
        }
        // Characters clipped at the left still move the pen, so the visible rest of the text keeps
        // its place.
        penX += g.advance;
        if (penX >= width)
            break;
    }
}

// The white text has to come last, because the shifted black copies overlap its strokes and would
// cover them.
void CaptionPainter::DrawOutlined(uint8_t* picture, int width, int height, int x, int y,
                                  std::string_view text) const {
    DrawText(picture, width, height, x - 1, y, text, 0, 0, 0);
    DrawText(picture, width, height, x + 1, y, text, 0, 0, 0);
    DrawText(picture, width, height, x, y - 1, text, 0, 0, 0);
    DrawText(picture, width, height, x, y + 1, text, 0, 0, 0);
    DrawText(picture, width, height, x, y, text, 255, 255, 255);
}

} // namespace plat::media
