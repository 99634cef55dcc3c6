// The compressor table (names, the graph's look-up, the server's list) and the caption painter.
#include "platform/media/CaptionPainter.h"
#include "platform/media/CompressorTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::media;

// Find compares names with their case, so the lower-case spelling gives null; FindForGraph accepts
// it only when its second argument is true, and even then an unknown name gives null.
TEST(CompressorTable, NamesAreFoundExactlyAndTheBuiltInNameIgnoringCase) {
    const CompressorEntry* v1 = CompressorTable::Find("Microsoft Video 1");
    ASSERT_NE(v1, nullptr);
    EXPECT_STREQ(v1->encoder, "msvideo1");
    EXPECT_EQ(CompressorTable::Find("microsoft video 1"), nullptr);
    EXPECT_EQ(CompressorTable::FindForGraph("microsoft video 1", true), v1);
    EXPECT_EQ(CompressorTable::FindForGraph("microsoft video 1", false), nullptr);
    EXPECT_EQ(CompressorTable::FindForGraph("No Such Codec", true), nullptr);
    // The entries are compared by address: two entries sharing a friendly name would fail here, as
    // Find can return only one of them.
    for (const CompressorEntry& e : CompressorTable::Entries())
        EXPECT_EQ(CompressorTable::Find(e.friendlyName), &e);
}

TEST(CompressorTable, TheServerListsUsableWantedCompressorsWithinTheLimit) {
    const auto list = CompressorTable::ListVideoCompressors();
    EXPECT_LE(list.size(), CompressorTable::kMaxListed);
    bool hasVideo1 = false;
    for (const auto& name : list) {
        EXPECT_LT(name.size(), 256u);
        // One of these words anywhere in the name is enough, in exactly this case: "Microsoft
        // Video 1" passes through "Microsoft".
        const bool wanted = name.find("MPEG") != std::string::npos || name.find("MPG") != std::string::npos ||
                            name.find("Microsoft") != std::string::npos ||
                            name.find("DivX") != std::string::npos;
        EXPECT_TRUE(wanted) << name;
        hasVideo1 = hasVideo1 || name == "Microsoft Video 1";
    }
    EXPECT_TRUE(hasVideo1); // libavcodec always has msvideo1
    // Cinepak is in the table for local exports but its name lacks the listed words.
    for (const auto& name : list)
        EXPECT_EQ(name.find("Cinepak"), std::string::npos);
}

TEST(CaptionPainter, DrawsWhiteTextWithABlackOutlineInsideItsCell) {
    CaptionPainter painter;
    ASSERT_TRUE(painter.SetFont("MS San Serif", 12)) << "Liberation Sans must be installed";
    const int w = 120;
    const int h = 40;
    // Mid-grey differs from both white and black, so text and outline alike show up as changed
    // pixels; rows are packed, three bytes a pixel.
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3, 128);
    const int textWidth = painter.TextWidth("[01]");
    EXPECT_GT(textWidth, 10);
    EXPECT_LT(painter.TextWidth("[01]"), painter.TextWidth("[01][02]"));
    // A positive font height sets the whole cell, so 12 gives exactly 12.
    EXPECT_EQ(painter.CellHeight(), 12);
    painter.DrawOutlined(picture.data(), w, h, 10, 8, "[01]");
    int white = 0;
    int black = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &picture[(static_cast<size_t>(y) * w + x) * 3];
            const bool changed = p[0] != 128 || p[1] != 128 || p[2] != 128;
            if (changed) {
                // Nothing outside the cell and its one-pixel outline.
                EXPECT_GE(x, 8);
                // The cell's columns end at 10 + textWidth - 1 and the outline adds one, so this
                // limit leaves a pixel to spare, as does the 8 on the left.
                EXPECT_LE(x, 10 + textWidth + 1);
                EXPECT_GE(y, 7);
                // The cell covers rows 8 to 19 and its outline reaches 7 and 20.
                EXPECT_LE(y, 8 + 12 + 1);
            }
            // Only pure white and pure black are counted; a blended edge pixel adds to neither.
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);
}

TEST(CaptionPainter, TextBeyondThePictureIsClippedAndHeightsFollowTheLogicalFont) {
    CaptionPainter painter;
    ASSERT_TRUE(painter.SetFont("Arial Nerrow", -20)); // a face that is not installed: the default
    EXPECT_GT(painter.CellHeight(), 20);               // the character height leaves out the leading
    std::vector<uint8_t> picture(16 * 8 * 3, 0);
    // The text starts left of and above the picture, and a cell over 20 high from row -10 spans
    // all 8 rows.
    painter.DrawOutlined(picture.data(), 16, 8, -30, -10, "Mon Jan 01 2024 12:00:00 \xe9\x80\x81");
    // From (14, 6) only two columns and two rows are left, so this text runs off the right and
    // bottom edges.
    painter.DrawOutlined(picture.data(), 16, 8, 14, 6, "wide text");
    // A painter that was never given a font measures every text as 0 wide.
    CaptionPainter none;
    EXPECT_EQ(none.TextWidth("abc"), 0);
    none.DrawOutlined(picture.data(), 16, 8, 0, 0, "abc"); // no font: nothing drawn, no fault
}
