/*
 * Covers a ruler's stored settings and the text of its numbers. The RulerFile tests load and save
 * sixteen records of 40 bytes in a directory of their own, looking at both the bytes on disk and
 * the records in memory. The RulerText tests are tables for choosing the number of divisions,
 * writing a value without needless zeros, and checking and reading typed numbers.
 */
#include "source/center/analytics/RulerData.h"
#include "source/center/analytics/RulerText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace analytics;

namespace {

class RulerFile : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("ruler-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path Path() const { return m_dir / "ruler.dat"; }
    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a Load follows.
    void Write(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
    // Each record carries its index in x1 and a colour of 1, so a loaded record can be told from a
    // reset one and from its neighbours.
    static std::string Records(int count) {
        std::string bytes;
        for (int c = 0; c < count; ++c) {
            tagRULER_SETUP r{};
            r.colour = 1;
            r.unit = c % 5;
            r.x1 = c;
            r.end = static_cast<float>(c) + 0.5f;
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        return bytes;
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(RulerFile, MissingFileCreatesSixteenResetRecords) {
    CRulerData data;
    // Set beforehand to show that a missing file also resets the records in memory, besides being
    // created.
    data[3].x1 = 77;
    data.Load(Path());
    const std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 640u);
    for (int c = 0; c < 16; ++c)
        for (int v = 0; v < 10; ++v) {
            int32_t value;
            std::memcpy(&value, bytes.data() + c * 40 + v * 4, 4);
            // A float of zero has all bits zero too, so the ten values can be compared as integers
            // whatever their type. Value 6 is the one that a reset sets to 1.
            EXPECT_EQ(value, v == 6 ? 1 : 0) << c << " " << v;
        }
    EXPECT_EQ(data[3].x1, 0);
}

// 100 bytes hold two records of 40, and the 20 left over are ignored. 700 bytes reach past the
// sixteenth record, and the rest is not used.
TEST_F(RulerFile, LoadTakesWholeRecordsOnly) {
    struct Case {
        size_t bytes;
        int loaded;
    } cases[] = {{640, 16}, {700, 16}, {100, 2}, {39, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Write((Records(17) + std::string(100, 'z')).substr(0, c.bytes));
        CRulerData data;
        data.Load(Path());
        for (int cam = 0; cam < 16; ++cam) {
            if (cam < c.loaded) {
                EXPECT_EQ(data[cam].x1, cam);
                EXPECT_EQ(data[cam].colour, 1);
            } else {
                // Records writes a colour of 1, so 0 here means the partial record at the end of
                // the file was not copied in.
                EXPECT_EQ(data[cam].colour, 0) << "kept as it was";
                EXPECT_EQ(data[cam].drawLive, 1);
            }
        }
        EXPECT_EQ(Bytes().size(), c.bytes) << "a readable file is not rewritten";
    }
}

TEST_F(RulerFile, SaveReplacesTheWholeFile) {
    // Longer than the 640 bytes to be saved, so an old tail left behind would show in the size.
    Write(std::string(2000, 'x'));
    CRulerData data;
    data[15].x2 = 123;
    data[15].division = 2.5f;
    ASSERT_TRUE(data.Save(Path()));
    const std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 640u);
    CRulerData back;
    back.Load(Path());
    EXPECT_EQ(back[15].x2, 123);
    EXPECT_EQ(back[15].division, 2.5f);
    // A folder in the way: nothing is written and the old file stays.
    EXPECT_FALSE(data.Save(m_dir / "missing" / "ruler.dat"));
    // An empty path is refused like a missing folder.
    EXPECT_FALSE(data.Save({}));
    data.ResetRecord(15);
    EXPECT_EQ(data[15].x2, 0);
    EXPECT_EQ(data[15].drawLive, 1);
}

// The count is the span divided by the division, rounded and held between 1 and 50: 10 / 3 gives
// 3, and 100 / 1 is held at 50. A division of zero, below zero or as small as 0.001 gives 1, while
// 0.01 is still used. The direction of the span does not matter.
TEST(RulerText, Divisions) {
    struct Case {
        float start, end, division;
        int count;
        const char* text;
    } cases[] = {
        {0, 10, 3, 3, "3.333"},
        {0, 100, 1, 50, "2"},
        {10, 0, 2.5f, 4, "2.5"},
        {0, 10, 0.001f, 1, "10"},
        {0, 10, 0, 1, "10"},
        {0, 10, -4, 1, "10"},
        {5, 5, 1, 1, "0"},
        {0, 1, 0.4f, 2, "0.5"} /* -2.5 rounds up to -2 */,
        {-99999.99f, 99999.99f, 0.01f, 50, "4000"},
    };
    for (const Case& c : cases) {
        const int count = RulerDivisions(c.start, c.end, c.division);
        EXPECT_EQ(count, c.count) << c.start << " " << c.end << " " << c.division;
        // The text is worked out from the count, not from the division asked for, so it shows the
        // real step: 100 / 50 = 2 although 1 was asked.
        EXPECT_EQ(DivisionText(c.start, c.end, count), c.text);
    }
}

// Zeros are dropped only behind a decimal point, so "100" stays, and a point left bare goes as
// well.
TEST(RulerText, TrimZeros) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"12.500", "12.5"}, {"3.000", "3"}, {"-0.250", "-0.25"}, {"0.000", "0"}, {"3.333", "3.333"},
                 {"100", "100"},     {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TrimZeros(c.in), c.out) << c.in;
    EXPECT_EQ(ValueText(2.5f), "2.5");
    EXPECT_EQ(ValueText(-7.0f), "-7");
}

// The limit is 99999.99 either way, and a sign may stand only in front. Empty text, "." and "-"
// pass although they are not numbers yet, so a caller can't take a pass as proof of a digit.
TEST(RulerText, ValidateNumber) {
    struct Case {
        const char* text;
        bool signAllowed;
        bool passes;
    } cases[] = {
        {"", false, true},        {"12.5", false, true},      {"-12.5", true, true},
        {"-12.5", false, false},  {"1-2", true, false},       {"1.2.3", true, false},
        {"12a", true, false},     {"123456789", true, false}, {"1234567890", true, false},
        {"99999.99", true, true}, {"-99999.99", true, true},  {"100000", true, false},
        {"-100000", true, false}, {".", true, true},          {"-", true, true},
        {" 1", true, false},      {"+1", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateNumber(c.text, c.signAllowed), c.passes) << c.text;
    // Reading stops at the first character that doesn't belong to the number and gives 0 when
    // there was none before it.
    EXPECT_EQ(ReadNumber("3.5abc"), 3.5f);
    EXPECT_EQ(ReadNumber("abc"), 0.0f);
    EXPECT_EQ(ReadNumber("-"), 0.0f);
}
