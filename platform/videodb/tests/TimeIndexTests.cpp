#include "platform/storerecords/SITimeIndex.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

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

namespace {

// A record as the writer added it, for answers worked out by looking at every record.
struct Written {
    vdb::TimeKey key;
    uint64_t sequence;
    CSITimeIndex record;
};

// The answer of a search by a plain look at every record kept: dir 0 the last record at or
// before key; dir 1 that record when key lies in its minute, else the first record after key.
// Among records of one time the one written last comes last.
const Written* PlainSearch(const std::vector<Written>& kept, vdb::TimeKey key, long dir) {
    const auto later = [](const Written* a, const Written& b) {
        return !a || b.key > a->key || (b.key == a->key && b.sequence > a->sequence);
    };
    const Written* atOrBefore = nullptr;
    const Written* after = nullptr;
    for (const Written& w : kept) {
        if (w.key <= key && later(atOrBefore, w))
            atOrBefore = &w;
        if (w.key > key && (!after || later(&w, *after)))
            after = &w;
    }
    if (atOrBefore && (dir == 0 || key < atOrBefore->key - atOrBefore->key % 6000 + 6000))
        return atOrBefore;
    return dir == 0 ? nullptr : after;
}

CVTime TimeOfKey(vdb::TimeKey key) {
    return CVTime(static_cast<int32_t>(key / CVTime::kCSecPerDay),
                  static_cast<int32_t>(key % CVTime::kCSecPerDay));
}

} // namespace

// A ring of thousands of minutes over several days answers every edge time as a look at every
// record does: the writer's own index and a reader that opened the file, for a ring written in
// time order (which has wrapped) and one with minutes written out of order (a clock set back).
TEST_F(TimeIndex, LargeIndexAnswersAsAPlainLook) {
    constexpr long kCapacity = 3000;
    for (const bool clockBack : {false, true}) {
        SCOPED_TRACE(clockBack ? "clock set back" : "in time order");
        ASSERT_EQ(CIndexManager2::Create(Station::Folder().c_str(), &kSite, 1, 4096 + 112 * kCapacity,
                                         4096 + 112, -1),
                  0);
        CTotalIndexManager2 writer(nullptr);
        Register(writer);
        std::vector<Written> written;
        const CVTime start(2024, 2, 10, 22, 30, 0, 0); // days change every 1440 minutes from 01:30 on
        for (int i = 0, minute = 0; i < 4000; ++i, ++minute) {
            if (i % 97 == 0)
                minute += 3; // a gap of three minutes without recording
            int at = minute;
            if (clockBack && i % 500 == 250)
                at -= 30; // this minute's record lies half an hour back
            const CSITimeIndex r =
                Record(1 + i / 60, start + static_cast<int64_t>(at) * 6000 + (i * 37) % 5000);
            CSITimeIndex copy = r;
            ASSERT_EQ(writer.AddIndex("C:\\", &copy, 0), 0);
            written.push_back(Written{vdb::KeyOfTime(r.GetFrameTime()), static_cast<uint64_t>(i + 1), r});
        }
        const std::vector<Written> kept(written.end() - kCapacity, written.end()); // the ring's newest
        CTotalIndexManager2 reader(nullptr);
        Register(reader);

        std::vector<vdb::TimeKey> keys;
        for (size_t i = 0; i < kept.size(); i += 7) {
            const vdb::TimeKey k = kept[i].key;
            const vdb::TimeKey minute = k - k % 6000;
            // Exactly on, just before, inside the minute after it, the minute's last hundredth.
            keys.insert(keys.end(), {k, k - 1, k + 1, minute, minute + 5999, minute + 6000});
        }
        const auto [lo, hi] = std::minmax_element(
            kept.begin(), kept.end(), [](const Written& a, const Written& b) { return a.key < b.key; });
        keys.insert(keys.end(),
                    {lo->key - 1, lo->key - 6000 * 60 * 24, hi->key + 1, hi->key + 6000 * 60 * 24});
        for (vdb::TimeKey day = lo->key - lo->key % CVTime::kCSecPerDay; day <= hi->key;
             day += CVTime::kCSecPerDay)
            keys.insert(keys.end(), {day - 1, day, day + 1}); // around midnight
        for (CTotalIndexManager2* m : {&writer, &reader}) {
            for (const vdb::TimeKey key : keys) {
                for (const long dir : {0L, 1L}) {
                    const Written* want = PlainSearch(kept, key, dir);
                    CSITimeIndex got;
                    CVTime at = TimeOfKey(key);
                    const long rc = m->Search(at, &got, dir, 0);
                    ASSERT_EQ(rc, want ? 0 : VDB_ERR_NONE) << "key " << key << " dir " << dir;
                    if (want) {
                        ASSERT_EQ(std::memcmp(&got, &want->record, sizeof got), 0)
                            << "key " << key << " dir " << dir;
                    }
                }
            }
        }
    }
}

// A reader sees records another writer adds after it opened the file, at once, also where the
// ring gives its oldest record's slot to a new one.
TEST_F(TimeIndex, ReaderSeesRecordsAddedAfterItOpened) {
    ASSERT_EQ(CIndexManager2::Create(Station::Folder().c_str(), &kSite, 1, 4096 + 112 * 3, 4096 + 112, -1),
              0);
    CTotalIndexManager2 writer(nullptr);
    Register(writer);
    auto r = Record(1, t0);
    ASSERT_EQ(writer.AddIndex("C:\\", &r, 0), 0);
    CTotalIndexManager2 reader(nullptr);
    Register(reader);
    EXPECT_EQ(Find(reader, t0 + 600000, 0), 1);
    for (int m = 1; m <= 4; ++m) {
        r = Record(1 + m, t0 + m * 6000);
        ASSERT_EQ(writer.AddIndex("C:\\", &r, 0), 0);
        EXPECT_EQ(Find(reader, t0 + 600000, 0), 1 + m) << m;           // the newest
        EXPECT_EQ(Find(reader, t0 - 6000, 1), m < 3 ? 1 : m - 1) << m; // the oldest the ring keeps
    }
}

// An index cut short or damaged under an open reader answers with what is still sound, or with
// the index file error when nothing of it can be read; opening it again answers the same.
TEST_F(TimeIndex, DamagedUnderAReader) {
    const auto file = Station::Local(Station::Folder() + "\\Time.inx");
    for (int m = 0; m < 10; ++m) {
        auto r = Record(1 + m, t0 + m * 6000);
        ASSERT_EQ(index.AddIndex("C:\\", &r, 0), 0);
    }
    const auto whole = ReadBytes(file);
    struct Case {
        const char* name;
        std::function<void()> damage;
        int first; // box of the first record left, -1 for none
        int last;  // box of the last record left
        long rc;   // answer when no record is left (opening again fails only with the file error)
    };
    const Case cases[] = {
        {"cut after the fourth slot", [&] { std::filesystem::resize_file(file, 4096 + 112 * 4); }, 1, 4, 0},
        {"cut after the first header copy", [&] { std::filesystem::resize_file(file, 1000); }, -1, -1,
         VDB_ERR_NONE},
        {"cut inside the first header copy", [&] { std::filesystem::resize_file(file, 40); }, -1, -1,
         VDB_ERR_INDEX_FILE},
        {"emptied", [&] { std::filesystem::resize_file(file, 0); }, -1, -1, VDB_ERR_INDEX_FILE},
        {"the last slot torn",
         [&] {
             auto bytes = whole;
             bytes[4096 + 9 * 112 + 40] ^= 0x55;
             WriteBytes(file, bytes);
         },
         1, 9, 0},
        {"both header copies damaged",
         [&] {
             auto bytes = whole;
             bytes[12] ^= 1;
             bytes[2048 + 12] ^= 1;
             WriteBytes(file, bytes);
             // The file's time moves on, as it does when the damage comes later than the open.
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                                        std::chrono::seconds(2));
         },
         -1, -1, VDB_ERR_INDEX_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, whole);
        CTotalIndexManager2 reader(nullptr);
        Register(reader);
        ASSERT_EQ(Find(reader, t0 + 600000, 0), 10);
        c.damage();
        CSITimeIndex r;
        for (const long dir : {0L, 1L}) {
            CVTime at = dir == 0 ? t0 + 600000 : t0 - 6000;
            const long rc = reader.Search(at, &r, dir, 0);
            if (c.first < 0) {
                EXPECT_EQ(rc, c.rc);
                continue;
            }
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(static_cast<int>(r.dwBoxID), dir == 0 ? c.last : c.first);
        }
        CTotalIndexManager2 again(nullptr);
        const long opened = again.AddIndexFile((Station::Folder() + "\\Time.inx").c_str(), 0);
        EXPECT_EQ(opened, c.rc == VDB_ERR_INDEX_FILE ? c.rc : 0);
        if (c.first >= 0) {
            EXPECT_EQ(Find(again, t0 + 600000, 0), c.last);
            EXPECT_EQ(Find(again, t0 - 6000, 1), c.first);
        }
    }
}
