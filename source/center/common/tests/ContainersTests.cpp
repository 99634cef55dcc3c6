/*
 * Pins the byte form in which the containers are stored, and the refusal of damaged input.
 * Expected bytes are written out by hand, so storing and loading cannot drift together unnoticed.
 * Data goes through CArchiveBytes in both directions: Store appends to an empty archive, Load
 * reads from one laid over given bytes. A failed Load must leave the container as it was.
 */
#include "source/center/common/Containers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

template <typename Container> Bytes Stored(const Container& c) {
    CArchiveBytes ar;
    c.Store(ar);
    return ar.GetData();
}

template <typename Container> bool LoadFrom(const Bytes& bytes, Container& c) {
    CArchiveBytes ar(bytes.data(), bytes.size());
    return c.Load(ar);
}

} // namespace

TEST(Containers, ArchiveFormsOfEveryContainer) {
    CByteArray bytes;
    bytes.Add(0x01);
    bytes.Add(0xFF);
    // A 16-bit count, low byte first, then the elements without padding. Wider elements are low
    // byte first as well, so 0x1234 is stored as 34 12.
    EXPECT_EQ(Stored(bytes), (Bytes{0x02, 0x00, 0x01, 0xFF}));

    CWordArray words;
    words.Add(0x1234);
    words.Add(0xFFFF);
    EXPECT_EQ(Stored(words), (Bytes{0x02, 0x00, 0x34, 0x12, 0xFF, 0xFF}));

    CDWordArray dwords;
    dwords.Add(0x12345678);
    EXPECT_EQ(Stored(dwords), (Bytes{0x01, 0x00, 0x78, 0x56, 0x34, 0x12}));

    CStringArray strings;
    strings.Add("ab");
    strings.Add("");
    EXPECT_EQ(Stored(strings), (Bytes{0x02, 0x00, 0x02, 'a', 'b', 0x00}));

    CStringList list;
    list.AddTail("x");
    list.AddTail("yz");
    EXPECT_EQ(Stored(list), (Bytes{0x02, 0x00, 0x01, 'x', 0x02, 'y', 'z'}));

    EXPECT_EQ(Stored(CStringList{}), (Bytes{0x00, 0x00}));
}

TEST(Containers, EveryFormLoadsBackToTheSameContainer) {
    CWordArray words;
    for (uint16_t w : {0, 1, 0x8000, 0xFFFF})
        words.Add(w);
    CWordArray wordsBack;
    ASSERT_TRUE(LoadFrom(Stored(words), wordsBack));
    EXPECT_EQ(wordsBack, words);

    CStringList list;
    // 300 characters are too many for a one-byte length, so this string takes the longer prefix on
    // the way out and back.
    list.AddTail(std::string(300, 'q'));
    list.AddTail("");
    CStringList listBack;
    ASSERT_TRUE(LoadFrom(Stored(list), listBack));
    EXPECT_EQ(listBack, list);

    CDWordArray dwords;
    dwords.Add(0xDEADBEEF);
    CDWordArray dwordsBack;
    ASSERT_TRUE(LoadFrom(Stored(dwords), dwordsBack));
    EXPECT_EQ(dwordsBack, dwords);
}

// 0xFFFF in the 16-bit count is the mark that a 32-bit count follows. 0xFFFE is thus the largest
// short count, and 0xFFFF elements need 2 + 4 = 6 bytes of prefix.
TEST(Containers, CountPrefixEscapesFrom0xFFFF) {
    CByteArray below;
    below.SetSize(0xFFFE);
    Bytes b = Stored(below);
    ASSERT_EQ(b.size(), 2u + 0xFFFE);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[1], 0xFF);

    CByteArray at;
    at.SetSize(0xFFFF);
    b = Stored(at);
    ASSERT_EQ(b.size(), 6u + 0xFFFF);
    EXPECT_EQ((Bytes(b.begin(), b.begin() + 6)), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    CByteArray back;
    ASSERT_TRUE(LoadFrom(b, back));
    EXPECT_EQ(back.GetSize(), 0xFFFFu);
}

TEST(Containers, StringLengthPrefixes) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // The one-byte form ends at 254, as 0xFF announces a 16-bit length. That form ends at 0xFFFD:
    // a length of 0xFFFE would be written FF FE FF, which is the wide-string mark, so it moves on
    // to the 32-bit form behind FF FF FF.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CArchiveBytes ar;
        ar.WriteString(std::string(c.length, 's'));
        const Bytes& data = ar.GetData();
        ASSERT_EQ(data.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;
        CArchiveBytes in(data.data(), data.size());
        std::string back;
        ASSERT_TRUE(in.ReadString(back)) << c.length;
        EXPECT_EQ(back.size(), c.length);
        // Nothing may remain, or the next item in an archive would be read from the wrong place.
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST(Containers, DamagedFormsAreRefusedAndChangeNothing) {
    const Bytes cases[] = {
        {},                                                          // no count
        {0x01},                                                      // half a count
        {0x02, 0x00, 0x01, 'a'},                                     // second string missing
        {0x01, 0x00, 0x05, 'a', 'b'},                                // string shorter than its length
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},                  // a huge count over a few bytes
        {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 'a'},                   // the wide-string mark
        {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x09, 0x00, 0x00, 0x00, 'a'}, // 32-bit length past the end
    };
    for (const Bytes& bytes : cases) {
        CStringArray array;
        array.Add("kept");
        EXPECT_FALSE(LoadFrom(bytes, array));
        ASSERT_EQ(array.GetSize(), 1u);
        EXPECT_EQ(array[0], "kept");
    }
    CDWordArray dwords;
    dwords.Add(7);
    // The count of 2 needs eight bytes and six follow. The first element is complete, so a loader
    // that stored elements as it went would have replaced the 7.
    EXPECT_FALSE(LoadFrom(Bytes{0x02, 0x00, 1, 0, 0, 0, 2, 0}, dwords));
    EXPECT_EQ(dwords.GetSize(), 1u);
    EXPECT_EQ(dwords[0], 7u);
}
