// The still exporter's drawing steps: captions written into a picture, the printed page (bars,
// picture, header lines) on an image, printing into a PDF through the prompter, and the whole
// chain from a packed YUV picture to a BMP file.
#include "platform/imaging/ImageExport.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/PrintTexts.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

class StillPrintTest : public testing_ui::UiTest {
protected:
    std::string In(const char* name) const { return (station.Root() / name).string(); }
    TempStation station;
    const CImageExport exporter;
};

// A bottom-up 24-bit picture of one colour (blue, green, red).
std::vector<BYTE> Plain(int w, int h, BYTE b, BYTE g, BYTE r) {
    std::vector<BYTE> p(3 * static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.size(); i += 3) {
        p[i] = b;
        p[i + 1] = g;
        p[i + 2] = r;
    }
    return p;
}

// How many pixels of the shown rectangle (top-down coordinates) are white or black.
struct Counts {
    int white = 0, black = 0;
};
Counts CountIn(const std::vector<BYTE>& p, int w, int h, int left, int top, int right, int bottom) {
    Counts c;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const BYTE* px = p.data() + 3 * (static_cast<size_t>(h - 1 - y) * w + x);
            if (px[0] > 240 && px[1] > 240 && px[2] > 240)
                ++c.white;
            if (px[0] < 15 && px[1] < 15 && px[2] < 15)
                ++c.black;
        }
    return c;
}

// Captions land white over black at the bottom-left and the top-right; the middle stays as it was.
TEST_F(StillPrintTest, CaptionsAreWhiteOverBlackInTheirCorners) {
    const int w = 352, h = 240; // 16-unit captions
    std::vector<BYTE> picture = Plain(w, h, 40, 160, 90);
    ASSERT_TRUE(
        exporter.DrawCaption(picture.data(), w, h, "CAM 01 [Gate]", "2024/03/09-14:05:07", nullptr, 0));
    const Counts bottomLeft = CountIn(picture, w, h, 0, h - 22, 140, h);
    const Counts topRight = CountIn(picture, w, h, w - 200, 0, w, 22);
    EXPECT_GT(bottomLeft.white, 20);
    EXPECT_GT(bottomLeft.black, 20);
    EXPECT_GT(topRight.white, 20);
    EXPECT_GT(topRight.black, 20);
    const Counts middle = CountIn(picture, w, h, 0, 40, w, h - 40);
    EXPECT_EQ(middle.white + middle.black, 0);
    // Nothing to write leaves the picture alone; no picture is refused.
    const std::vector<BYTE> plain = Plain(w, h, 40, 160, 90);
    std::vector<BYTE> untouched = plain;
    ASSERT_TRUE(exporter.DrawCaption(untouched.data(), w, h, nullptr, "", nullptr, 0));
    EXPECT_EQ(untouched, plain);
    EXPECT_FALSE(exporter.DrawCaption(nullptr, w, h, "x", "y", nullptr, 0));
}

// The page on an image: blue bars where the layout puts them, the picture scaled into its place,
// and the header's four lines of text under it (the location line printed with an empty location).
TEST_F(StillPrintTest, ThePageHasBarsPictureAndHeaderLines) {
    const int X = 2480, Y = 3508; // a portrait page at 300 dpi: s = min(2, 4) x 1.5 = 3
    CBitmap page;                 // outlives the context drawing into it
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(page.CreateCompatibleBitmap(&dc, X, Y));
    dc.SelectObject(&page);
    dc.FillSolidRect(0, 0, X, Y, RGB(255, 255, 255));
    const std::vector<BYTE> picture = Plain(352, 240, 0, 200, 0); // green
    CPrintTexts texts;
    texts.m_strText[CPrintTexts::kServer] = "depot";
    texts.m_strText[CPrintTexts::kTime] = "2024/03/09-14:05:07";
    texts.m_strText[CPrintTexts::kCamera] = "CAM 01";
    DrawStillPage(dc, X, Y, true, picture.data(), 352, 240, &texts);
    const QImage& image = page.Image();

    const int blank = dc.GetTextExtent(" ").cy;
    const StillPrintLayout layout = ComputeStillPrintLayout(X, Y, true, 352, 240, blank);
    EXPECT_FLOAT_EQ(layout.scale, 3.0f);
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(X / 2, (layout.topBar[1] + layout.topBar[3]) / 2), QColor(0, 0, 255));
    EXPECT_EQ(at(X / 2, (layout.bottomBar[1] + layout.bottomBar[3]) / 2), QColor(0, 0, 255));
    EXPECT_EQ(at(10, (layout.topBar[1] + layout.topBar[3]) / 2), QColor(255, 255, 255));
    const QColor middle = at(layout.left + layout.width / 2, layout.top + layout.height / 2);
    EXPECT_EQ(middle, QColor(0, 200, 0));

    // Four text lines of 100-unit letters under the picture, each with dark pixels.
    const int firstLine = layout.top + layout.height + 100;
    int linesWithText = 0;
    for (int line = 0; line < 4; ++line) {
        int dark = 0;
        for (int y = firstLine + line * (blank + 10); y < firstLine + (line + 1) * (blank + 10) && y < Y; ++y)
            for (int x = 0; x < X; x += 2)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        linesWithText += dark > 50 ? 1 : 0;
    }
    EXPECT_EQ(linesWithText, 4);
}

int PdfPages(const std::string& pdf) {
    const std::regex page("/Type\\s*/Page(?![s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Printing asks for a printer through the prompter and gives one page; a cancelled dialog prints
// nothing and says so.
TEST_F(StillPrintTest, PrintingGivesOnePageOrNothing) {
    const std::vector<BYTE> picture = Plain(704, 480, 200, 0, 0);
    CPrintTexts texts;
    texts.m_strText[CPrintTexts::kServer] = "depot";
    prompter.AnswerPrint(IDOK, In("still.pdf"));
    ASSERT_TRUE(exporter.PrintImage(picture.data(), 704, 480, nullptr, &texts));
    std::ifstream in(In("still.pdf"), std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(PdfPages(pdf), 1);
    // The picture travels as an image of the page.
    EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos);

    prompter.AnswerPrint(IDCANCEL);
    EXPECT_FALSE(exporter.PrintImage(picture.data(), 704, 480, nullptr, &texts));
    EXPECT_EQ(prompter.Prints().size(), 2u);
}

// The whole chain: packed YUV in, scaled, captioned BMP out; a file that cannot be written is a
// failure, not a success.
TEST_F(StillPrintTest, ExportWritesTheScaledCaptionedFileOrFails) {
    const int w = 720, h = 240;
    std::vector<BYTE> yuv;
    for (int i = 0; i < w * h / 2; ++i)
        yuv.insert(yuv.end(), {145, 54, 145, 34}); // green
    ASSERT_TRUE(exporter.Export(yuv.data(), w, h, 680, h, CImageExport::kExportBmp, In("s.bmp").c_str(),
                                "CAM 01", "2024/03/09", nullptr, nullptr));
    EXPECT_EQ(fs::file_size(In("s.bmp")), 54u + 680u * 3u * 240u);
    ASSERT_TRUE(exporter.Export(yuv.data(), w, h, 680, h, CImageExport::kExportJpeg, In("s.jpg").c_str(),
                                "CAM 01", "2024/03/09", nullptr, nullptr));
    EXPECT_GT(fs::file_size(In("s.jpg")), 100u);
    EXPECT_FALSE(exporter.Export(yuv.data(), w, h, 680, h, CImageExport::kExportBmp, In("none/s.bmp").c_str(),
                                 "", "", nullptr, nullptr));
    EXPECT_FALSE(exporter.Export(nullptr, w, h, 680, h, CImageExport::kExportBmp, In("n.bmp").c_str(), "", "",
                                 nullptr, nullptr));
}

} // namespace
