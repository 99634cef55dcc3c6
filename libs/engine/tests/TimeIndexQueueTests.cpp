/*
 * Feeds frame headers to a CTimeIndexQueue and checks the records that reach a real time index.
 * Update gathers the frames of a minute into one open record per kind; a frame of the next minute
 * moves those records to a waiting queue, and Update returns one bit for each kind moved. CloseAll
 * moves them without needing a frame. Flush then writes the waiting records of one kind, so the
 * tests flush before they search.
 */
#include "libs/engine/TimeIndexQueue.h"
#include "libs/engine/tests/WritePathSupport.h"

#include <gtest/gtest.h>

using namespace write_test;

namespace {

CSIBoxIndex Header(const CVTime& t, int camera, uint32_t flags = 0, uint32_t sensor = 0,
                   uint32_t motion = 0) {
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                  static_cast<uint8_t>(camera));
    h.dwFlags = flags;
    h.dwSensor = sensor;
    h.dwMotion = motion;
    // A recognisable value, to show that the time record takes over the lead of its frame.
    h.dwLead = 0x77;
    return h;
}

class TimeIndexQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CIndexManager2::Create("C:\\idx", &kSite, 1, 4096 + 112 * 32, 4096 + 112 * 32, -1), 0);
        index = OpenIndex("C:\\idx");
        queue.Reset(index.get());
    }
    CSITimeIndex Find(long kind, const CVTime& t) {
        CSITimeIndex r;
        CVTime at = t;
        EXPECT_EQ(index->Search(at, &r, 1, kind), 0) << "kind " << kind;
        return r;
    }

    // The station comes first because its drive must exist before the index files are made. The
    // queue keeps a plain pointer to the index, so it is declared after it and destroyed before
    // it.
    Station station;
    std::unique_ptr<CTotalIndexManager2> index;
    CTimeIndexQueue queue;
    CVTime noon{2024, 6, 1, 12, 0, 0, 0};
};

} // namespace

// Frames of one minute fill one record per kind in use; the first frame of the next minute
// closes them, and only the kinds that were in use.
TEST_F(TimeIndexQueue, AMinuteBecomesOneRecordPerKind) {
    const CSIBoxIndex first = Header(noon + 100, 0);
    EXPECT_EQ(queue.Update(7, &first, "C:\\"), 0u);
    CSIBoxIndex h = Header(noon + 200, 2, 0, 0x5, 0);
    EXPECT_EQ(queue.Update(7, &h, "C:\\"), 0u);
    h = Header(noon + 300, 2, 0, 0x8, 0);
    EXPECT_EQ(queue.Update(8, &h, "C:\\"), 0u);
    h = Header(noon + 400, 3, 0, 0, 0x10);
    EXPECT_EQ(queue.Update(8, &h, "C:\\"), 0u);
    // The last hundredth of 12:00 still belongs to the open minute; 6000 is the first of 12:01.
    h = Header(noon + 5999, 1);
    EXPECT_EQ(queue.Update(8, &h, "C:\\"), 0u);
    h = Header(noon + 6000, 0);
    EXPECT_EQ(queue.Update(8, &h, "C:\\"), 1u << TI_KIND_TIME | 1u << TI_KIND_SENSOR | 1u << TI_KIND_MOTION);
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        EXPECT_EQ(queue.Flush(kind), 0);
    EXPECT_EQ(queue.Flush(4), 1003);

    const CSITimeIndex time = Find(TI_KIND_TIME, noon);
    // The record keeps the box of the minute's first frame, although later frames went to box 8.
    EXPECT_EQ(time.dwBoxID, 7u);
    EXPECT_EQ(time.GetFrameTime(), noon + 100);
    EXPECT_EQ(time.dwLead, 0x77u);
    EXPECT_EQ(time.dwCamera[0], 1u);
    EXPECT_EQ(time.dwCamera[1], 2u);
    EXPECT_EQ(time.dwCamera[2], 4u);
    EXPECT_EQ(time.dwCamera[3], 8u);
    EXPECT_EQ(time.dwCamera[4], 0u);
    const CSITimeIndex sensor = Find(TI_KIND_SENSOR, noon);
    EXPECT_EQ(sensor.GetFrameTime(), noon + 200);
    // The sensor bits of camera 2's two frames are combined: 0x5 | 0x8 = 0xD.
    EXPECT_EQ(sensor.dwCamera[2], 0xDu);
    EXPECT_EQ(Find(TI_KIND_MOTION, noon).dwCamera[3], 0x10u);
    CSITimeIndex none;
    CVTime at = noon;
    EXPECT_NE(index->Search(at, &none, 1, TI_KIND_PREALARM), 0);
}

// A plain frame gives only a time record; a frame naming a camera past 15 is left out.
TEST_F(TimeIndexQueue, PlainFramesGiveTimeRecordsOnly) {
    CSIBoxIndex h = Header(noon, 4);
    queue.Update(1, &h, "C:\\");
    h = Header(noon + 10, 200);
    queue.Update(1, &h, "C:\\");
    h = Header(noon + 20, 5, VF_FLAG_PREALARM);
    queue.Update(1, &h, "C:\\");
    h = Header(noon + 6000, 4);
    EXPECT_EQ(queue.Update(1, &h, "C:\\"), 1u << TI_KIND_TIME | 1u << TI_KIND_PREALARM);
    EXPECT_EQ(queue.GetPendingCount(TI_KIND_TIME), 1u);
    EXPECT_EQ(queue.GetPendingCount(TI_KIND_SENSOR), 0u);
    // The 12:01 record is still open here; closing it raises the waiting count from 1 to 2.
    queue.CloseAll();
    EXPECT_EQ(queue.GetPendingCount(TI_KIND_TIME), 2u);
    queue.Flush(TI_KIND_TIME);
    queue.Flush(TI_KIND_PREALARM);
    EXPECT_EQ(queue.GetPendingCount(TI_KIND_TIME), 0u);
    EXPECT_EQ(Find(TI_KIND_TIME, noon).dwCamera[4], 1u << 4);
    EXPECT_EQ(Find(TI_KIND_PREALARM, noon).dwCamera[5], 1u << 5);
    EXPECT_EQ(Find(TI_KIND_TIME, noon + 6000).GetFrameTime(), noon + 6000);
    // Clear forgets what was still waiting.
    queue.Update(1, &h, "C:\\");
    h = Header(noon + 12000, 4);
    queue.Update(1, &h, "C:\\");
    queue.Clear();
    EXPECT_EQ(queue.GetPendingCount(TI_KIND_TIME), 0u);
}
