// Byte-exact layouts: each record built field by field must give the hand-made bytes, and the
// bytes read into the record and written back must come out unchanged.
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/SIhBoxFileFrame.h"
#include "platform/storerecords/SIhTimeIndex.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/storerecords/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace store_test;

namespace {

// 2000-01-01 13:14:15.42 on camera 5, third frame of its second; key frame at 13:14:10.00.
constexpr const char* kFrameId1 = "A7FD6D38 05 03 2A 00";
// The same moment with day and camera sharing the first dword: bytes 08 24 0B are day 0x0B2408 =
// 730120, and the byte above them is camera 5. The second dword, 0x0048B766 = 4765542, counts
// hundredths since midnight: 47655 s is 13:14:15, and 42 remain.
constexpr const char* kFrameId2 = "08240B05 66B74800";
constexpr const char* kIndex1 = "44332211 07000000 20000000 A7FD6D38 05032A00 A2FD6D38 05010000"
                                "1B000000 03 97 01 02 01 000000";
// The key frame's dword 0x0048B548 = 4765000 hundredths is 13:14:10.00. This form of frame ID has
// no sequence byte, so the two sequence numbers, 03 and 01, stand in the tail of the index.
constexpr const char* kIndex2 =
    "44332211 08240B05 66B74800 08240B05 48B54800 08000000 20000000"
    "55000000 66000000 1B000000 07000000 20000000 02 97 01 03 01 77 03 0000000000";
constexpr const char* kTimeIndex1 = "2A000000 A7FD6D38 05032A00 44332211"
                                    "01000001 00000000 00000000 00000001";
// Each camera entry is a dword here, against one byte in kTimeIndex1. After 16 bytes of head come
// 20 dwords, 96 bytes in all; index 15 holds 1 << 15 = 0x8000, stored as 00 80 00 00, and the four
// dwords after it stay zero.
constexpr const char* kTimeIndex2 = "2A000000 08240B05 66B74800 44332211"
                                    "01000000 00000000 00000000 08000000 00000000 00000000 00000000 00000000"
                                    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00800000"
                                    "00000000 00000000 00000000 00000000";

// dwTime is in seconds since 1970, UTC: 946684800 for the midnight that starts 2000-01-01, plus
// 47655 for 13:14:15. The hundredths go into byCSec.
tagBOX_FRAMEID FrameId1() {
    tagBOX_FRAMEID id{};
    id.dwTime = 946732455;
    id.byCamera = 5;
    id.bySequence = 3;
    id.byCSec = 42;
    return id;
}

CSIBoxFrameID FrameId2() {
    CSIBoxFrameID id;
    id.Set(730120, 4765542, 5);
    return id;
}

// Both functions hide the record's type, so unrelated records fit in one list and a single loop
// tests them.
struct LayoutCase {
    const char* name;
    Bytes fixture;
    std::function<Bytes()> build;               // the record filled field by field
    std::function<Bytes(const Bytes&)> through; // fixture read into the record and written back
};

// RecordOf throws unless sizeof(T) equals the fixture's length, so this step also pins the size of
// the record.
template <class T> std::function<Bytes(const Bytes&)> Through() {
    return [](const Bytes& bytes) { return BytesOf(RecordOf<T>(bytes)); };
}

std::vector<LayoutCase> LayoutCases() {
    // The two header fixtures count upwards (C0 to DF, 10 to 3B), so no byte value repeats within
    // one and a moved or lost byte shows up in the comparison.
    Bytes frameHeader(32);
    Bytes timeHeader(44);
    for (size_t i = 0; i < frameHeader.size(); ++i)
        frameHeader[i] = static_cast<uint8_t>(0xC0 + i);
    for (size_t i = 0; i < timeHeader.size(); ++i)
        timeHeader[i] = static_cast<uint8_t>(0x10 + i);

    return {
        {"tagBOX_FRAMEID", Hex(kFrameId1), [] { return BytesOf(FrameId1()); }, Through<tagBOX_FRAMEID>()},
        {"CSIBoxFrameID", Hex(kFrameId2), [] { return BytesOf(FrameId2()); }, Through<CSIBoxFrameID>()},
        {"tagBOX_INDEX", Hex(kIndex1),
         [] {
             // The braces zero the members not assigned below, such as IFrameID.byCSec, which the
             // fixture expects as 00. BytesOf copies raw memory, so a leftover value would break
             // the match.
             tagBOX_INDEX r{};
             r.dwLead = 0x11223344;
             r.dwReserved = 7;
             r.dwDataLen = 32;
             r.FrameID = FrameId1();
             r.IFrameID.dwTime = 946732450;
             r.IFrameID.byCamera = 5;
             r.IFrameID.bySequence = 1;
             // The four flags must combine to 0x1B, the number the CSIBoxIndex case writes
             // directly.
             r.dwFlags = VF_FLAG_WATERMARK | VF_FLAG_MOTION | VF_FLAG_SENSOR | VF_FLAG_AUDIO;
             r.bySensor = 3;
             r.byCodecType = 151;
             r.byFrameType = 1;
             r.byAudioFormat = 2;
             r.byAudioFormat2 = 1;
             return BytesOf(r);
         },
         Through<tagBOX_INDEX>()},
        {"CSIBoxIndex", Hex(kIndex2),
         [] {
             // There are no braces here: the match relies on the default constructor clearing the
             // five tail bytes, which nothing below sets.
             CSIBoxIndex r;
             r.dwLead = 0x11223344;
             r.FrameID = FrameId2();
             r.IFrameID.Set(730120, 4765000, 5);
             r.dwSensor = 0x8;
             r.dwMotion = 0x20;
             r.dwUser1 = 0x55;
             r.dwUser2 = 0x66;
             r.dwFlags = 0x1B;
             r.dwReserved = 7;
             r.dwDataLen = 32;
             r.byAudioFormat = 2;
             r.byCodecType = 151;
             r.byFrameType = 1;
             r.bySequence = 3;
             r.byISequence = 1;
             r.byUser = 0x77;
             r.byBlockIndex = 3;
             return BytesOf(r);
         },
         Through<CSIBoxIndex>()},
        {"tagTimeIndex", Hex(kTimeIndex1),
         [] {
             tagTimeIndex r{};
             r.dwBoxID = 42;
             r.FrameID = FrameId1();
             r.dwLead = 0x11223344;
             r.byCamera[0] = 1;
             r.byCamera[3] = 1;
             r.byCamera[15] = 1;
             return BytesOf(r);
         },
         Through<tagTimeIndex>()},
        {"CSITimeIndex", Hex(kTimeIndex2),
         [] {
             CSITimeIndex r;
             r.dwBoxID = 42;
             r.FrameID = FrameId2();
             r.dwLead = 0x11223344;
             // Each entry holds the bit of its own index, so a misplaced entry differs in value as
             // well as in position.
             r.dwCamera[0] = 1u << 0;
             r.dwCamera[3] = 1u << 3;
             r.dwCamera[15] = 1u << 15;
             return BytesOf(r);
         },
         Through<CSITimeIndex>()},
        {"CSIhBoxFileFrame", frameHeader,
         [frameHeader] {
             // The lambda keeps its own copy of frameHeader because it runs after LayoutCases has
             // returned. The copy below needs sizeof(first) to be no more than the fixture's 32
             // bytes.
             tagBOX_FILE_FRAMEHDR first;
             std::memcpy(&first, frameHeader.data(), sizeof(first));
             CSIhBoxFileFrame r;
             // EXPECT is needed here: the fatal ASSERT macros only compile in functions that
             // return void.
             EXPECT_EQ(r.Convert(&first), 0);
             return BytesOf(r);
         },
         Through<CSIhBoxFileFrame>()},
        {"CSIhTimeIndex", timeHeader,
         [timeHeader] {
             CSIhTimeIndex source = RecordOf<CSIhTimeIndex>(timeHeader);
             // Default construction followed by assignment runs operator=, which must carry over
             // all 44 bytes; initializing r from source would test the copy constructor instead.
             CSIhTimeIndex r;
             r = source;
             return BytesOf(r);
         },
         Through<CSIhTimeIndex>()},
    };
}

} // namespace

TEST(RecordLayout, BuiltRecordsMatchTheFixtureAndRoundTrip) {
    for (const auto& c : LayoutCases()) {
        // Names the record in a failure message, since all cases share the two checks below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.build(), c.fixture);
        EXPECT_EQ(c.through(c.fixture), c.fixture);
    }
}

TEST(RecordLayout, FrameIdFieldsReadFromTheFixture) {
    const auto id = RecordOf<CSIBoxFrameID>(Hex(kFrameId2));
    EXPECT_EQ(id.GetTotalDay(), 730120u);
    EXPECT_EQ(id.GetCSecPDay(), 4765542u);
    EXPECT_EQ(id.GetCamera(), 5);
    const CVTime t = id.GetFrameTime();
    EXPECT_EQ(t, CVTime(2000, 1, 1, 13, 14, 15, 42));
    EXPECT_EQ(CSIBoxFrameID::GetSize(), 8);

    const auto index = RecordOf<CSIBoxIndex>(Hex(kIndex2));
    // The index must give the same time as its embedded frame ID, and the key frame's time from
    // the second ID: 47650 s is 13:14:10.
    EXPECT_EQ(index.GetFrameTime(), CVTime(2000, 1, 1, 13, 14, 15, 42));
    EXPECT_EQ(index.GetIFrameTime(), CVTime(2000, 1, 1, 13, 14, 10, 0));
}

TEST(RecordLayout, SiteInformationAndBoxEntryOffsets) {
    tagVDBSITEINFORMATION_2_1 info{};
    std::memcpy(info.szSiteName, "SITE0001", 8);
    info.wVersionMajor = 2;
    info.byVersionMinor = 1;
    info.lZentaro1GMTTime = 0x01020304;
    info.TimeZone.Bias = -540;
    info.lStandardGMTTime = 0x0A0B0C0D;
    info.szFreeText[0] = 'F';
    info.szCameraText[15][0] = 'C';
    const Bytes bytes = BytesOf(info);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16]), 8), "SITE0001");
    // Bytes 44 to 55 hold the major version, the minor version, a zero byte, the time and the
    // start of TimeZone. Bias -540 is 0xFFFFFDE4, hence E4 FD FF FF.
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.begin() + 56), Hex("0200 01 00 04030201 E4FDFFFF"));
    // From TimeZone at 52 to this field there are 172 bytes, the size of the Windows
    // TIME_ZONE_INFORMATION with 16-bit characters; wider characters would shift all that follows.
    EXPECT_EQ(Bytes(bytes.begin() + 224, bytes.begin() + 228), Hex("0D0C0B0A"));
    EXPECT_EQ(bytes[288], 'F');
    // Camera texts are rows of 128 bytes from offset 416, so row 15 starts at 2336.
    EXPECT_EQ(bytes[416 + 15 * 128], 'C');

    tagBOX_INFORMATION box{};
    std::memcpy(box.szFolder, "C:\\vdb\\S", 8);
    std::memcpy(box.szBoxName, "00000001", 8);
    box.lBoxOrder = -2;
    const Bytes boxBytes = BytesOf(box);
    EXPECT_EQ(boxBytes[0], 'C');
    EXPECT_EQ(boxBytes[128], '0');
    // Comparing up to the end also fixes the record's size: 192 + 4 = 196 bytes.
    EXPECT_EQ(Bytes(boxBytes.begin() + 192, boxBytes.end()), Hex("FEFFFFFF"));
}
