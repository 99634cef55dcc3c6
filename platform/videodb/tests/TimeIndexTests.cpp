#include "platform/storerecords/SITimeIndex.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace vdb_test;

namespace {

const GUID kSite{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

CSITimeIndex Record(int box, const CVTime& t) {
    CSITimeIndex r;
    r.dwBoxID = static_cast<uint32_t>(box);
    r.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()), 0);
    r.dwCamera[0] = 1;
    return r;
}

class TimeIndex : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            CIndexManager2::Create((Station::Folder() + "\\").c_str(), &kSite, 1, 0x200000, 0x100000, -1), 0);
        Register(index);
    }
    void Register(CTotalIndexManager2& m) {
        for (long kind = 0; kind < 4; ++kind)
            ASSERT_EQ(
                m.AddIndexFile((Station::Folder() + "\\" + CIndexManager2::kFileNames[kind]).c_str(), kind),
                0);
    }
    // The box found for a time, or -1 for none.
    static int Find(CTotalIndexManager2& m, const CVTime& t, long dir, long kind = 0) {
        CSITimeIndex r;
        CVTime at = t;
        return m.Search(at, &r, dir, kind) == 0 ? static_cast<int>(r.dwBoxID) : -1;
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    Station station;
    CTotalIndexManager2 index{nullptr};
    CVTime t0{2024, 2, 10, 8, 0, 12, 0}; // the first frame of 08:00 came at 08:00:12
};

} // namespace

TEST_F(TimeIndex, SearchFindsTheCoveringBox) {
    // Box 1 holds 08:00 and 08:01, box 2 08:05 (after a gap), box 3 08:06.
    for (auto [box, minutes] : {std::pair{1, 0}, {1, 1}, {2, 5}, {3, 6}}) {
        auto r = Record(box, t0 + minutes * 6000);
        ASSERT_EQ(index.AddIndex("C:\\", &r, 0), 0);
    }
    struct Case {
        CVTime time;
        int start; // dir 1
        int end;   // dir 0
    };
    const Case cases[] = {
        {t0 - 6000, 1, -1},           // before everything
        {t0 + 3000, 1, 1},            // inside the first minute
        {t0 + 6000 + 4000, 1, 1},     // inside 08:01
        {t0 + 3 * 6000, 2, 1},        // in the gap
        {t0 + 5 * 6000 + 10, 2, 2},   //
        {t0 + 6 * 6000 + 4000, 3, 3}, // late in the last minute (08:06:52)
        {t0 + 60 * 6000, -1, 3},      // after everything
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(index, c.time, 1), c.start);
        EXPECT_EQ(Find(index, c.time, 0), c.end);
    }
    EXPECT_EQ(Find(index, t0, 1, 2), -1); // nothing of the sensor kind

    CTotalIndexManager2 reopened(nullptr);
    Register(reopened);
    EXPECT_EQ(Find(reopened, t0 + 5 * 6000 + 10, 1), 2);
}

TEST_F(TimeIndex, RemoveByTimeAndByBox) {
    for (int m = 0; m < 6; ++m) {
        auto r = Record(1 + m / 2, t0 + m * 6000);
        ASSERT_EQ(index.AddIndex("C:\\", &r, 0), 0);
        ASSERT_EQ(index.AddIndex("C:\\", &r, 3), 0);
    }
    ASSERT_EQ(index.RemoveIndex(2, t0 + 6000, 0), 0); // c: and everything at or before 08:01:12
    EXPECT_EQ(Find(index, t0, 1), 2);
    EXPECT_EQ(Find(index, t0, 1, 3), 2);
    ASSERT_EQ(index.RemoveIndex(255, t0 + 4 * 6000, 1), 0); // everything after 08:04:12
    EXPECT_EQ(Find(index, t0 + 50 * 6000, 0), 3);
    EXPECT_EQ(Find(index, t0 + 5 * 6000, 0), 3);
    tagIDENTIFY box{3};
    ASSERT_EQ(index.RemoveIndex(2, &box, 1), 0);
    EXPECT_EQ(Find(index, t0 + 50 * 6000, 0), 2);
    // Another drive's removal leaves this drive's records.
    ASSERT_EQ(index.RemoveIndex(3, t0 + 50 * 6000, 0), 0);
    EXPECT_EQ(Find(index, t0 + 50 * 6000, 0), 2);

    CTotalIndexManager2 reopened(nullptr);
    Register(reopened);
    EXPECT_EQ(Find(reopened, t0, 1), 2);
    EXPECT_EQ(Find(reopened, t0 + 50 * 6000, 0), 2);
}

// A small ring keeps the newest records; a slot torn by a power cut is passed over.
TEST_F(TimeIndex, RingAndTornSlot) {
    ASSERT_EQ(CIndexManager2::Create(Station::Folder().c_str(), &kSite, 1, 4096 + 112 * 4, 4096 + 112, -1),
              0);
    CTotalIndexManager2 small(nullptr);
    Register(small);
    for (int m = 0; m < 6; ++m) {
        auto r = Record(m + 1, t0 + m * 6000);
        ASSERT_EQ(small.AddIndex("C:\\", &r, 0), 0);
    }
    EXPECT_EQ(Find(small, t0 - 6000, 1), 3); // boxes 1 and 2 gave way
    const auto file = Station::Local(Station::Folder() + "\\Time.inx");
    auto bytes = ReadBytes(file);
    bytes[4096 + 2 * 112 + 20] ^= 0xFF; // the slot of box 3's record
    WriteBytes(file, bytes);
    CTotalIndexManager2 reopened(nullptr);
    Register(reopened);
    EXPECT_EQ(Find(reopened, t0 - 6000, 1), 4);
    EXPECT_EQ(Find(reopened, t0 + 50 * 6000, 0), 6);

    // A file whose both header copies are damaged is refused.
    bytes = ReadBytes(file);
    bytes[10] ^= 1;
    bytes[2048 + 10] ^= 1;
    WriteBytes(file, bytes);
    CTotalIndexManager2 broken(nullptr);
    EXPECT_EQ(broken.AddIndexFile((Station::Folder() + "\\Time.inx").c_str(), 0), VDB_ERR_INDEX_FILE);
    CSITimeIndex r = Record(9, t0);
    EXPECT_EQ(broken.AddIndex("C:\\", &r, 0), VDB_ERR_NOT_OPEN);
}

TEST_F(TimeIndex, MonthOfLocalDays) {
    const CVTime days[] = {CVTime(2024, 2, 1, 0, 0, 5, 0), CVTime(2024, 2, 10, 23, 59, 0, 0),
                           CVTime(2024, 2, 29, 12, 0, 0, 0), CVTime(2024, 3, 1, 0, 0, 0, 0)};
    for (const auto& d : days) {
        auto r = Record(1, d);
        ASSERT_EQ(index.AddIndex("C:\\", &r, 0), 0);
    }
    int mask = -1;
    CVTime inFebruary(2024, 2, 15, 0, 0, 0, 0);
    ASSERT_EQ(index.SearchMonthInDate(inFebruary, 0, &mask), 0);
    EXPECT_EQ(mask, (1 << 0) | (1 << 9) | (1 << 28));
    ASSERT_EQ(index.SearchMonthInDate(inFebruary, 1, &mask), 0);
    EXPECT_EQ(mask, 0);
}
