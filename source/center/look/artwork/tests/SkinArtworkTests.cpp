// The look's pictures as the build wrote them into the artwork folder, and as the drawing follows the
// skin record.
#include "platform/imaging/DibEx.h"
#include "platform/ui/Resources.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/look/SkinCells.h"
#include "source/center/look/UserIcons.h"
#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Holds the backgrounds, the button and setup sheets and the splash logo, each under a fixed name.
// The numbered bitmaps are looked up by BitmapFile instead.
std::filesystem::path ImageFile(const char* name) {
    return ui::ArtworkFolder() / "image" / name;
}

// The clock strips and the drive icons are stored under their bitmap number, so 4087 gives
// bitmaps/4087.bmp.
std::filesystem::path BitmapFile(int id) {
    return ui::ArtworkFolder() / "bitmaps" / (std::to_string(id) + ".bmp");
}

// read stays false unless the signature, the header and the length check all pass, so a test
// asserts it before trusting the other fields. After an early return the other fields are still
// zero.
struct BmpHeader {
    bool read = false;
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
};

// Copies the value out instead of casting the pointer, because header fields such as the width at
// offset 18 are not aligned for their type. Nothing is bounds-checked here: the caller must know
// that offset plus the size of T lies within bytes.
template <typename T> T Field(const std::vector<char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The file and information headers of a BMP, checked against the file's length.
BmpHeader ReadBmpHeader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BmpHeader h;
    // 54 bytes are the 14-byte file header plus the 40-byte information header. The last field
    // read below ends at byte 34, so this one check covers all the Field calls.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return h;
    // Where the pixel rows begin, counted from the start of the file.
    const auto offset = Field<uint32_t>(bytes, 10);
    // The information header must be at least the 40-byte kind, as the offsets below assume its
    // layout, and the plane count of a BMP is 1.
    if (Field<uint32_t>(bytes, 14) < 40 || Field<uint16_t>(bytes, 26) != 1)
        return h;
    h.width = Field<int32_t>(bytes, 18);
    h.height = Field<int32_t>(bytes, 22);
    h.bits = Field<uint16_t>(bytes, 28);
    h.compression = Field<uint32_t>(bytes, 30);
    // Rows are padded to four bytes. A 24-bit row of 105 pixels has 315 bytes: (105 * 24 + 31) /
    // 32 is 79, times 4 gives 316.
    const uint64_t stride = (static_cast<uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    // A negative height marks a BMP stored top row first. It is widened to 64 bits before the sign
    // is turned, since the lowest 32-bit value has no positive counterpart.
    const uint64_t rows = static_cast<uint64_t>(h.height < 0 ? -static_cast<int64_t>(h.height) : h.height);
    // A file longer than its pixels need still passes; one cut short does not.
    h.read = offset + stride * rows <= bytes.size();
    return h;
}

// A file Qt can't read gives a null image, which the conversion leaves null, so callers test
// isNull or the size before looking at pixels. The one common format lets two copies be compared
// with ==, which would otherwise also depend on how each was stored.
QImage Load(const std::filesystem::path& path) {
    QImage image(QString::fromStdString(path.string()));
    return image.convertToFormat(QImage::Format_RGB32);
}

// Whether any pixel of the area has the colour, or every one has it.
bool AnyPixel(const QImage& image, const QRect& area, QRgb colour) {
    // QRect's bottom and right are the last row and column inside the area, hence <=. An empty
    // area runs no loop and gives false. The mask drops the alpha byte, so only red, green and
    // blue count.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// The counterpart of AnyPixel, leaving at the first pixel that differs. An empty area gives true.
bool AllPixels(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                return false;
    return true;
}

// A pixel of this colour counts as unpainted: ExpectStrip forbids it inside a face, and
// StrayPixels allows nothing else outside the listed areas.
const QRgb kUnused = skinart::kUnusedColour.rgb();

// The faces of a strip: inside the picture, wholly painted and each unlike the others.
void ExpectStrip(const QImage& sheet, const std::string& name, const QRect& first, int faces) {
    // The faces met so far, so that each new one is compared with all before it: three faces make
    // three comparisons, four make six.
    std::vector<QImage> seen;
    for (int n = 0; n < faces; ++n) {
        // Faces stand side by side without a gap. With a first face at x 1 and 54 wide, the next
        // ones begin at 55 and 109.
        const QRect face = first.translated(n * first.width(), 0);
        // Must come before the pixels are read, as the face could otherwise lie outside the sheet.
        // A failed ASSERT leaves only this helper, so the calling test goes on with its next
        // strip.
        ASSERT_TRUE(sheet.rect().contains(face)) << name << " face " << n;
        EXPECT_FALSE(AnyPixel(sheet, face, kUnused)) << name << " face " << n << " is not wholly painted";
        const QImage pixels = sheet.copy(face);
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NE(pixels, seen[k]) << name << " faces " << k << " and " << n << " are alike";
        seen.push_back(pixels);
    }
}

// How many pixels outside every given area are painted (not the unused colour).
int StrayPixels(const QImage& sheet, const std::vector<QRect>& areas) {
    // One flag for each pixel, row after row. Areas that overlap or are listed twice just set the
    // same flags again, so callers needn't remove duplicates.
    std::vector<bool> used(static_cast<size_t>(sheet.width() * sheet.height()));
    for (const QRect& area : areas) {
        // Clipped to the sheet, because an area reaching past the edge would write outside the
        // flags or into the next row.
        const QRect inside = area.intersected(sheet.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                used[static_cast<size_t>(y * sheet.width() + x)] = true;
    }
    int stray = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (!used[static_cast<size_t>(y * sheet.width() + x)] &&
                (sheet.pixel(x, y) & 0xFFFFFF) != (kUnused & 0xFFFFFF))
                ++stray;
    return stray;
}

// The first face only. The whole strip is c.faces times as wide, which the stray pixel test works
// out for itself.
QRect CellRect(const SKIN_CELL_INFO& c) {
    return QRect(c.cell.x, c.cell.y, c.size.cx, c.size.cy);
}

std::string NameOf(const SKIN_CELL_INFO& c) {
    return std::string(c.name) + " (" + std::to_string(c.id) + ")";
}

} // namespace

TEST(SkinArtworkFiles, BackgroundsReadBackAs1024By768With24BitsAndAnEmptyVideoArea) {
    const CSkinInfoDefault skin;
    // Each background is paired with the video area and clock position its own layout uses, so the
    // picture is checked against the skin record and not against fixed numbers.
    const struct {
        const char* file;
        SKIN_PLACE video;
        POINT clock;
    } cases[] = {{"RX9Main.Bmp", skin.m_rcLiveVideo, skin.m_ptClock},
                 {"RX9MainS.Bmp", skin.m_rcSearchVideo, skin.m_ptClockSearch}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const BmpHeader h = ReadBmpHeader(ImageFile(c.file));
        ASSERT_TRUE(h.read);
        EXPECT_EQ(h.bits, 24);
        EXPECT_EQ(h.compression, 0u);
        // As the main window reads it.
        CDibEx dib;
        ASSERT_TRUE(dib.ReadDib(ImageFile(c.file).string())) << dib.GetLastReadResult();
        const SIZE size = dib.GetDimensions();
        EXPECT_EQ(size.cx, 1024);
        EXPECT_EQ(size.cy, 768);
        // The video windows lie over a black field; the title bar above is not black.
        const QRect video(c.video.x, c.video.y, c.video.cx, c.video.cy);
        for (const QPoint& at : {video.topLeft(), video.center(), video.bottomRight()})
            EXPECT_EQ(dib.GetPixel(at.x(), at.y()), 0u) << at.x() << ", " << at.y();
        EXPECT_NE(dib.GetPixel(video.left(), 2), 0u);
        // The clock's digit strips are blitted onto a well of their own colour.
        const QColor well = skinart::kClockWellColour;
        // GetPixel is compared with a value made by the RGB macro, which keeps red in the lowest
        // byte. QColor::rgb() has red and blue the other way round and would match only for
        // colours where the two are equal.
        EXPECT_EQ(dib.GetPixel(c.clock.x, c.clock.y),
                  static_cast<DWORD>(RGB(well.red(), well.green(), well.blue())));
    }
}

TEST(SkinArtworkFiles, EveryPictureReadsThroughTheClientsBitmapClass) {
    // Collects the named pictures and the numbered ones, then reads each twice, once with CDibEx
    // and once with Qt, and expects both to find the same size.
    std::vector<std::filesystem::path> files;
    for (const char* name : {"RX9Main.Bmp", "RX9MainS.Bmp", "RX9Btns.Bmp", "RX9Setup.Bmp", "RX9Logo.Bmp"})
        files.push_back(ImageFile(name));
    for (const skinart::ClockStrip& strip : skinart::ClockStrips())
        files.push_back(BitmapFile(strip.id));
    files.push_back(BitmapFile(skinart::kDriveIconsBitmap));
    for (const std::filesystem::path& file : files) {
        CDibEx dib;
        EXPECT_TRUE(dib.ReadDib(file.string())) << file << ": " << dib.GetLastReadResult();
        const QImage image = Load(file);
        EXPECT_EQ(dib.GetDimensions().cx, image.width()) << file;
        EXPECT_EQ(dib.GetDimensions().cy, image.height()) << file;
    }
}

TEST(SkinArtworkFiles, EveryCellOfTheButtonBitmapHoldsItsFaces) {
    const CSkinInfoDefault skin;
    const BmpHeader h = ReadBmpHeader(ImageFile("RX9Btns.Bmp"));
    ASSERT_TRUE(h.read);
    EXPECT_EQ(h.bits, 24);
    const QImage sheet = Load(ImageFile("RX9Btns.Bmp"));
    ASSERT_FALSE(sheet.isNull());
    // One strip for each cell, with as many faces as the cell says. A strip that fails doesn't
    // stop the loop, so a run reports all the bad cells together.
    for (const SKIN_CELL_INFO& c : GetSkinButtonCells(skin))
        ExpectStrip(sheet, NameOf(c), CellRect(c), c.faces);
    // A piece is a single picture without faces, so it only has to lie on the sheet and be painted
    // throughout.
    for (const SKIN_PIECE_INFO& piece : GetSkinPieces(skin)) {
        const QRect area(piece.source.x, piece.source.y, piece.size.cx, piece.size.cy);
        ASSERT_TRUE(sheet.rect().contains(area)) << piece.name;
        EXPECT_FALSE(AnyPixel(sheet, area, kUnused)) << piece.name << " is not wholly painted";
    }
}

TEST(SkinArtworkFiles, NothingOutsideTheCellsAndPiecesOfTheButtonBitmapIsPainted) {
    const CSkinInfoDefault skin;
    const QImage sheet = Load(ImageFile("RX9Btns.Bmp"));
    ASSERT_FALSE(sheet.isNull());
    // Gathers all the ground that may be painted. A cell counts with its whole strip here, since
    // the width of one face would report the other faces as stray.
    std::vector<QRect> areas;
    for (const SKIN_CELL_INFO& c : GetSkinButtonCells(skin))
        areas.push_back(QRect(c.cell.x, c.cell.y, c.size.cx * c.faces, c.size.cy));
    for (const SKIN_PIECE_INFO& piece : GetSkinPieces(skin))
        areas.push_back(QRect(piece.source.x, piece.source.y, piece.size.cx, piece.size.cy));
    EXPECT_EQ(StrayPixels(sheet, areas), 0) << "pixels painted outside every cell and piece";
}

// ExpectStrip compares the faces within one strip; this compares the first faces of different
// buttons, which would be alike if two of them were drawn with the same caption. Images of unequal
// size are unequal anyway, so a group tells something only if its buttons share one size.
TEST(SkinArtworkFiles, ButtonsOfOneSizeShowTheirOwnCaptions) {
    const CSkinInfoDefault skin;
    const QImage sheet = Load(ImageFile("RX9Btns.Bmp"));
    ASSERT_FALSE(sheet.isNull());
    const std::vector<SKIN_CELL_INFO> cells = GetSkinButtonCells(skin);
    // Gives the first face of the cell with this id. An unknown id is reported with ADD_FAILURE,
    // because ASSERT can't be used in a function that returns a value, and yields a null image.
    const auto normalFace = [&](int id) {
        for (const SKIN_CELL_INFO& c : cells)
            if (c.id == id)
                return sheet.copy(CellRect(c));
        ADD_FAILURE() << "no cell for " << id;
        return QImage();
    };
    std::vector<std::vector<int>> groups = {
        {1007, 1004, 1003, 1006, 1010},                   // the column
        {1084, 1085, 1086, 1087, 1088, 1089, 1090, 1091}, // pan, tilt, zoom and focus
        {1092, 1093, 1094, 1095},                         // C1-C4
        {3001, 3002, 3003, 3004, 3005},                   // the top tools
        {1213, 1215},                                     // play backward and forward
        {1216, 1217, 1218, 1219},                         // first, step back, step forward, last
        {1201, 1202},                                     // a spinner's up and down
    };
    std::vector<int> cameras, searchCameras;
    // The camera buttons have consecutive ids, from 1052 in the live layout and from 1096 in the
    // search layout.
    for (int n = 0; n < kSkinCameras; ++n) {
        cameras.push_back(1052 + n);
        searchCameras.push_back(1096 + n);
    }
    groups.push_back(cameras);
    groups.push_back(searchCameras);
    // Each pair within a group is compared once. Buttons of different groups are not compared, so
    // a live and a search camera button may look the same.
    for (const std::vector<int>& group : groups)
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j)
                EXPECT_NE(normalFace(group[i]), normalFace(group[j])) << group[i] << " and " << group[j];
}

// For tests that draw pictures instead of reading the built ones. Qt needs its application object
// before fonts can be used, and the constructor sees to that ahead of each test body.
class SkinArtworkDrawing : public ::testing::Test {
protected:
    SkinArtworkDrawing() { testing_ui::EnsureApplication(); }
};

TEST_F(SkinArtworkDrawing, FacesGoWhereTheRecordPutsTheirCells) {
    const CSkinInfoDefault skin;
    // Swap the cells of two buttons of one size: each one's faces follow its own cell.
    CSkinInfoDefault swapped;
    // Only the places in the bitmap are exchanged; sizes and window positions stay. The two
    // buttons must be of one size, or the strips compared below would not cover the same ground.
    std::swap(swapped.m_Search.bx, swapped.m_Setup.bx);
    std::swap(swapped.m_Search.by, swapped.m_Setup.by);
    const QImage before = skinart::DrawButtonBitmap(skin);
    const QImage after = skinart::DrawButtonBitmap(swapped);
    // Three faces wide, taken from the unswapped record, so both rectangles mean the same ground
    // in both pictures.
    const QRect search(skin.m_Search.bx, skin.m_Search.by, 3 * skin.m_Search.cx, skin.m_Search.cy);
    const QRect setup(skin.m_Setup.bx, skin.m_Setup.by, 3 * skin.m_Setup.cx, skin.m_Setup.cy);
    EXPECT_EQ(after.copy(search), before.copy(setup));
    EXPECT_EQ(after.copy(setup), before.copy(search));
    // Without this the two checks above would also pass if both buttons looked alike and the swap
    // had changed nothing.
    EXPECT_NE(before.copy(search), before.copy(setup));
    EXPECT_EQ(skinart::ButtonBitmapSize(skin), before.size());
}

TEST(SkinArtworkFiles, SetupSheetHoldsEveryLanguagesCommandCaptionsAndFaces) {
    const QImage sheet = Load(ImageFile("RX9Setup.Bmp"));
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(ReadBmpHeader(ImageFile("RX9Setup.Bmp")).bits, 24);
    // Collects the ground used by all languages together. They share one sheet and many of the
    // same cells, so the list holds repeats, and the stray check has to wait until the last
    // language is in.
    std::vector<QRect> used;
    for (const char* language : {"English", "Spanish", "French", "Francais", "Chinese", "Taiwanese",
                                 "Japanese", "Russian", "Polish", "Korean", "Portuguese"}) {
        SCOPED_TRACE(language);
        CLayoutTable t;
        t.Fill(language);
        const LAYOUT_GROUP* commands[] = {&t.m_SendButton, &t.m_CloseButton, &t.m_HelpButton};
        // Keeps the first faces of Send, Close and Help, in that order, to show after the loop
        // that the three captions differ from one another.
        std::vector<QImage> normal;
        for (const LAYOUT_GROUP* g : commands) {
            const QRect first(g->bx, g->by, g->cx, g->cy);
            ExpectStrip(sheet, "command", first, 3);
            normal.push_back(sheet.copy(first));
            used.push_back(QRect(first.topLeft(), QSize(3 * g->cx, g->cy)));
        }
        EXPECT_NE(normal[0], normal[1]);
        EXPECT_NE(normal[1], normal[2]);
        EXPECT_NE(normal[0], normal[2]);
        for (const LAYOUT_GROUP& g : t.m_aDivisionButton) {
            ExpectStrip(sheet, "division", QRect(g.bx, g.by, g.cx, g.cy), 3);
            used.push_back(QRect(g.bx, g.by, 3 * g.cx, g.cy));
        }
        for (const LAYOUT_GROUP& g : t.m_aCameraButton) {
            ExpectStrip(sheet, "camera", QRect(g.bx, g.by, g.cx, g.cy), 3);
            used.push_back(QRect(g.bx, g.by, 3 * g.cx, g.cy));
        }
        // Keys are not all of one size, so each strip is stepped by the width of its own key.
        for (const LAYOUT_KEY& k : t.m_aKeypadKey) {
            ExpectStrip(sheet, "key", QRect(k.bx, k.by, k.cx, k.cy), 3);
            used.push_back(QRect(k.bx, k.by, 3 * k.cx, k.cy));
        }
        // sx and sy are the place in the sheet, while x and y are where the piece goes on the
        // page. It is a single picture, so no strip is expected.
        const QRect keypad(t.m_KeypadPiece.sx, t.m_KeypadPiece.sy, t.m_KeypadPiece.cx, t.m_KeypadPiece.cy);
        EXPECT_FALSE(AnyPixel(sheet, keypad, kUnused));
        used.push_back(keypad);
    }
    // The camera buttons of the pages show their numbers: no two alike.
    CLayoutTable english;
    english.Fill("English");
    for (int i = 0; i < CLayoutTable::kCameras; ++i)
        for (int j = i + 1; j < CLayoutTable::kCameras; ++j) {
            const LAYOUT_GROUP &a = english.m_aCameraButton[i], &b = english.m_aCameraButton[j];
            EXPECT_NE(sheet.copy(a.bx, a.by, a.cx, a.cy), sheet.copy(b.bx, b.by, b.cx, b.cy))
                << i + 1 << " " << j + 1;
        }
    // Nothing else of the sheet is painted.
    EXPECT_EQ(StrayPixels(sheet, used), 0);
}

TEST(SkinArtworkFiles, ClockStripsHoldTenDigitsAndAColonInTheirCells) {
    for (const skinart::ClockStrip& strip : skinart::ClockStrips()) {
        SCOPED_TRACE(strip.id);
        const BmpHeader h = ReadBmpHeader(BitmapFile(strip.id));
        ASSERT_TRUE(h.read);
        EXPECT_EQ(h.bits, 24);
        const QImage image = Load(BitmapFile(strip.id));
        // Ten digit cells are followed by one narrower colon cell. The size is asserted first
        // because the cells cut out below rely on it.
        ASSERT_EQ(image.size(), QSize(10 * strip.digitWidth + strip.colonWidth, skinart::kClockStripHeight));
        std::vector<QImage> digits;
        // Digit d begins at d times the digit width, so 7 begins at 70 in a strip with digits 10
        // wide.
        for (int d = 0; d < 10; ++d) {
            const QRect cell(d * strip.digitWidth, 0, strip.digitWidth, skinart::kClockStripHeight);
            EXPECT_TRUE(AnyPixel(image, cell, strip.colour)) << "digit " << d << " has no lit segment";
            const QImage pixels = image.copy(cell);
            for (size_t k = 0; k < digits.size(); ++k)
                EXPECT_NE(pixels, digits[k]) << "digits " << k << " and " << d;
            digits.push_back(pixels);
        }
        const QRect colon(10 * strip.digitWidth, 0, strip.colonWidth, skinart::kClockStripHeight);
        // The colon cell must show both the lit colour and the well around it, so neither an empty
        // cell nor a solid block passes.
        EXPECT_TRUE(AnyPixel(image, colon, strip.colour));
        EXPECT_TRUE(AnyPixel(image, colon, skinart::kClockWellColour.rgb()));
    }
    // The live layout's cells are 10 and 5 wide, the search layout's 12 and 8 (one pair per variant).
    for (const auto& [live, search] : {std::pair{4087, 141}, {4088, 4086}, {182, 181}}) {
        // Ten digits of 10 and a colon of 5 make 105; ten of 12 and a colon of 8 make 128.
        EXPECT_EQ(Load(BitmapFile(live)).width(), 105) << live;
        EXPECT_EQ(Load(BitmapFile(search)).width(), 128) << search;
    }
}

TEST(SkinArtworkFiles, DriveImagesAreFiveMaskedCellsOfSixteen) {
    const QImage image = Load(BitmapFile(skinart::kDriveIconsBitmap));
    ASSERT_EQ(image.size(), QSize(skinart::kDriveIcons * skinart::kDriveIconSize, skinart::kDriveIconSize));
    EXPECT_EQ(ReadBmpHeader(BitmapFile(skinart::kDriveIconsBitmap)).bits, 24);
    // The ground colour of the cells. Each cell must hold some of it and also something else, so
    // neither a full square nor an empty cell passes.
    const QRgb mask = qRgb(255, 0, 255);
    std::vector<QImage> cells;
    for (int k = 0; k < skinart::kDriveIcons; ++k) {
        const QRect cell(k * skinart::kDriveIconSize, 0, skinart::kDriveIconSize, skinart::kDriveIconSize);
        EXPECT_TRUE(AnyPixel(image, cell, mask)) << k;
        EXPECT_FALSE(AllPixels(image, cell, mask)) << k;
        // A cell's own edge columns keep the mask, so neighbours never touch.
        EXPECT_TRUE(AllPixels(image, QRect(cell.left(), 0, 1, skinart::kDriveIconSize), mask)) << k;
        // Each cell is compared with all those before it, so no two drives share a picture.
        for (const QImage& before : cells)
            EXPECT_NE(image.copy(cell), before) << k;
        cells.push_back(image.copy(cell));
    }
}

// Each variant's users-page icon lies in the working folder under the name the page opens: an icon
// file of a 32 x 32 person on a clear ground, in a colour of its own.
TEST(SkinArtworkFiles, EachVariantsUserIconIsAnIconFileOfAPerson) {
    std::vector<QImage> icons;
    for (const USER_ICON_FILE& file : kUserIconFiles) {
        SCOPED_TRACE(file.fileName);
        const std::filesystem::path path = ui::ArtworkFolder() / file.fileName;
        std::ifstream in(path, std::ios::binary);
        // Zeroed first, so a missing or short file leaves zeros and fails the comparison below.
        char head[4] = {};
        in.read(head, sizeof head);
        // The bytes are two reserved zeros and the type 1, which means icon, stored low byte
        // first. The length is given explicitly because a plain C string would end at the first
        // zero.
        EXPECT_EQ(std::string(head, 4), std::string("\0\0\1\0", 4)) << "an icon file's header";
        // Keeps the alpha channel, which Load would drop, since the checks below are about clear
        // and opaque pixels.
        const QImage icon =
            QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(skinart::kUserIconSize, skinart::kUserIconSize));
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "a clear corner";
        EXPECT_EQ(qAlpha(icon.pixel(16, 9)), 255) << "the head";
        EXPECT_EQ(qAlpha(icon.pixel(16, 26)), 255) << "the shoulders";
        for (const QImage& other : icons)
            EXPECT_NE(icon, other);
        icons.push_back(icon);
    }
    // The name lookup is checked with one variant that has an icon of its own and one number that
    // has none.
    EXPECT_STREQ(UserIconFileName(204), "dizude-SV.ico");
    EXPECT_STREQ(UserIconFileName(7), "dizude.ico") << "an unknown variant shows the default icon";
}

TEST(SkinArtworkFiles, SplashLogoIsAPicture) {
    const BmpHeader h = ReadBmpHeader(ImageFile("RX9Logo.Bmp"));
    ASSERT_TRUE(h.read);
    EXPECT_EQ(h.bits, 24);
    const QImage logo = Load(ImageFile("RX9Logo.Bmp"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_GT(logo.width(), 100);
    EXPECT_GT(logo.height(), 50);
    // Takes one pixel of the third row and expects some other pixel to differ from it. A picture
    // of a single colour fails wherever the sample is taken.
    EXPECT_FALSE(AllPixels(logo, logo.rect(), logo.pixel(logo.width() / 2, 2)));
}
