// Conversions between the two generations of ids, index headers, box headers and time-index
// entries, with the site's GMT difference and daylight saving.
#include "libs/videostore/VUtilConfig.h"
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/storerecords/tests/StoreTestSupport.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace store_test;

namespace {

int64_t Gmt(int y, int mo, int d, int h, int mi, int s) {
    return (CVTime(y, mo, d, h, mi, s, 0).GetTotalDay() - CVTime::kDayOf1970) * 86400LL + (h * 60 + mi) * 60 +
           s;
}

tagBOX_FRAMEID FirstGenId(int64_t seconds, uint8_t camera, uint8_t sequence, uint8_t hundredths) {
    tagBOX_FRAMEID id{};
    id.dwTime = static_cast<uint32_t>(seconds);
    id.byCamera = camera;
    id.bySequence = sequence;
    id.byCSec = hundredths;
    return id;
}

// A site manager as the client builds it: the site's vsinfo.vif written in the site's zone, then
// read on this station in the station's zone.
CVIFManager SiteIn(const char* siteZone, const char* stationZone, ScopedTimeZone& tz) {
    tz.Set(siteZone);
    EXPECT_EQ(
        CVUtilConfig::WriteVDBSiteInfo("C:\\vdb\\SITE", nullptr, "SITE", "4.120", "1.0", nullptr, nullptr, 0),
        0);
    tz.Set(stationZone);
    CVIFManager site;
    EXPECT_EQ(site.ReadVIF("C:\\vdb\\SITE\\vsinfo.vif", 0), 1);
    return site;
}

} // namespace

TEST(Convert, FirstToSecondGenerationBytesInUTC) {
    ScopedTimeZone tz(kZoneUTC);
    const auto index1 =
        RecordOf<tagBOX_INDEX>(Hex("44332211 07000000 20000000 A7FD6D38 05032A00 A2FD6D38 05010000"
                                   "1B000000 03 97 01 02 01 000000"));
    CSIBoxIndex index2;
    EXPECT_EQ(index2.Convert(&index1, nullptr), 1);
    EXPECT_EQ(BytesOf(index2),
              Hex("44332211 08240B05 66B74800 08240B05 48B54800 08000000 20000000"
                  "00000000 00000000 1B000000 07000000 20000000 02 97 01 03 01 00 00 0000000000"));

    // Down again: the sensor number and the second audio byte are not carried back.
    tagBOX_INDEX back{};
    EXPECT_EQ(index2.ConvertDown(&back, nullptr), 1);
    EXPECT_EQ(BytesOf(back), Hex("44332211 07000000 20000000 A7FD6D38 05032A00 A2FD6D38 05010000"
                                 "1B000000 00 97 01 02 00 000000"));

    const auto time1 = RecordOf<tagTimeIndex>(
        Hex("2A000000 A7FD6D38 05032A00 44332211 01000001 00000000 00000000 00000001"));
    CSITimeIndex time2;
    std::memset(time2.byReserved, 0xEE, sizeof(time2.byReserved));
    EXPECT_EQ(time2.Convert(&time1, nullptr), 0);
    EXPECT_EQ(BytesOf(time2), Hex("2A000000 08240B05 66B74800 44332211"
                                  "01000000 00000000 00000000 08000000 00000000 00000000 00000000 00000000"
                                  "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00800000"
                                  "00000000 00000000 00000000 00000000"));
    EXPECT_EQ(time2.GetFrameTime(), CVTime(2000, 1, 1, 13, 14, 15, 42));
}

TEST(Convert, MasksFollowTheFlags) {
    ScopedTimeZone tz(kZoneUTC);
    struct Case {
        uint32_t flags;
        uint8_t sensor;
        uint8_t camera;
        uint32_t sensorMask;
        uint32_t motionMask;
    };
    const Case cases[] = {
        {VF_FLAG_SENSOR, 3, 0, 0x8, 0},
        {VF_FLAG_MOTION, 3, 5, 0, 0x20},
        {VF_FLAG_SENSOR | VF_FLAG_MOTION, 0, 15, 0x1, 0x8000},
        {0, 3, 5, 0, 0},
        // Numbers past the 32 bits of a mask come from damaged records and set no bit.
        {VF_FLAG_SENSOR | VF_FLAG_MOTION, 40, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags * 1000 + c.sensor);
        tagBOX_INDEX first{};
        first.dwFlags = c.flags;
        first.bySensor = c.sensor;
        first.FrameID = FirstGenId(Gmt(2010, 5, 6, 7, 8, 9), c.camera, 0, 0);
        CSIBoxIndex second;
        second.Convert(&first, nullptr);
        EXPECT_EQ(second.dwSensor, c.sensorMask);
        EXPECT_EQ(second.dwMotion, c.motionMask);
    }
}

TEST(Convert, BoxFileIndexBothWays) {
    tagBOX_FILE_INDEXHDR first;
    for (uint32_t i = 0; i < 13; ++i)
        first.dwHead[i] = 0x1000 + i;
    for (uint32_t i = 0; i < 256; ++i)
        first.dwTable[i] = 0xA0000000u + i;
    CSIhBoxFileIndex second;
    second.dwExtra[0] = second.dwExtra[1] = 0xFFFFFFFF;
    std::memset(second.byReserved, 0xFF, sizeof(second.byReserved));
    EXPECT_EQ(second.Convert(&first), 1);

    const Bytes bytes = BytesOf(second);
    ASSERT_EQ(bytes.size(), 1116u);
    const Bytes firstBytes = BytesOf(first);
    EXPECT_TRUE(std::equal(firstBytes.begin(), firstBytes.begin() + 52, bytes.begin()));
    EXPECT_EQ(Bytes(bytes.begin() + 52, bytes.begin() + 60), Bytes(8, 0));
    EXPECT_TRUE(std::equal(firstBytes.begin() + 52, firstBytes.end(), bytes.begin() + 60));
    EXPECT_EQ(Bytes(bytes.begin() + 1084, bytes.end()), Bytes(32, 0));

    tagBOX_FILE_INDEXHDR back{};
    EXPECT_EQ(second.ConvertDown(&back), 1);
    EXPECT_EQ(BytesOf(back), firstBytes);
}

// A site in the station's own zone (CET with its summer time): the id holds local standard time,
// one hour behind the wall clock in summer, and goes back to the same GMT second.
TEST(Convert, SameZoneWithDaylightSavingAndBack) {
    testing_support::TempStation station;
    std::filesystem::create_directories(station.Root() / "drives/c/vdb/SITE");
    ScopedTimeZone tz(kZoneCET);
    CVIFManager site = SiteIn(kZoneCET, kZoneCET, tz);
    EXPECT_EQ(site.GetSiteCenterGMTDiff(), 0);
    EXPECT_EQ(site.IsTimeZoneDiff(), 0);

    struct Case {
        int64_t gmt;
        CVTime standard;
    };
    const Case cases[] = {
        {Gmt(2021, 7, 1, 12, 0, 0), CVTime(2021, 7, 1, 13, 0, 0, 57)},   // 14:00 on the wall
        {Gmt(2021, 1, 15, 12, 0, 0), CVTime(2021, 1, 15, 13, 0, 0, 57)}, // winter: wall = standard
        {Gmt(2021, 12, 31, 23, 30, 0), CVTime(2022, 1, 1, 0, 30, 0, 57)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gmt);
        const tagBOX_FRAMEID first = FirstGenId(c.gmt, 7, 2, 57);
        CSIBoxFrameID id;
        EXPECT_EQ(id.Convert(&first, &site), 1);
        EXPECT_EQ(id.GetFrameTime(), c.standard);
        EXPECT_EQ(id.GetCamera(), 7);

        tagBOX_FRAMEID back{};
        back.bySequence = 9;
        EXPECT_EQ(id.ConvertDown(&back, &site), 1);
        EXPECT_EQ(back.dwTime, first.dwTime);
        EXPECT_EQ(back.byCamera, 7);
        EXPECT_EQ(back.byCSec, 57);
        EXPECT_EQ(back.bySequence, 9); // left as it was
    }
}

// A site in New York (with its own summer time) seen from a station in Berlin: the id holds
// the site's local standard time, the site's zone record gives its wall clock, and going down
// with the same site restores the GMT second.
TEST(Convert, SiteInAnotherZoneWithDaylightSaving) {
    testing_support::TempStation station;
    std::filesystem::create_directories(station.Root() / "drives/c/vdb/SITE");
    ScopedTimeZone tz(kZoneCET);
    CVIFManager site = SiteIn(kZoneEST, kZoneCET, tz);
    EXPECT_EQ(site.GetSiteCenterGMTDiff(), 6 * 3600);
    EXPECT_EQ(site.IsTimeZoneDiff(), 1);

    struct Case {
        int64_t gmt;
        CVTime standard;
        int wallHour;
        int daylight;
    };
    const Case cases[] = {
        {Gmt(2021, 7, 1, 12, 0, 0), CVTime(2021, 7, 1, 7, 0, 0, 0), 8, 1},
        {Gmt(2021, 1, 15, 12, 0, 0), CVTime(2021, 1, 15, 7, 0, 0, 0), 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gmt);
        const tagBOX_FRAMEID first = FirstGenId(c.gmt, 1, 0, 0);
        CSIBoxIndex index;
        tagBOX_INDEX firstIndex{};
        firstIndex.FrameID = first;
        firstIndex.IFrameID = first;
        index.Convert(&firstIndex, &site);
        EXPECT_EQ(index.GetFrameTime(), c.standard);

        SYSTEMTIME wall{};
        int daylight = -1;
        ASSERT_TRUE(index.GetFrameTime().GetLocalSystemTime(site.GetTimeZoneInfo(), &wall, &daylight));
        EXPECT_EQ(wall.wHour, c.wallHour);
        EXPECT_EQ(daylight, c.daylight);

        tagBOX_INDEX back{};
        index.ConvertDown(&back, &site);
        EXPECT_EQ(back.FrameID.dwTime, first.dwTime);
        EXPECT_EQ(back.IFrameID.dwTime, first.dwTime);
    }
}

TEST(Convert, NoSiteMeansNoDifference) {
    ScopedTimeZone tz(kZoneJST);
    const tagBOX_FRAMEID first = FirstGenId(Gmt(2015, 3, 4, 1, 2, 3), 0, 0, 0);
    CSIBoxFrameID id;
    id.Convert(&first, nullptr);
    EXPECT_EQ(id.GetFrameTime(), CVTime(2015, 3, 4, 10, 2, 3, 0)); // the station's own local time
    // A hundredths byte past 99 is taken as 99 rather than spilling into the seconds.
    const tagBOX_FRAMEID odd = FirstGenId(Gmt(2015, 3, 4, 1, 2, 3), 0, 0, 250);
    id.Convert(&odd, nullptr);
    EXPECT_EQ(id.GetFrameTime(), CVTime(2015, 3, 4, 10, 2, 3, 99));
}

TEST(FrameId, CompareChoosesFields) {
    CSIBoxFrameID a;
    CSIBoxFrameID b;
    struct Case {
        uint32_t dayA, csA, camA, dayB, csB, camB;
        long flags;
        int sign;
    };
    const Case cases[] = {
        {100, 500, 2, 100, 500, 7, 1, 0},  // same day, cameras differ: 0 for flags 1
        {100, 500, 2, 100, 500, 7, 7, -1}, // flags 7 reach the cameras
        {100, 500, 9, 100, 500, 7, 4, 1},  {100, 500, 2, 101, 100, 2, 1, -1},
        {100, 500, 2, 101, 100, 2, 2, 1}, // time of day only
        {100, 500, 2, 101, 100, 2, 3, -1}, {100, 500, 2, 100, 499, 2, 3, 1},
        {100, 500, 2, 200, 900, 9, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        a.Set(c.dayA, c.csA, static_cast<uint8_t>(c.camA));
        b.Set(c.dayB, c.csB, static_cast<uint8_t>(c.camB));
        const int r = a.Compare(b, c.flags);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    CSIBoxIndex index;
    index.FrameID.Set(100, 500, 2);
    b.Set(100, 500, 7);
    EXPECT_EQ(index.Compare(b, 7), 2 - 7);
}

TEST(FrameId, AssignmentCopiesBothWords) {
    tagBOX_FRAMEID2 raw{0x05000010, 0x00001234};
    CSIBoxFrameID id;
    id = raw;
    EXPECT_EQ(id.dwDayCamera, raw.dwDayCamera);
    EXPECT_EQ(id.dwCSecPDay, raw.dwCSecPDay);
    CSIBoxFrameID other;
    other = &raw;
    EXPECT_EQ(other.Compare(id, 7), 0);
}

TEST(BoxIndex, BlockDataSizeFollowsTheTable) {
    const long expected[] = {0, 300, 432, 1200, 1728, 4800, 5400, 6912, 2400, 2700, 3456, 1350};
    CSIBoxIndex index;
    for (int i = 0; i < VF_BLOCK_SIZE_COUNT; ++i) {
        index.byBlockIndex = static_cast<uint8_t>(i);
        index.dwFlags = 0;
        EXPECT_EQ(index.GetImgDataSize(), 0) << i;
        index.dwFlags = VF_FLAG_BLOCKDATA;
        EXPECT_EQ(index.GetImgDataSize(), expected[i]) << i;
    }
    index.byBlockIndex = 12; // outside the table: no block data is read
    EXPECT_EQ(index.GetImgDataSize(), 0);
    index.byBlockIndex = 255;
    EXPECT_EQ(index.GetImgDataSize(), 0);
}
