// BMP files of every kind the bitmap takes read back pixel for pixel; a file with any header field
// wrong is refused for that field's reason and leaves the picture held before.
#include "platform/imaging/BmpReader.h"
#include "platform/imaging/Dib.h"
#include "platform/imaging/DibEx.h"

#include "platform/base/ByteOrder.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Red comes first here, while the files store blue first; PutPixel, Build and Ref each do their
// own reordering.
struct Rgb {
    uint8_t r, g, b;
};

// Channels of 0 and 255 only, so that every pixel format holds them exactly.
constexpr std::array<Rgb, 6> kColours = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 255},
    {0, 0, 0},
    {255, 255, 0},
}};

// How the rows of a test file hold their pixels.
enum class Pixels { Indexed, Rgb555, Masks565, Bgr, Bgrx, MasksRgba };

// A BMP file described field by field; Build writes it. Every field starts right for the format.
struct BmpFields {
    // Says how PutPixel packs a pixel, while bitCount sets the row length in Build. The two must
    // be changed together, as must compression and masks where the format needs them.
    Pixels pixels = Pixels::Bgr;
    int32_t width = 10;
    int32_t height = 3; // negative: rows top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t infoSize = 40;
    // At most 6, as it also indexes kColours, and no more than the bit count can name.
    int colourCount = 6; // colours the picture uses (palette size for indexed pixels)

    // The letters B and M as the file's first two bytes, low byte first.
    uint16_t type = 0x4D42;
    // Added to the true size in 64 bits and then cut to 32. For the default file of 150 bytes, a
    // delta of 0xFFFFFF00 writes 0xFFFFFF96, which is far beyond the file, or -106 to a reader
    // that takes it as signed.
    int64_t fileSizeDelta = 0;
    // This field and the other optional ones change only what the header says. The rows are still
    // laid out from width, height and bitCount, so the file is wrong in that one field and nowhere
    // else.
    std::optional<uint32_t> fileSizeField; // written in place of the true size
    std::optional<int32_t> widthField;     // written in place of the width and height of the rows
    std::optional<int32_t> heightField;
    std::optional<uint16_t> bitCountField; // written in place of the bit count of the rows
    uint16_t reserved1 = 0;
    // Moves the pixel offset the header names, not the pixels themselves.
    int64_t offsetDelta = 0;
    uint16_t planes = 1;
    int64_t sizeImage = -1; // -1: the rows' exact size
    int32_t xPels = 2835;
    int32_t yPels = 2835;
    int64_t clrUsed = -1; // -1: the palette written
    uint32_t clrImportant = 0;
    // In the order red, green, blue; Build writes at most three.
    std::vector<uint32_t> masks;
    uint32_t profileAt = 0;
    uint32_t profileSize = 0;
    uint32_t v5Reserved = 0;
    size_t cut = 0;      // bytes taken off the end of the file (the size field follows)
    // Counted row by row from the top left: 7 in a picture 10 wide is the eighth pixel of the top
    // row. -1 matches no pixel.
    int badIndexAt = -1; // pixel that names a colour beyond the palette
};

int Rows(const BmpFields& s) {
    return s.height < 0 ? -s.height : s.height;
}

// The colour the test picture has at (x, y), y from the top.
Rgb ColourAt(const BmpFields& s, int x, int y) {
    // With six colours the top three rows start at colours 0, 2 and 4, so swapped rows or a
    // shifted column give other colours. Build computes the palette index with the same formula,
    // and the two must stay alike.
    return kColours[static_cast<size_t>((x + 2 * y) % s.colourCount)];
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    plat::WriteLe32(out.data() + at, v);
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Indexed pixels use only index, the other kinds only c. Indexed pixels are or-ed into their byte,
// so the row must be zero beforehand.
void PutPixel(const BmpFields& s, uint8_t* row, int x, Rgb c, uint32_t index) {
    switch (s.pixels) {
    case Pixels::Indexed: {
        const int bitAt = x * s.bitCount;
        // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel
        // 1 by 0; at 1 bit, pixel 9 lies in byte 1 with a shift of 8 - 1 - 1 = 6.
        const int shift = 8 - s.bitCount - bitAt % 8;
        row[bitAt / 8] |= static_cast<uint8_t>(index << shift);
        break;
    }
    case Pixels::Rgb555: {
        // Five bits each, the top bit unused: pure red is 31 << 10, or 0x7C00.
        const uint16_t v = static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case Pixels::Masks565: {
        // Green keeps six bits here, so it is shifted down by 2 and not 3. The layout belongs to
        // the masks 0xF800, 0x07E0 and 0x001F that the cases set.
        const uint16_t v = static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case Pixels::Bgr:
        row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
        break;
    case Pixels::Bgrx:
        // The fourth byte carries no colour; a value other than 0 shows up a reader that mixes it
        // in.
        row[4 * x] = c.b, row[4 * x + 1] = c.g, row[4 * x + 2] = c.r, row[4 * x + 3] = 0x77;
        break;
    case Pixels::MasksRgba:
        // Red sits in the highest byte, as the masks of the 124-byte header case say. The 0x11
        // lies outside all three masks and must not reach the picture.
        plat::WriteLe32(row + 4 * x, static_cast<uint32_t>(c.r) << 24 | c.g << 16 | c.b << 8 | 0x11);
        break;
    }
}

// Lays out the whole file at its full length first, then writes header, palette and rows, and
// takes the cut off last. Offsets and row positions are therefore those of the complete file, and
// a cut case differs from a good file only in its end and its size field.
std::vector<uint8_t> Build(const BmpFields& s) {
    const bool indexed = s.pixels == Pixels::Indexed;
    const size_t paletteCount = indexed ? static_cast<size_t>(s.colourCount) : 0;
    // Only a 40-byte header has its masks behind it, as 12 extra bytes. The longer headers hold
    // them inside, at the same file offset of 14 + 40 = 54.
    const size_t maskBytes = (s.compression == 3 && s.infoSize == 40) ? 12 : 0;
    // The default file has 14 + 40 = 54 bytes before its pixels; with a palette of six colours it
    // is 54 + 24 = 78.
    const size_t headers = 14 + s.infoSize + maskBytes + 4 * paletteCount;
    // Rows are rounded up to whole groups of 32 bits. Ten pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 groups, so 32 bytes with 2 of padding; ten pixels of 1 bit take 4 bytes.
    const size_t stride = (static_cast<size_t>(s.width) * s.bitCount + 31) / 32 * 4;
    const size_t imageBytes = stride * static_cast<size_t>(Rows(s));
    std::vector<uint8_t> out(headers + imageBytes, 0);

    out[0] = static_cast<uint8_t>(s.type);
    out[1] = static_cast<uint8_t>(s.type >> 8);
    // The size field is written from the shortened length. A cut file thus agrees with its own
    // size field, and the reader has to find the missing bytes by the rows or the headers.
    const size_t length = out.size() - s.cut;
    Put32(out, 2,
          s.fileSizeField.value_or(static_cast<uint32_t>(static_cast<int64_t>(length) + s.fileSizeDelta)));
    Put16(out, 6, s.reserved1);
    Put32(out, 10, static_cast<uint32_t>(static_cast<int64_t>(headers) + s.offsetDelta));
    // For a header of 12 bytes the pixels begin at 26, so the fields from there on are written
    // into the pixel area and covered by the fill further down. The buffer is long enough for them
    // because the rows are already counted in it.
    Put32(out, 14, s.infoSize);
    Put32(out, 18, static_cast<uint32_t>(s.widthField.value_or(s.width)));
    Put32(out, 22, static_cast<uint32_t>(s.heightField.value_or(s.height)));
    Put16(out, 26, s.planes);
    Put16(out, 28, s.bitCountField.value_or(s.bitCount));
    Put32(out, 30, s.compression);
    Put32(out, 34, static_cast<uint32_t>(s.sizeImage < 0 ? imageBytes : s.sizeImage));
    Put32(out, 38, static_cast<uint32_t>(s.xPels));
    Put32(out, 42, static_cast<uint32_t>(s.yPels));
    Put32(out, 46, static_cast<uint32_t>(s.clrUsed < 0 ? paletteCount : s.clrUsed));
    Put32(out, 50, s.clrImportant);
    if (s.infoSize >= 52 || maskBytes)
        for (size_t i = 0; i < s.masks.size() && i < 3; ++i)
            Put32(out, 54 + 4 * i, s.masks[i]);
    // Positions count from the start of the info header at 14. The 108-byte header ends before
    // these three fields.
    if (s.infoSize == 124) {
        Put32(out, 14 + 112, s.profileAt);
        Put32(out, 14 + 116, s.profileSize);
        Put32(out, 14 + 120, s.v5Reserved);
    }
    const size_t paletteAt = 14 + s.infoSize + maskBytes;
    for (size_t i = 0; i < paletteCount; ++i) {
        // Palette entries are blue, green, red and a fourth byte left at 0.
        out[paletteAt + 4 * i] = kColours[i].b;
        out[paletteAt + 4 * i + 1] = kColours[i].g;
        out[paletteAt + 4 * i + 2] = kColours[i].r;
    }
    // Padding bytes hold a value the reader must never show.
    for (size_t i = headers; i < out.size(); ++i)
        out[i] = indexed ? 0 : 0xEE;
    for (int y = 0; y < Rows(s); ++y) {
        // y counts from the top of the picture. In a bottom-up file of 3 rows the top row is
        // stored last, so y 0 goes to file row 2; a negative height keeps the order.
        const int fileRow = s.height < 0 ? y : Rows(s) - 1 - y;
        uint8_t* row = out.data() + headers + stride * static_cast<size_t>(fileRow);
        if (!indexed)
            std::fill(row, row + stride, 0xEE);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t index = static_cast<uint32_t>((x + 2 * y) % s.colourCount);
            // The bad pixel gets paletteCount, the first index without a colour: 4 for a palette
            // of four. The pixel's bits must have room for that value, as the 8 bits of the bad
            // case do.
            const bool bad = y * s.width + x == s.badIndexAt;
            PutPixel(s, row, x, ColourAt(s, x, y), bad ? paletteCount : index);
        }
    }
    out.resize(length);
    return out;
}

// Red in the lowest byte, blue in the third: the form GetPixel answers in.
DWORD Ref(Rgb c) {
    return static_cast<DWORD>(c.r) | static_cast<DWORD>(c.g) << 8 | static_cast<DWORD>(c.b) << 16;
}

// A failed ASSERT leaves only this function, so the calling test goes on. The size is checked
// first, which keeps the loops from asking for pixels the picture does not have.
void ExpectPicture(const CDib& dib, const BmpFields& s) {
    const SIZE size = dib.GetDimensions();
    ASSERT_EQ(size.cx, s.width);
    ASSERT_EQ(size.cy, Rows(s));
    for (int y = 0; y < Rows(s); ++y)
        for (int x = 0; x < s.width; ++x)
            ASSERT_EQ(dib.GetPixel(x, y), Ref(ColourAt(s, x, y))) << "pixel " << x << ", " << y;
}

struct GoodCase {
    const char* name;
    BmpFields fields;
};

// colours must not exceed what bits can name: 2 for 1 bit, 16 for 4 bits.
BmpFields Indexed(uint16_t bits, int colours) {
    BmpFields s;
    s.pixels = Pixels::Indexed;
    s.bitCount = bits;
    s.colourCount = colours;
    return s;
}

// Works on its own copy, so one base can serve many cases without carrying changes from one to the
// next.
BmpFields With(BmpFields s, const std::function<void(BmpFields&)>& change) {
    change(s);
    return s;
}

// Each entry must describe a file whose fields agree with each other, because the tests compare
// every pixel with ColourAt. The disk test runs over the same list, so a kind added here is
// covered both ways.
std::vector<GoodCase> GoodCases() {
    BmpFields bgr;
    BmpFields v5Masks;
    v5Masks.pixels = Pixels::MasksRgba;
    v5Masks.bitCount = 32;
    v5Masks.compression = 3;
    v5Masks.infoSize = 124;
    // These select the three upper bytes of each pixel, where PutPixel puts red, green and blue.
    v5Masks.masks = {0xFF000000, 0x00FF0000, 0x0000FF00};
    return {
        {"24 bits bottom-up", bgr},
        {"24 bits top-down", With(bgr, [](BmpFields& s) { s.height = -3; })},
        {"24 bits one pixel", With(bgr, [](BmpFields& s) { s.width = s.height = 1; })},
        {"24 bits image size zero", With(bgr, [](BmpFields& s) { s.sizeImage = 0; })},
        {"8 bits full palette", Indexed(8, 6)},
        {"8 bits palette in use", With(Indexed(8, 6), [](BmpFields& s) { s.clrImportant = 6; })},
        {"8 bits top-down", With(Indexed(8, 6), [](BmpFields& s) { s.height = -3; })},
        {"4 bits", Indexed(4, 6)},
        {"1 bit", Indexed(1, 2)},
        {"16 bits 5-5-5", With(bgr, [](BmpFields& s) { s.pixels = Pixels::Rgb555, s.bitCount = 16; })},
        {"16 bits 5-6-5 masks", With(bgr,
                                     [](BmpFields& s) {
                                         // Compression 3 means that masks describe the pixels;
                                         // with the 40-byte header it makes Build add the 12 mask
                                         // bytes.
                                         s.pixels = Pixels::Masks565, s.bitCount = 16, s.compression = 3;
                                         s.masks = {0xF800, 0x07E0, 0x001F};
                                     })},
        {"32 bits spare byte", With(bgr, [](BmpFields& s) { s.pixels = Pixels::Bgrx, s.bitCount = 32; })},
        {"32 bits masks in a 124-byte header", v5Masks},
        {"32 bits masks in a 108-byte header", With(v5Masks, [](BmpFields& s) { s.infoSize = 108; })},
        {"24 bits 124-byte header", With(bgr, [](BmpFields& s) { s.infoSize = 124; })},
    };
}

TEST(Dib, ReadsEveryTakenKindPixelForPixel) {
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Build(c.fields);
        CDib dib;
        ASSERT_EQ(dib.ReadFromMemory(file.data(), file.size()), plat::kBmpOk);
        ExpectPicture(dib, c.fields);
        // The held rows have room for 3 bytes a pixel whatever the file's bit count: a 1-bit
        // picture 10 wide still needs at least 30 bytes a row.
        EXPECT_EQ(dib.GetStride() % 4, 0);
        EXPECT_GE(dib.GetStride(), 3 * c.fields.width);
    }
}

TEST(Dib, TrailingBytesAfterTheFileAreIgnored) {
    std::vector<uint8_t> file = Build(BmpFields{});
    // The size field still says 150 while 157 bytes are given, so the reader has to go by the
    // field.
    file.insert(file.end(), 7, 0xAB);
    CDib dib;
    EXPECT_EQ(dib.ReadFromMemory(file.data(), file.size()), plat::kBmpOk);
}

struct BadCase {
    const char* name;
    BmpFields fields;
    int expected;
};

// Each case spoils a file that would otherwise be taken, so the expected result can be put down to
// that one change. The values sit close to a limit where they can: a size of 53 against headers of
// 54, 257 colours for 8 bits, and a pixel offset of 78 - 4 = 74, inside the last palette entry.
// With the masks cut off, the file of 66 + 4 bytes loses 14 and keeps 56, only 2 of its 12 mask
// bytes.
std::vector<BadCase> BadCases() {
    const BmpFields bgr;
    const BmpFields pal = Indexed(8, 6);
    BmpFields masks565 = bgr;
    // The same fields as the good 5-6-5 case. The mask cases change one mask each: 0x0660 has a
    // gap between its bits, 0x003F shares bit 5 with green, and 0x1F800 reaches bit 16 of a 16-bit
    // pixel.
    masks565.pixels = Pixels::Masks565, masks565.bitCount = 16, masks565.compression = 3;
    masks565.masks = {0xF800, 0x07E0, 0x001F};
    BmpFields v5 = bgr;
    v5.infoSize = 124;
    auto w = [](BmpFields s, const std::function<void(BmpFields&)>& change) {
        return With(std::move(s), change);
    };
    return {
        {"type", w(bgr, [](BmpFields& s) { s.type = 0x4142; }), plat::kBmpBadType},
        {"file size below the headers", w(bgr, [](BmpFields& s) { s.fileSizeField = 53; }),
         plat::kBmpBadFileSize},
        {"file size beyond the file", w(bgr, [](BmpFields& s) { s.fileSizeDelta = 1; }),
         plat::kBmpBadFileSize},
        {"file size wraps", w(bgr, [](BmpFields& s) { s.fileSizeDelta = 0xFFFFFF00; }),
         plat::kBmpBadFileSize},
        {"reserved", w(bgr, [](BmpFields& s) { s.reserved1 = 1; }), plat::kBmpBadReserved},
        {"reserved of the 124-byte header", w(v5, [](BmpFields& s) { s.v5Reserved = 5; }),
         plat::kBmpBadReserved},
        {"header of 12 bytes", w(bgr, [](BmpFields& s) { s.infoSize = 12; }), plat::kBmpBadHeaderSize},
        {"header of 64 bytes", w(bgr, [](BmpFields& s) { s.infoSize = 64; }), plat::kBmpBadHeaderSize},
        {"width zero", w(bgr, [](BmpFields& s) { s.widthField = 0; }), plat::kBmpBadDimensions},
        {"width negative", w(bgr, [](BmpFields& s) { s.widthField = -4; }), plat::kBmpBadDimensions},
        {"height zero", w(bgr, [](BmpFields& s) { s.heightField = 0; }), plat::kBmpBadDimensions},
        {"height most negative", w(bgr, [](BmpFields& s) { s.heightField = INT32_MIN; }),
         plat::kBmpBadDimensions},
        {"width beyond the largest side", w(bgr, [](BmpFields& s) { s.widthField = plat::kBmpMaxSide + 1; }),
         plat::kBmpBadDimensions},
        {"too many pixels", w(bgr, [](BmpFields& s) { s.widthField = s.heightField = plat::kBmpMaxSide; }),
         plat::kBmpBadDimensions},
        {"rows claimed beyond the file",
         w(bgr,
           [](BmpFields& s) {
               // 4000 rows of 32 bytes would need 128000 bytes, where the file holds 96.
               s.heightField = 4000;
               // An image size of 0 is accepted, as a good case shows, so the refusal has to come
               // from the rows themselves.
               s.sizeImage = 0;
           }),
         plat::kBmpTruncated},
        {"planes", w(bgr, [](BmpFields& s) { s.planes = 2; }), plat::kBmpBadPlanes},
        {"bit count 2", w(bgr, [](BmpFields& s) { s.bitCountField = 2; }), plat::kBmpBadBitCount},
        {"bit count 0", w(bgr, [](BmpFields& s) { s.bitCountField = 0; }), plat::kBmpBadBitCount},
        {"bit count 64", w(bgr, [](BmpFields& s) { s.bitCountField = 64; }), plat::kBmpBadBitCount},
        {"run-length rows", w(pal, [](BmpFields& s) { s.compression = 1; }), plat::kBmpBadCompression},
        {"embedded JPEG", w(bgr, [](BmpFields& s) { s.compression = 4; }), plat::kBmpBadCompression},
        {"masks on 24 bits", w(bgr, [](BmpFields& s) { s.compression = 3; }), plat::kBmpBadCompression},
        {"mask empty", w(masks565, [](BmpFields& s) { s.masks[1] = 0; }), plat::kBmpBadMasks},
        {"mask broken", w(masks565, [](BmpFields& s) { s.masks[1] = 0x0660; }), plat::kBmpBadMasks},
        {"masks overlap", w(masks565, [](BmpFields& s) { s.masks[2] = 0x003F; }), plat::kBmpBadMasks},
        {"mask wider than the pixel", w(masks565, [](BmpFields& s) { s.masks[0] = 0x1F800; }),
         plat::kBmpBadMasks},
        {"masks cut off", w(masks565, [](BmpFields& s) { s.width = 1, s.height = 1, s.cut = 14; }),
         plat::kBmpTooShort},
        {"negative resolution", w(bgr, [](BmpFields& s) { s.yPels = -1; }), plat::kBmpBadResolution},
        {"more colours than 8 bits hold", w(pal, [](BmpFields& s) { s.clrUsed = 257; }),
         plat::kBmpBadPalette},
        {"more colours than 1 bit holds", w(Indexed(1, 2), [](BmpFields& s) { s.clrUsed = 3; }),
         plat::kBmpBadPalette},
        {"more colours important than used", w(pal, [](BmpFields& s) { s.clrImportant = 7; }),
         plat::kBmpBadPalette},
        {"palette cut off", w(pal, [](BmpFields& s) { s.clrUsed = 256; }), plat::kBmpTooShort},
        {"profile outside the file", w(v5, [](BmpFields& s) { s.profileAt = 124, s.profileSize = 100000; }),
         plat::kBmpBadProfile},
        {"profile inside the header", w(v5, [](BmpFields& s) { s.profileAt = 8, s.profileSize = 4; }),
         plat::kBmpBadProfile},
        {"pixels inside the palette", w(pal, [](BmpFields& s) { s.offsetDelta = -4; }), plat::kBmpBadOffset},
        {"pixels beyond the file", w(bgr, [](BmpFields& s) { s.offsetDelta = 100000; }), plat::kBmpBadOffset},
        {"rows cut short", w(bgr, [](BmpFields& s) { s.cut = 5; }), plat::kBmpTruncated},
        {"image size below the rows", w(bgr, [](BmpFields& s) { s.sizeImage = 4; }), plat::kBmpBadImageSize},
        {"image size beyond the file", w(bgr, [](BmpFields& s) { s.sizeImage = 1 << 20; }),
         plat::kBmpBadImageSize},
        {"index beyond the palette", w(Indexed(8, 4), [](BmpFields& s) { s.badIndexAt = 7; }),
         plat::kBmpBadPixel},
    };
}

TEST(Dib, RefusesEachBadFieldForItsReasonAndKeepsThePictureHeld) {
    // Four bits and five colours, a kind none of the bad files has, so a picture replaced even in
    // part would fail the comparison.
    const BmpFields held = Indexed(4, 5);
    const std::vector<uint8_t> good = Build(held);
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        CDib dib;
        // Every case starts with the good picture in a new bitmap, so no case depends on what the
        // one before left behind.
        ASSERT_EQ(dib.ReadFromMemory(good.data(), good.size()), plat::kBmpOk);
        const std::vector<uint8_t> file = Build(c.fields);
        EXPECT_EQ(dib.ReadFromMemory(file.data(), file.size()), c.expected);
        ExpectPicture(dib, held);
    }
}

// The file is 78 + 36 = 114 bytes long, and every length from 0 to 113 must be refused. The exact
// reason is left open, as it changes with the part the end falls in.
TEST(Dib, RefusesEveryShortPrefixOfAGoodFile) {
    const std::vector<uint8_t> good = Build(Indexed(8, 6));
    for (size_t n = 0; n < good.size(); ++n) {
        CDib dib;
        EXPECT_NE(dib.ReadFromMemory(good.data(), n), plat::kBmpOk) << n << " bytes";
        EXPECT_TRUE(dib.IsEmpty());
    }
    CDib dib;
    // A missing buffer counts as too short even when a length is given with it.
    EXPECT_EQ(dib.ReadFromMemory(nullptr, 100), plat::kBmpTooShort);
}

TEST(Dib, EmptyDropsThePicture) {
    const std::vector<uint8_t> good = Build(BmpFields{});
    CDib dib;
    EXPECT_EQ(dib.GetDimensions().cx, 0);
    EXPECT_EQ(dib.GetBits(), nullptr);
    ASSERT_EQ(dib.ReadFromMemory(good.data(), good.size()), plat::kBmpOk);
    EXPECT_NE(dib.GetBits(), nullptr);
    // -1 and 10 are the columns just outside a picture 10 wide; they answer 0 and do not fail.
    EXPECT_EQ(dib.GetPixel(-1, 0), 0u);
    EXPECT_EQ(dib.GetPixel(10, 0), 0u);
    dib.Empty();
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.GetDimensions().cy, 0);
    EXPECT_EQ(dib.GetBits(), nullptr);
}

TEST(DibEx, ReadsAFileByItsWindowsNameInAnyCase) {
    testing_support::TempStation station;
    const BmpFields fields = Indexed(8, 6);
    const std::vector<uint8_t> bytes = Build(fields);
    const auto path = station.WriteFile("image/RX9Main.Bmp", std::string(bytes.begin(), bytes.end()));
    // Folder and file name both differ in case from what was written, and a backslash parts them,
    // so the name must be matched to the file on a disk that may tell cases apart.
    const std::string windowsName = (station.Root() / "IMAGE").string() + "\\rx9main.bmp";
    CDibEx dib;
    ASSERT_TRUE(dib.ReadDib(windowsName));
    EXPECT_EQ(dib.GetLastReadResult(), plat::kBmpOk);
    ExpectPicture(dib, fields);

    // A missing file and a bad one leave the picture read before.
    EXPECT_FALSE(dib.ReadDib((station.Root() / "image" / "RX9MainS.Bmp").string()));
    EXPECT_EQ(dib.GetLastReadResult(), plat::kBmpCannotOpen);
    EXPECT_FALSE(dib.ReadDib(""));
    std::vector<uint8_t> bad = bytes;
    // Byte 28 is the low byte of the bit count, which turns 8 into 7.
    bad[28] = 7; // bit count
    station.WriteFile("image/Bad.bmp", std::string(bad.begin(), bad.end()));
    EXPECT_FALSE(dib.ReadDib((station.Root() / "image" / "bad.BMP").string()));
    EXPECT_EQ(dib.GetLastReadResult(), plat::kBmpBadBitCount);
    // Still the first picture, after a missing file, an empty name and a bad file.
    ExpectPicture(dib, fields);
    EXPECT_FALSE(dib.ReadDib((station.Root() / "image").string())) << "a folder is no file";
}

// A picture read into one bitmap (on a worker) and taken by another that its users already hold:
// the picture whole and the read's result go over, and the giver is left empty; an empty giver,
// whose read failed, empties the taker.
TEST(DibEx, TakesAnotherBitmapsPictureAndReadResult) {
    testing_support::TempStation station;
    const BmpFields fields = Indexed(8, 6);
    const std::vector<uint8_t> bytes = Build(fields);
    station.WriteFile("image/RX9Btns.Bmp", std::string(bytes.begin(), bytes.end()));
    CDibEx read;
    ASSERT_TRUE(read.ReadDib((station.Root() / "image" / "RX9Btns.Bmp").string()));
    // Noted before the handover, since the giver has neither a stride nor a pixel pointer
    // afterwards.
    const int stride = read.GetStride();
    const BYTE* bits = read.GetBits();

    CDibEx held;
    held.TakeFrom(read);
    ExpectPicture(held, fields);
    EXPECT_EQ(held.GetStride(), stride);
    EXPECT_EQ(held.GetBits(), bits) << "the pixels are moved, not copied";
    EXPECT_EQ(held.GetLastReadResult(), plat::kBmpOk);
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(read.GetBits(), nullptr);
    EXPECT_EQ(read.GetStride(), 0);

    // Taking from itself must change nothing; emptying the giver after the move would otherwise
    // lose the picture.
    held.TakeFrom(held);
    ExpectPicture(held, fields);

    CDibEx failed;
    EXPECT_FALSE(failed.ReadDib((station.Root() / "image" / "missing.bmp").string()));
    // The failed read's result goes over together with its empty picture, so the taker's users can
    // learn why there is none.
    held.TakeFrom(failed);
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_EQ(held.GetDimensions().cx, 0);
    EXPECT_EQ(held.GetLastReadResult(), plat::kBmpCannotOpen);
}

// A file read from disk holds the same picture, byte for byte, as the same file read from memory:
// every kind, rows with padding the file filled with other bytes, bytes after the picture.
TEST(DibEx, AFileReadsAsTheSameBytesFromDiskAsFromMemory) {
    testing_support::TempStation station;
    std::vector<GoodCase> cases = GoodCases();
    // Three pixels are 9 bytes in a row of 12, which leaves 3 bytes of padding, more than the
    // other 24-bit cases 10 pixels wide have.
    cases.push_back({"24 bits three-pixel rows", With(BmpFields{}, [](BmpFields& s) { s.width = 3; })});
    for (GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Build(c.fields);
        // The header's own pixel offset is used, so it fits every header length and palette.
        const uint32_t pixelsAt = plat::ReadLe32(bytes.data() + 10);
        // Exact for 8 bits and more. Ten pixels of 1 bit would give 1 although two pixels lie in
        // the second byte, so the loop below leaves out the kinds under 8 bits.
        const size_t packed = static_cast<size_t>(c.fields.width) * c.fields.bitCount / 8;
        const size_t stride = (static_cast<size_t>(c.fields.width) * c.fields.bitCount + 31) / 32 * 4;
        for (int row = 0; row < Rows(c.fields) && c.fields.bitCount >= 8; ++row)
            for (size_t at = packed; at < stride; ++at)
                bytes[pixelsAt + row * stride + at] = 0xAB;
        // Bytes behind the picture, not counted by the size field, which a read from disk must
        // pass over as a read from memory does.
        bytes.insert(bytes.end(), 4096, 0xCD);
        CDib fromMemory;
        ASSERT_EQ(fromMemory.ReadFromMemory(bytes.data(), bytes.size()), plat::kBmpOk);
        // The same name is written anew for each case, so each read must see the file's present
        // content.
        station.WriteFile("image/picture.bmp", std::string(bytes.begin(), bytes.end()));
        CDibEx fromDisk;
        ASSERT_TRUE(fromDisk.ReadDib((station.Root() / "image" / "picture.bmp").string()));
        ExpectPicture(fromDisk, c.fields);
        ASSERT_EQ(fromDisk.GetStride(), fromMemory.GetStride());
        // Whole rows are compared, padding included, which GetPixel could not show.
        const size_t size = static_cast<size_t>(fromMemory.GetStride()) * Rows(c.fields);
        EXPECT_EQ(std::vector<uint8_t>(fromDisk.GetBits(), fromDisk.GetBits() + size),
                  std::vector<uint8_t>(fromMemory.GetBits(), fromMemory.GetBits() + size));
    }
}

} // namespace
