/*
 * Exercises CRegistryEx on a key in a temporary station's settings store. The fixture opens the
 * key for full access, and the tests then write and read values through the wrapper, looking
 * straight into the store where the exact bytes matter. The calls that return a bool leave the
 * reason for a failure in GetLastStatus, and most reads and writes also record a type and a size,
 * so these have to be queried before the next call on the same object. A failed read or listing
 * leaves the caller's variable or list as it was.
 */
#include "source/center/common/RegistryEx.h"

#include "source/center/common/tests/CommonTestSupport.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common_test::NoticeRecorder;
using plat::Hive;
using plat::Settings;
using Bytes = std::vector<uint8_t>;

constexpr const char* kKey = "SOFTWARE\\ZER4\\Test";

// Reads around the wrapper, so that a mistake made alike in its writer and its reader cannot
// cancel out. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
// value.
Bytes StoredBytes(const char* name) {
    plat::RegValue value;
    EXPECT_EQ(Settings::QueryValue(Hive::LocalMachine, kKey, name, value), plat::kRegOk);
    EXPECT_EQ(value.type, plat::kRegBinary);
    return value.data;
}

// Puts in bytes that the wrapper's own writers would not produce, such as damaged or empty values.
// A failing ASSERT leaves this helper, not the test that called it.
void StoreBinary(const char* name, const Bytes& bytes) {
    ASSERT_EQ(
        Settings::SetValue(Hive::LocalMachine, kKey, name, plat::kRegBinary, bytes.data(), bytes.size()),
        plat::kRegOk);
}

class RegistryExTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open does not create a missing key, so the key has to be made first.
        ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, kKey), plat::kRegOk);
        ASSERT_TRUE(reg.Open(kKey, CRegistryEx::kKeyAllAccess));
    }
    testing_support::TempStation station;
    // The hive given here serves the calls that name just a path, such as Open in SetUp.
    CRegistryEx reg{Hive::LocalMachine};
};

} // namespace

TEST_F(RegistryExTest, OpenRecordsWhyItFailed) {
    CRegistryEx other(Hive::LocalMachine);
    EXPECT_FALSE(other.Open(Hive::LocalMachine, "SOFTWARE\\Missing", CRegistryEx::kKeyRead));
    EXPECT_EQ(other.GetLastStatus(), plat::kRegNotFound);
    EXPECT_FALSE(other.IsOpen());
    std::string text = "kept";
    // Reading without an open key fails with a status of the wrapper's own and leaves the text
    // untouched.
    EXPECT_FALSE(other.ReadString("x", text));
    EXPECT_EQ(other.GetLastStatus(), CRegistryEx::kInvalidHandle);
    EXPECT_EQ(text, "kept");

    // The failed attempt does not spoil the object: the same one opens another key, and its status
    // goes back to OK.
    EXPECT_TRUE(other.Open(kKey, CRegistryEx::kKeyRead));
    EXPECT_EQ(other.GetLastStatus(), plat::kRegOk);
    EXPECT_EQ(other.GetKeyPath(), kKey);
    // A key opened for reading refuses writes.
    EXPECT_FALSE(other.WriteString("x", "y"));
    EXPECT_EQ(other.GetLastStatus(), plat::kRegAccessDenied);
    other.Close();
    // After Close the query answers false instead of failing in some other way.
    EXPECT_FALSE(other.ValueExists("x"));
}

TEST_F(RegistryExTest, WritersRecordTheirKindAndSize) {
    CStringList list;
    list.AddTail("a");
    struct Case {
        const char* what;
        bool ok;
        uint32_t type;
        uint32_t size;
    };
    // Each write is made, then its record read, before the next.
    std::vector<Case> cases;
    // The write is an argument of the call, so it has finished before this body asks for the last
    // type and size.
    auto note = [&](const char* what, bool ok) {
        cases.push_back({what, ok, reg.GetLastType(), reg.GetLastSize()});
    };
    note("int", reg.WriteInt("i", -2));
    note("string", reg.WriteString("s", "abc"));
    note("container", reg.WriteContainer("l", list));
    note("rect", reg.WriteRect("r", CRegistryEx::Rect{1, 2, 3, 4}));
    note("point", reg.WritePoint("p", CRegistryEx::Point{5, 6}));
    // The sizes are those of the stored data: "abc" with its terminator is 4 bytes, and a
    // rectangle or a point is a 2-byte count and five 4-byte elements, 2 + 5 * 4 = 22.
    const Case expected[] = {
        {"int", true, plat::kRegDword, 4},
        {"string", true, 1, 4},
        {"container", true, CRegistryEx::kKindContainer, 4},
        {"rect", true, CRegistryEx::kKindRect, 22},
        {"point", true, CRegistryEx::kKindPoint, 22},
    };
    // Has to stop the test on a mismatch, because the loop indexes both arrays by the same number.
    ASSERT_EQ(cases.size(), std::size(expected));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].ok, expected[i].ok) << expected[i].what;
        EXPECT_EQ(cases[i].type, expected[i].type) << expected[i].what;
        EXPECT_EQ(cases[i].size, expected[i].size) << expected[i].what;
    }
    // WriteDWord answers the status itself and records nothing.
    EXPECT_EQ(reg.WriteDWord("d", 7), plat::kRegOk);
    // The record still names the point written before, so GetLastType must not be read as the
    // result of a WriteDWord.
    EXPECT_EQ(reg.GetLastType(), CRegistryEx::kKindPoint);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, kKey, "d"), 7u);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, kKey, "s"), "abc");
    // A 2-byte count of 1 with the low byte first, then the length 1 of the string, then its
    // character.
    EXPECT_EQ(StoredBytes("l"), (Bytes{0x01, 0x00, 0x01, 'a'}));
}

TEST_F(RegistryExTest, RectanglesAndPointsInTheirFiveElementForm) {
    const CRegistryEx::Rect rect{-10, 20, 300, 400};
    ASSERT_TRUE(reg.WriteRect("rect", rect));
    // top, bottom, left, right, 0 as a double-word array of five.
    EXPECT_EQ(StoredBytes("rect"), (Bytes{0x05, 0x00, 20,   0,    0,    0, 0x90, 0x01, 0, 0, 0xF6,
                                          0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0,    0,    0, 0, 0}));
    CRegistryEx::Rect back;
    ASSERT_TRUE(reg.ReadRect("rect", back));
    EXPECT_EQ(back, rect);
    EXPECT_EQ(reg.GetLastType(), CRegistryEx::kKindRect);
    // A read records the size of the rectangle itself, four 4-byte numbers, where the write
    // recorded the 22 stored bytes.
    EXPECT_EQ(reg.GetLastSize(), 16u);

    const CRegistryEx::Point point{7, -8};
    ASSERT_TRUE(reg.WritePoint("point", point));
    // A point uses the same five elements: x, y and three zeros. -8 is stored as F8 FF FF FF.
    EXPECT_EQ(StoredBytes("point"),
              (Bytes{0x05, 0x00, 7, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CRegistryEx::Point pointBack;
    ASSERT_TRUE(reg.ReadPoint("point", pointBack));
    EXPECT_EQ(pointBack, point);
    EXPECT_EQ(reg.GetLastSize(), 8u);

    // A string value is queried but changes nothing; a damaged binary one is refused.
    ASSERT_TRUE(reg.WriteString("text", "1,2,3,4"));
    CRegistryEx::Rect unchanged{1, 1, 1, 1};
    // True here says that the value was found, not that the rectangle was filled.
    EXPECT_TRUE(reg.ReadRect("text", unchanged));
    EXPECT_EQ(unchanged, (CRegistryEx::Rect{1, 1, 1, 1}));
    // A well-formed array, but of two elements: the count 2 and 8 bytes of data. A rectangle needs
    // more, so the read is refused as invalid data.
    StoreBinary("short", {0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_FALSE(reg.ReadRect("short", unchanged));
    EXPECT_EQ(reg.GetLastStatus(), CRegistryEx::kInvalidData);
    EXPECT_EQ(unchanged, (CRegistryEx::Rect{1, 1, 1, 1}));
    EXPECT_FALSE(reg.ReadPoint("missing", pointBack));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegNotFound);
}

TEST_F(RegistryExTest, ContainersRoundTripAndArraysKeepTheirSize) {
    CStringList list;
    list.AddTail("one");
    list.AddTail("two");
    ASSERT_TRUE(reg.WriteContainer("list", list));
    CStringList listBack;
    // The old entry must not survive, since reading a list replaces its contents.
    listBack.AddTail("old");
    ASSERT_TRUE(reg.ReadStringList("list", listBack));
    EXPECT_EQ(listBack, list);

    CDWordArray five;
    for (uint32_t v : {1u, 2u, 3u, 4u, 5u})
        five.Add(v);
    ASSERT_TRUE(reg.WriteContainer("dwords", five));
    CDWordArray three;
    // For arrays the caller's size decides: three of the five stored numbers are taken and the
    // rest are left out.
    three.SetSize(3);
    ASSERT_TRUE(reg.ReadDWordArray("dwords", three));
    ASSERT_EQ(three.GetSize(), 3u);
    EXPECT_EQ(three[0], 1u);
    EXPECT_EQ(three[2], 3u);
    CDWordArray seven;
    seven.SetSize(7);
    ASSERT_TRUE(reg.ReadDWordArray("dwords", seven));
    ASSERT_EQ(seven.GetSize(), 7u);
    EXPECT_EQ(seven[4], 5u);
    // Five numbers are stored, so the two elements beyond them stay 0 and the array keeps its
    // seven.
    EXPECT_EQ(seven[6], 0u);

    CByteArray bytes;
    bytes.Add(0xAB);
    ASSERT_TRUE(reg.WriteContainer("bytes", bytes));
    EXPECT_EQ(StoredBytes("bytes"), (Bytes{0x01, 0x00, 0xAB}));
    CByteArray bytesBack;
    // The array is sized before the read, because a read fills the elements that are there and
    // does not grow it.
    bytesBack.SetSize(1);
    ASSERT_TRUE(reg.ReadByteArray("bytes", bytesBack));
    EXPECT_EQ(bytesBack, bytes);

    CWordArray words;
    words.Add(0xBEEF);
    ASSERT_TRUE(reg.WriteContainer("words", words));
    // Each word is stored low byte first, so 0xBEEF becomes EF BE.
    EXPECT_EQ(StoredBytes("words"), (Bytes{0x01, 0x00, 0xEF, 0xBE}));
    CWordArray wordsBack;
    wordsBack.SetSize(1);
    ASSERT_TRUE(reg.ReadWordArray("words", wordsBack));
    EXPECT_EQ(wordsBack, words);

    CStringArray strings;
    strings.Add("x");
    // 5000 is also too much for a length of one byte, so the round trip covers a longer length
    // form than the short strings do.
    strings.Add(std::string(5000, 'y')); // larger than the original 4096-byte read buffer
    ASSERT_TRUE(reg.WriteContainer("strings", strings));
    CStringArray stringsBack;
    stringsBack.SetSize(2);
    ASSERT_TRUE(reg.ReadStringArray("strings", stringsBack));
    EXPECT_EQ(stringsBack, strings);
    // Reading a container records the plain binary type, although writing one records
    // kKindContainer.
    EXPECT_EQ(reg.GetLastType(), plat::kRegBinary);
}

TEST_F(RegistryExTest, DamagedOrForeignContainerValues) {
    // The count promises three strings but one follows, so the data runs out in the middle of the
    // read.
    StoreBinary("bad", {0x03, 0x00, 0x01, 'a'});
    CStringList list;
    list.AddTail("kept");
    EXPECT_FALSE(reg.ReadStringList("bad", list));
    EXPECT_EQ(reg.GetLastStatus(), CRegistryEx::kInvalidData);
    // The list was not emptied before the damage was found. The count is asserted first because
    // GetHead needs an entry.
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetHead(), "kept");

    // A value that is not binary is read but leaves the container alone.
    ASSERT_TRUE(reg.WriteString("text", "abc"));
    EXPECT_TRUE(reg.ReadStringList("text", list));
    EXPECT_EQ(list.GetHead(), "kept");
    // The recorded type is how a caller can tell this read, which returned true, from one that
    // filled the list.
    EXPECT_EQ(reg.GetLastType(), plat::kRegSz);
}

TEST_F(RegistryExTest, ScalarReadsAndTheirLimits) {
    const std::string tooLong(250, 'v');
    ASSERT_TRUE(reg.WriteString("long", tooLong));
    std::string text = "unchanged";
    // The text is refused whole, not cut: 250 characters are over the limit, while 199 with their
    // terminator, 200 bytes, still fit below.
    EXPECT_FALSE(reg.ReadString("long", text));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegMoreData);
    EXPECT_EQ(text, "unchanged");

    // A value of no bytes (written by another program) is an empty text.
    StoreBinary("nothing", {});
    EXPECT_TRUE(reg.ReadString("nothing", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(reg.GetLastSize(), 0u);

    ASSERT_TRUE(reg.WriteString("fits", std::string(199, 'f')));
    EXPECT_TRUE(reg.ReadString("fits", text));
    EXPECT_EQ(text, std::string(199, 'f'));
    EXPECT_EQ(reg.GetLastSize(), 200u);

    ASSERT_TRUE(reg.WriteInt("n", -5));
    int32_t n = 0;
    EXPECT_TRUE(reg.ReadInt("n", n));
    EXPECT_EQ(n, -5);
    uint32_t d = 0;
    // The stored text takes 200 bytes and a double word has room for 4, so the status is "more
    // data" and the number stays 0.
    EXPECT_FALSE(reg.ReadDWord("fits", d));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegMoreData);
    EXPECT_EQ(d, 0u);

    StoreBinary("dcb", Bytes(28, 0x11));
    uint8_t buffer[256] = {};
    // The third argument is the room in the buffer; the size really read, 28, comes from
    // GetLastSize. The byte after the data keeps its 0.
    EXPECT_TRUE(reg.ReadBinary("dcb", buffer, 255));
    EXPECT_EQ(reg.GetLastSize(), 28u);
    EXPECT_EQ(buffer[27], 0x11);
    EXPECT_EQ(buffer[28], 0);
    EXPECT_FALSE(reg.ReadBinary("dcb", buffer, 8));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegMoreData);

    EXPECT_TRUE(reg.ValueExists("dcb"));
    // ValueExists does not report the type of the value it finds: the last type is 0 after it, not
    // binary.
    EXPECT_EQ(reg.GetLastType(), 0u);
    EXPECT_TRUE(reg.DeleteValue("dcb"));
    EXPECT_FALSE(reg.ValueExists("dcb"));
    // The failed query also sets the status, so a value that is missing can be told from another
    // failure.
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegNotFound);
}

TEST_F(RegistryExTest, KeysListingAndVolatileKeys) {
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, std::string(kKey) + "\\A"), plat::kRegOk);
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, std::string(kKey) + "\\B"), plat::kRegOk);
    reg.WriteInt("v1", 1);
    reg.WriteInt("v2", 2);

    CStringList names;
    ASSERT_TRUE(reg.EnumSubKeys("", names));
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"A", "B"}));
    // The same list is used again and then holds just v1 and v2, so a successful listing drops the
    // names from the one before.
    ASSERT_TRUE(reg.EnumValues("", names));
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"v1", "v2"}));
    CStringArray array;
    ASSERT_TRUE(reg.EnumSubKeys("", array));
    EXPECT_EQ(array.GetSize(), 2u);
    EXPECT_FALSE(reg.EnumSubKeys("Nowhere", names));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegNotFound);
    // A listing that fails keeps the two names already there.
    EXPECT_EQ(names.GetCount(), 2u);

    // The object itself moves to the subkey: the write below lands in A and no longer in the
    // fixture's key.
    ASSERT_TRUE(reg.OpenSubKey("A"));
    EXPECT_EQ(reg.GetLastStatus(), plat::kRegOk);
    EXPECT_TRUE(reg.WriteInt("inA", 1));
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, std::string(kKey) + "\\A", "inA"), 1u);

    CRegistryEx vol(Hive::LocalMachine);
    ASSERT_TRUE(vol.CreateVolatileKey(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session"));
    EXPECT_TRUE(vol.WriteString("x", "y"));
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session"));
    // The key is deleted by hive and full path, through the object that created it and has not
    // been closed.
    EXPECT_TRUE(vol.DeleteKey(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session"));
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session"));

    CRegistryEx full(Hive::LocalMachine);
    EXPECT_TRUE(full.OpenKey(Hive::LocalMachine, kKey));
    EXPECT_FALSE(full.OpenKey(Hive::LocalMachine, "SOFTWARE\\Nope"));
    // A failed OpenKey leaves its reason in the status, just as Open does.
    EXPECT_EQ(full.GetLastStatus(), plat::kRegNotFound);
}

TEST_F(RegistryExTest, ANameTooLongForTheListingIsReported) {
    // A subkey name of 200 characters is stored without trouble; it is the listing that cannot
    // take it.
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, std::string(kKey) + "\\" + std::string(200, 'k')),
              plat::kRegOk);
    // Must be in place before the listing, so that the notice is recorded.
    NoticeRecorder notices;
    CStringList names;
    names.AddTail("kept");
    EXPECT_FALSE(reg.EnumSubKeys("", names));
    EXPECT_EQ(names.GetCount(), 1u);
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_EQ(notices.Notices()[0].kind, plat::NoticeKind::Information);
    const std::string text = notices.Notices()[0].text;
    // Just the beginning of the text is compared: the message, then the status 234 with the name
    // of the call, then the source. What follows is left open.
    EXPECT_EQ(text.rfind("More data is available.\n234 RegEnumKeyEx\nsource\\center\\RegistryEx ", 0), 0u)
        << text;
}

TEST_F(RegistryExTest, FindKeyByValueDepthFirst) {
    // Makes a key with a Driver value, the pair that the searches below look for.
    auto setDriver = [](const std::string& path, const char* driver) {
        ASSERT_EQ(Settings::SetString(Hive::LocalMachine, path, "Driver", driver), plat::kRegOk);
    };
    setDriver("Enum\\Root\\Dev1", "Net\\0001");
    setDriver("Enum\\Root\\Dev2\\Inner", "Modem\\0003");
    setDriver("Enum\\Serial\\Dev3", "modem\\0003");
    setDriver("Enum\\Serial\\Dev4", "MODEM\\0004");

    CRegistryEx hklm(Hive::LocalMachine);
    // Two keys hold this value if case is ignored. The one under Root wins although it lies a
    // level deeper, because the search finishes the Root branch before it enters Serial.
    EXPECT_EQ(hklm.FindKeyByValue("Enum", "Driver", "MODEM\\0003"), "Enum\\Root\\Dev2\\Inner");
    EXPECT_EQ(hklm.FindKeyByValue("Enum", "Driver", "modem\\0004"), "Enum\\Serial\\Dev4");
    // The key where the search starts is itself examined, not just the keys below it.
    EXPECT_EQ(hklm.FindKeyByValue("Enum\\Serial\\Dev3", "Driver", "Modem\\0003"), "Enum\\Serial\\Dev3");
    EXPECT_EQ(hklm.FindKeyByValue("Enum", "Driver", "Modem\\0009"), "");
    // A missing start key gives the same empty text as a search without a match.
    EXPECT_EQ(hklm.FindKeyByValue("Missing", "Driver", "Modem\\0003"), "");
    std::string found;
    // This form puts the path into the caller's string instead of returning it.
    hklm.FindKeyByValue(found, "Enum", "Driver", "Net\\0001");
    EXPECT_EQ(found, "Enum\\Root\\Dev1");
}
