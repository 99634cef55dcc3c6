#include "platform/imaging/ImageExport.h"
#include "platform/imaging/JpegWrite.h"
#include "platform/imaging/JpegYuvInput.h"
#include "testing/NoticeRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

class StillFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("stillfiles-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path m_dir;
    const CImageExport m_export;
};

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// A bottom-up 24-bit picture whose pixel (x, row) is (x, row, x + row) as blue, green, red.
std::vector<BYTE> Ramp(int w, int h) {
    std::vector<BYTE> p(3 * static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            BYTE* px = p.data() + 3 * (static_cast<size_t>(r) * w + x);
            px[0] = static_cast<BYTE>(x);
            px[1] = static_cast<BYTE>(r);
            px[2] = static_cast<BYTE>(x + r);
        }
    return p;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<BYTE> rgb; // top-down
};

Decoded DecodeJpeg(const std::string& bytes) {
    Decoded out;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return out;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgb.resize(3 * static_cast<size_t>(out.width) * out.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgb.data() + 3 * static_cast<size_t>(out.width) * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

} // namespace

// A 352 x 240 picture: rows of 1056 bytes, 54 + 1056 x 240 bytes in all, the header's fields in
// place and the rows as they lie in the buffer.
TEST_F(StillFiles, BmpOf352x240IsByteExact) {
    const std::vector<BYTE> picture = Ramp(352, 240);
    ASSERT_TRUE(m_export.SaveBmp(picture.data(), 352, 240, Path("a.bmp").c_str()));
    const std::string bmp = Read(Path("a.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 1056u * 240u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const std::vector<std::pair<size_t, uint32_t>> fields = {
        {2, 54 + 1056 * 240}, {10, 54}, {14, 40}, {18, 352}, {22, 240}};
    for (const auto& [at, value] : fields)
        EXPECT_EQ(Le(bmp, at, 4), value) << at;
    EXPECT_EQ(Le(bmp, 26, 2), 1u);
    EXPECT_EQ(Le(bmp, 28, 2), 24u);
    for (size_t at = 30; at < 54; ++at)
        EXPECT_EQ(bmp[at], 0) << at;
    EXPECT_EQ(0, std::memcmp(bmp.data() + 54, picture.data(), picture.size()));
}

// Widths that are not a multiple of 4 get rows padded with zeros in the file.
TEST_F(StillFiles, BmpRowsArePaddedForAnyWidth) {
    const std::vector<BYTE> picture = Ramp(3, 2); // 9 bytes a row, 12 in the file
    ASSERT_TRUE(m_export.SaveBmp(picture.data(), 3, 2, Path("odd.bmp").c_str()));
    const std::string bmp = Read(Path("odd.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 12u * 2u);
    EXPECT_EQ(Le(bmp, 2, 4), 54u + 24u);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(0, std::memcmp(bmp.data() + 54 + 12 * r, picture.data() + 9 * r, 9)) << r;
        EXPECT_EQ(bmp.substr(54 + 12 * r + 9, 3), std::string(3, '\0')) << r;
    }
}

// A file that cannot be written is a failure, and what was at the path stays.
TEST_F(StillFiles, FailedSavesSayTheyFailed) {
    testing_support::NoticeRecorder notices;
    const std::vector<BYTE> picture = Ramp(8, 8);
    const std::string missing = Path("no/such/folder/x.bmp");
    EXPECT_FALSE(m_export.SaveBmp(picture.data(), 8, 8, missing.c_str()));
    EXPECT_FALSE(m_export.SaveJpeg(picture.data(), 8, 8, 95, Path("no/such/x.jpg").c_str()));
    ASSERT_EQ(notices.Errors().size(), 1u);
    EXPECT_EQ(notices.Errors()[0], "can't open " + Path("no/such/x.jpg"));
    EXPECT_FALSE(m_export.SaveBmp(nullptr, 8, 8, Path("n.bmp").c_str()));
    EXPECT_FALSE(m_export.SaveBmp(picture.data(), 0, 8, Path("n.bmp").c_str()));
    EXPECT_FALSE(fs::exists(Path("n.bmp")));
}

// The JPEG of a bottom-up picture whose top row is pure red shows that row red and the rest blue;
// the caller's picture is left as it was.
TEST_F(StillFiles, JpegKeepsColoursAndTheCallersPicture) {
    const int w = 32, h = 16;
    std::vector<BYTE> picture(3 * w * h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            BYTE* px = picture.data() + 3 * (r * w + x);
            const bool top = r >= h - 8; // bottom-up: the last rows are the top
            px[0] = top ? 0 : 255;       // blue
            px[1] = 0;
            px[2] = top ? 255 : 0; // red
        }
    const std::vector<BYTE> before = picture;
    ASSERT_TRUE(m_export.SaveJpeg(picture.data(), w, h, 95, Path("r.jpg").c_str()));
    EXPECT_EQ(picture, before);
    const Decoded jpeg = DecodeJpeg(Read(Path("r.jpg")));
    ASSERT_EQ(jpeg.width, w);
    ASSERT_EQ(jpeg.height, h);
    const BYTE* top = jpeg.rgb.data();
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 50);
    const BYTE* bottom = jpeg.rgb.data() + 3 * (static_cast<size_t>(w) * (h - 1));
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(bottom[2], 200);
}

TEST(StillExport, SwapRedBlueAndCaptionHeights) {
    const CImageExport exporter;
    std::vector<BYTE> two = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(exporter.SwapRedBlue(two.data(), 2, 1));
    EXPECT_EQ(two, std::vector<BYTE>({3, 2, 1, 6, 5, 4}));
    EXPECT_FALSE(exporter.SwapRedBlue(nullptr, 2, 1));

    const std::vector<std::pair<int, int>> heights = {{1, 12},   {200, 12}, {201, 16}, {500, 16},
                                                      {501, 20}, {700, 20}, {701, 25}, {720, 25}};
    for (const auto& [width, height] : heights)
        EXPECT_EQ(CImageExport::CaptionFontHeight(width), height) << width;
}

// A portrait page of 4960 x 7016: 4 and 9 scaled to 6 and 13.5, s = 6; 704 x 480 prints as
// 4224 x 2880; landscape takes the quotients the other way round.
TEST(StillExport, PrintLayoutArithmetic) {
    const StillPrintLayout portrait = ComputeStillPrintLayout(4960, 7016, true, 704, 480, 100);
    EXPECT_FLOAT_EQ(portrait.scale, 6.0f);
    EXPECT_EQ(portrait.width, 4224);
    EXPECT_EQ(portrait.height, 2880);
    EXPECT_EQ(portrait.left, (4960 - 4224) / 2);
    EXPECT_EQ(portrait.top, (7016 - 2880 - 5 * 110) / 2);
    EXPECT_EQ(std::vector<int>(portrait.topBar, portrait.topBar + 4),
              (std::vector<int>{992, 701 - 70, 4960 - 992, 701}));
    EXPECT_EQ(std::vector<int>(portrait.bottomBar, portrait.bottomBar + 4),
              (std::vector<int>{992, 7016 - 701, 4960 - 992, 7016 - 701 + 70}));

    const StillPrintLayout landscape = ComputeStillPrintLayout(7016, 4960, false, 704, 480, 100);
    EXPECT_FLOAT_EQ(landscape.scale, 6.0f); // 7016 / 768 = 9, 4960 / 1024 = 4
}

// The packed converter in both byte orders, and an odd last column.
TEST(JpegPackedInput, RowsInBothByteOrders) {
    const BYTE row[] = {10, 20, 30, 40, 50, 60};
    struct Case {
        bool even;
        int width;
        std::vector<BYTE> y, cb, cr;
    };
    const std::vector<Case> cases = {
        {true, 2, {10, 30}, {20, 20}, {40, 40}},
        {false, 2, {20, 40}, {10, 10}, {30, 30}},
        {true, 3, {10, 30, 50}, {20, 20, 60}, {40, 40, 40}},
        {false, 3, {20, 40, 60}, {10, 10, 50}, {30, 30, 30}},
        {true, 1, {10}, {20}, {128}},
    };
    for (const Case& c : cases) {
        JC_YDataIsEvenIndex(c.even);
        std::vector<BYTE> y(c.width), cb(c.width), cr(c.width);
        PackedRowToComponents(row, c.width, y.data(), cb.data(), cr.data());
        EXPECT_EQ(y, c.y) << c.even << c.width;
        EXPECT_EQ(cb, c.cb) << c.even << c.width;
        EXPECT_EQ(cr, c.cr) << c.even << c.width;
        std::vector<BYTE> ycbcr(3 * c.width);
        PackedRowToYCbCr(row, c.width, ycbcr.data());
        EXPECT_EQ(ycbcr[0], c.y[0]);
        EXPECT_EQ(ycbcr[3 * c.width - 1], c.cr.back());
    }
    JC_YDataIsEvenIndex(true);
    EXPECT_TRUE(JC_IsYDataEvenIndex());
}

// A packed picture of pure red (Y 81, Cb 90, Cr 240) compresses to a JPEG that decodes red.
TEST(JpegPackedInput, PackedPictureCompressesToItsColour) {
    JC_YDataIsEvenIndex(true);
    const int w = 16, h = 8;
    std::vector<BYTE> yuv;
    for (int i = 0; i < w * h / 2; ++i)
        yuv.insert(yuv.end(), {81, 90, 81, 240});
    std::string jpeg;
    ASSERT_TRUE(imaging::CompressPackedYuvJpeg(yuv.data(), w, h, 95, jpeg));
    const Decoded back = DecodeJpeg(jpeg);
    ASSERT_EQ(back.width, w);
    EXPECT_GT(back.rgb[0], 230);
    EXPECT_LT(back.rgb[1], 30);
    EXPECT_LT(back.rgb[2], 30);
    EXPECT_FALSE(imaging::CompressPackedYuvJpeg(nullptr, w, h, 95, jpeg));
}

// The header holder: a short file reads false and keeps the block; freeing twice is harmless.
TEST_F(StillFiles, JpegHeaderHolder) {
    JpegHeaderFree();
    EXPECT_EQ(JpegHeaderData(), nullptr);
    {
        std::ofstream(Path("short.hdr"), std::ios::binary) << std::string(600, 'a');
        std::ofstream(Path("whole.hdr"), std::ios::binary) << std::string(621, 'b') << 'c' << "extra";
    }
    FILE* shortFile = std::fopen(Path("short.hdr").c_str(), "rb");
    ASSERT_NE(shortFile, nullptr);
    EXPECT_FALSE(JpegHeaderRead(shortFile));
    std::fclose(shortFile);
    EXPECT_NE(JpegHeaderData(), nullptr);
    FILE* whole = std::fopen(Path("whole.hdr").c_str(), "rb");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(JpegHeaderRead(whole));
    std::fclose(whole);
    EXPECT_EQ(JpegHeaderData()[621], 'c');
    JpegHeaderFree();
    JpegHeaderFree();
    EXPECT_EQ(JpegHeaderData(), nullptr);
    JpegHeaderAlloc();
    EXPECT_NE(JpegHeaderData(), nullptr);
    JpegHeaderFree();
}
