#include "libs/engine/VThreadWriteManager2.h"
#include "libs/engine/WriteCodes.h"
#include "libs/engine/tests/WritePathSupport.h"
#include "platform/storerecords/SIhBoxFileFrame.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/VdbCodes.h"

#include "testing/ChildProcess.h"
#include "testing/NoticeRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>

using namespace write_test;

namespace {

constexpr long kGrowIndex = 4096 + 80 * 32;
constexpr long kGrowData = 4096 + 8192; // seven frames of 1000 bytes

// A growing store (the now-screen kind) with its writer.
struct Growing {
    std::string folder = "C:\\vdb\\NOWSCREEN\\" + CVUtil::SUIDToString(&kSite);
    Store store;
    CVThreadWriteManager2 writer;

    long Create(unsigned long reserve) {
        CVUtil::MakeDirectory(folder.c_str());
        EXPECT_EQ(store.Open(folder, 2), 0);
        return writer.Create(store.list.get(), store.index.get(), kGrowIndex, kGrowData, 0x31, reserve,
                             nullptr);
    }
    std::vector<int32_t> Numbers() {
        std::vector<int32_t> numbers;
        for (const auto& e : store.list->GetEntries())
            numbers.push_back(e.lBoxOrder);
        return numbers;
    }
};

// What a check of the store's minute index finds: each time record, of any kind, whose box holds
// no frame of its minute, as "<index file> minute <minute> box <box>".
std::vector<std::string> StaleMinuteRecords(const std::string& folder) {
    std::map<int32_t, std::set<vdb::TimeKey>> minutes; // of each box
    for (const StoredFrame& f : ReadStore(folder))
        minutes[f.box].insert(vdb::MakeTimeKey(vdb::kLayoutGen2,
                                               static_cast<uint32_t>(f.Time().GetTotalDay()),
                                               static_cast<uint32_t>(f.Time().GetCSecPDay())) /
                              6000);
    std::vector<std::string> stale;
    for (const char* name : CIndexManager2::kFileNames) {
        const std::string bytes =
            testing_support::TempStation::ReadFile(vdb::LocalPath(vdb::JoinPath(folder, name)));
        vdb::MemorySource source(bytes.data(), bytes.size());
        vdb::tagVDB_TIME_HEADER header;
        std::vector<vdb::TimeIndexFile::Entry> entries;
        if (vdb::TimeIndexFile::Parse(source, vdb::kVersionGen2, header, entries) != VDB_OK)
            continue;
        for (const auto& e : entries) {
            const auto box = minutes.find(e.Box());
            if (box == minutes.end() || !box->second.contains(e.key / 6000))
                stale.push_back(std::string(name) + " minute " + std::to_string(e.key / 6000) + " box " +
                                std::to_string(e.Box()));
        }
    }
    return stale;
}

class StoreWriter : public ::testing::Test {
protected:
    Station station;
    CVTime base{2024, 6, 1, 12, 0, 0, 0};
};

} // namespace

TEST_F(StoreWriter, AGrowingStoreNumbersItsBoxesFromOne) {
    FakeDrive drive(uint64_t{1} << 40);
    Growing g;
    ASSERT_EQ(g.Create(0), 0);
    std::string path;
    ASSERT_EQ(g.writer.GetCurrentBoxPath(&path), 0);
    EXPECT_EQ(path, g.folder + "\\00000001.bix");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 10, i % 2, 1000).get()), 0) << i;
    EXPECT_EQ(g.Numbers(), (std::vector<int32_t>{1, 2, 3}));
    const auto entries = g.store.list->GetEntries();
    EXPECT_STREQ(entries[2].szBoxName, "00000003");
    g.writer.Destroy();
    EXPECT_EQ(ReadStore(g.folder).size(), 20u);
    // The store's index files were made beside the boxes.
    EXPECT_TRUE(CVUtil::IsFile((g.folder + "\\time.INX").c_str()));

    // Every start of a growing store begins a new box, after the last one.
    Growing again;
    ASSERT_EQ(again.Create(0), 0);
    EXPECT_EQ(again.Numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
}

// While the drive has less free space than the reserve, the oldest boxes go, but never the box
// being written; their time records go with them.
TEST_F(StoreWriter, AGrowingStoreKeepsItsReserveFree) {
    Growing g;
    ASSERT_EQ(g.Create(1 << 20), 0);
    FakeDrive drive(FakeDrive::Used(plat::DriveFolder('C')) + (2 << 20) + 40 * 1024);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 6000, 0, 1000).get()), 0) << i;
    const std::vector<int32_t> numbers = g.Numbers();
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_LE(numbers.size(), 4u);
    EXPECT_EQ(numbers.back(), 15); // 100 frames, 7 a box
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_FALSE(CVUtil::IsFile((g.folder + "\\00000001.box").c_str()));
    g.writer.Destroy();

    const auto frames = ReadStore(g.folder);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().Time(), base + 99 * 6000);
    auto index = OpenIndex(g.folder);
    CSITimeIndex r;
    CVTime first = base;
    ASSERT_EQ(index->Search(first, &r, 1, 0), 0);
    EXPECT_EQ(r.dwBoxID, static_cast<uint32_t>(numbers.front())); // nothing points at a deleted box
    EXPECT_EQ(r.GetFrameTime(), frames.front().Time());
}

TEST_F(StoreWriter, TheOnlyBoxIsNeverDeleted) {
    FakeDrive full(0);
    Growing g;
    ASSERT_EQ(g.Create(1 << 20), 0);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 10, 0, 1000).get()), 0);
    EXPECT_EQ(g.Numbers(), (std::vector<int32_t>{1, 2}));
    for (int i = 8; i < 15; ++i)
        ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 10, 0, 1000).get()), 0);
    EXPECT_EQ(g.Numbers(), (std::vector<int32_t>{2, 3}));
}

// A ring with no written box starts on its oldest; a later start continues the last written box.
TEST_F(StoreWriter, ARingContinuesItsLastWrittenBox) {
    ASSERT_EQ(MakeRing(1, 8192, 4096 + 300000), 3u);
    for (int run = 0; run < 2; ++run) {
        Store store;
        ASSERT_EQ(store.Open(), 0);
        CVThreadWriteManager2 writer;
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, 4096 + 300000, 1, 0, nullptr), 0);
        std::string path;
        writer.GetCurrentBoxPath(&path);
        EXPECT_EQ(path, StoreFolder() + "\\00000001.bix");
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(writer.PutFrame(Frame(base + (run * 10 + i) * 10, 0, 1000).get()), 0);
    }
    const auto frames = ReadStore();
    ASSERT_EQ(frames.size(), 20u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].box, 1);
        EXPECT_EQ(frames[i].Time(), base + static_cast<int64_t>(i) * 10);
    }
    Store store;
    ASSERT_EQ(store.Open(), 0);
    long written = 0;
    store.list->GetTotalWritedBoxCount(&written);
    EXPECT_EQ(written, 1);
}

// A full ring reuses its oldest box under the next number, and what the box held leaves the
// time index first.
TEST_F(StoreWriter, AFullRingReusesItsOldestBox) {
    ASSERT_EQ(MakeRing(1, 8192, 4096 + 300000), 3u);
    {
        Store store;
        ASSERT_EQ(store.Open(), 0);
        CVThreadWriteManager2 writer;
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, 4096 + 300000, 1, 0, nullptr), 0);
        for (int i = 0; i < 12; ++i) // three frames a box, a new minute each
            ASSERT_EQ(writer.PutFrame(Frame(base + i * 6000, i % 3, 90000).get()), 0) << i;
    }
    const auto frames = ReadStore();
    ASSERT_EQ(frames.size(), 9u);
    std::vector<int32_t> boxes;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Time(), base + static_cast<int64_t>(i + 3) * 6000);
        boxes.push_back(frames[i].box);
    }
    EXPECT_EQ(boxes, (std::vector<int32_t>{2, 2, 2, 3, 3, 3, 4, 4, 4}));
    const auto written = WrittenBoxes();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.back().second, StoreFolder() + "\\00000001");

    auto index = OpenIndex();
    CSITimeIndex r;
    for (int i = 0; i < 3; ++i) {
        CVTime t = base + i * 6000;
        EXPECT_EQ(index->Search(t, &r, 0, 0), VDB_ERR_NONE) << i;
    }
    CVTime t = base + 3 * 6000;
    ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
    EXPECT_EQ(r.dwBoxID, 2u);
    t = base + 11 * 6000;
    ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
    EXPECT_EQ(r.dwBoxID, 4u);
    EXPECT_EQ(r.dwCamera[2], 4u);
}

// The box a ring was writing has lost both copies of the headers of both its files. The writer
// starts all the same, in a fresh box of the next number in its place: the damaged files are kept
// aside as they were, the other box keeps its frames and records, none of the lost box's records
// is left, and a warning tells what was done.
TEST_F(StoreWriter, ARingWhoseLastBoxLostEveryHeaderGoesOnInAFreshBox) {
    ASSERT_EQ(MakeRing(1, 8192, 4096 + 300000), 3u);
    const auto run = [&](int from, int to) {
        Store store;
        ASSERT_EQ(store.Open(), 0);
        CVThreadWriteManager2 writer;
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, 4096 + 300000, 1, 0, nullptr), 0);
        for (int i = from; i < to; ++i) // three frames a box, a new minute each
            ASSERT_EQ(writer.PutFrame(Frame(base + i * 6000, i % 3, 90000).get()), 0) << i;
    };
    run(0, 5);
    {
        CVTime t = base + 4 * 6000;
        CSITimeIndex r;
        ASSERT_EQ(OpenIndex()->Search(t, &r, 0, 0), 0);
        ASSERT_EQ(r.dwBoxID, 2u) << "the box's minutes have their records";
    }
    const auto before = WrittenBoxes();
    ASSERT_EQ(before.size(), 2u);
    const std::string box = before.back().second;
    std::map<std::string, std::string> damagedBytes;
    for (const char* extension : {".bix", ".box"}) {
        const auto file = vdb::LocalPath(box + extension);
        std::fstream(file, std::ios::binary | std::ios::in | std::ios::out)
            .write(std::string(vdb::kHeaderRegion, '\0').data(), vdb::kHeaderRegion);
        damagedBytes[extension] = testing_support::TempStation::ReadFile(file);
    }
    ASSERT_EQ(Scan(box).boxNumber, -1) << "no header tells the box any more";

    testing_support::NoticeRecorder notices;
    run(5, 7);

    std::vector<std::pair<int32_t, CVTime>> frames;
    for (const StoredFrame& frame : ReadStore())
        frames.emplace_back(frame.box, frame.Time());
    EXPECT_EQ(
        frames,
        (std::vector<std::pair<int32_t, CVTime>>{
            {1, base}, {1, base + 6000}, {1, base + 2 * 6000}, {3, base + 5 * 6000}, {3, base + 6 * 6000}}));
    const auto after = WrittenBoxes();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.back(), (std::pair<int32_t, std::string>{3, box}));
    for (const auto& [extension, bytes] : damagedBytes)
        EXPECT_EQ(testing_support::TempStation::ReadFile(vdb::LocalPath(box + extension + ".damaged")), bytes)
            << extension;

    // No record names the lost box: a search for one of its minutes lands on the last minute
    // before them, in box 1.
    auto index = OpenIndex();
    CSITimeIndex r;
    for (int minute = 0; minute < 7; ++minute) {
        CVTime t = base + minute * 6000;
        ASSERT_EQ(index->Search(t, &r, 0, 0), 0) << minute;
        EXPECT_EQ(r.dwBoxID, minute < 5 ? 1u : 3u) << minute;
    }
    const auto warnings = notices.Notices();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, plat::NoticeKind::Warning);
    EXPECT_NE(warnings[0].text.find(box + ".bix.damaged"), std::string::npos) << warnings[0].text;
}

// Box changes come faster than the thread closes boxes, and in a ring of one box the box handed
// over is the next one: every box is closed, with its frames committed, and none is lost.
TEST_F(StoreWriter, BoxChangesUnderLoadCloseEveryBox) {
    for (int ring : {1, 2}) {
        SCOPED_TRACE(ring);
        Station own;
        const long data = ring == 1 ? 4096 + 700000 : 4096 + 400000;
        ASSERT_EQ(MakeRing(1, 8192, data), static_cast<size_t>(ring));
        const int perBox = static_cast<int>((data - 4096) / (60000 + 100));
        const int count = 150;
        {
            Store store;
            ASSERT_EQ(store.Open(), 0);
            CVThreadWriteManager2 writer;
            ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, data, 1, 0, nullptr), 0);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(writer.PutFrame(Frame(base + i, i % 4, 60000).get()), 0) << i;
        }
        const int boxes = (count + perBox - 1) / perBox;
        const auto written = WrittenBoxes();
        ASSERT_EQ(written.size(), static_cast<size_t>(ring));
        EXPECT_EQ(written.back().first, boxes);
        for (const auto& [number, path] : written) {
            const vdb::BoxScan scan = Scan(path);
            EXPECT_FALSE(scan.writing) << path;
            EXPECT_EQ(scan.committedCount, scan.records.size()) << path;
            EXPECT_EQ(scan.boxNumber, number);
        }
        const auto frames = ReadStore();
        const int kept = count - (boxes - ring) * perBox;
        ASSERT_EQ(frames.size(), static_cast<size_t>(kept));
        for (int i = 0; i < kept; ++i)
            EXPECT_EQ(frames[i].Time(), base + (count - kept + i)) << i;
    }
}

TEST_F(StoreWriter, RefusesWhatNoBoxCanHold) {
    ASSERT_EQ(MakeRing(1, 8192, 4096 + 300000), 3u);
    Store store;
    ASSERT_EQ(store.Open(), 0);
    CVThreadWriteManager2 writer;
    EXPECT_EQ(writer.PutFrame(Frame(base, 0, 100).get()), WR_ERR_NO_WRITER);
    ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, 4096 + 300000, 1, 0, nullptr), 0);
    EXPECT_EQ(writer.PutFrame(static_cast<CVFrame2*>(nullptr)), WR_ERR_BAD_ARGUMENT);
    CVFrame2 empty;
    EXPECT_EQ(writer.PutFrame(&empty), WR_ERR_BAD_ARGUMENT);
    ASSERT_EQ(writer.PutFrame(Frame(base, 0, 100).get()), 0);
    EXPECT_EQ(writer.PutFrame(Frame(base + 1, 0, 300000).get()), VDB_ERR_BOX_DATA_FULL);
    std::string path;
    writer.GetCurrentBoxPath(&path);
    EXPECT_EQ(path, StoreFolder() + "\\00000001.bix"); // no box was emptied for it
    EXPECT_EQ(writer.PutFrame(Frame(base + 2, 0, 100).get()), 0);
    writer.Destroy();
    EXPECT_EQ(ReadStore().size(), 2u);
    EXPECT_EQ(writer.PutFrame(Frame(base + 3, 0, 100).get()), WR_ERR_NO_WRITER);
}

// With a remove time, each new minute removes the index records older than that many minutes.
TEST_F(StoreWriter, OldRecordsGoAfterTheRemoveTime) {
    for (long minutes : {0L, 90L}) {
        SCOPED_TRACE(minutes);
        Station own;
        ASSERT_EQ(MakeRing(1, 8192, 4096 + 300000), 3u);
        const CVTime ten(2024, 6, 1, 10, 0, 0, 0);
        {
            Store store;
            ASSERT_EQ(store.Open(), 0);
            CVThreadWriteManager2 writer;
            ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, 4096 + 300000, 1, 0, nullptr),
                      0);
            writer.SetRemoveTime(minutes);
            Station::SetNow(base);
            ASSERT_EQ(writer.PutFrame(Frame(ten, 0, 100).get()), 0);
            ASSERT_EQ(writer.PutFrame(Frame(ten + 2999, 0, 100).get()), 0);
            ASSERT_EQ(writer.PutFrame(Frame(ten + 32 * 6000, 0, 100).get()), 0);
            ASSERT_EQ(writer.PutFrame(Frame(base, 0, 100).get()), 0);
            Station::SetNow(base + 6000);
            ASSERT_EQ(writer.PutFrame(Frame(base + 6000, 0, 100).get()), 0);
        }
        auto index = OpenIndex();
        CSITimeIndex r;
        CVTime t = ten;
        EXPECT_EQ(index->Search(t, &r, 0, 0), minutes ? VDB_ERR_NONE : 0);
        // At 12:01 the records up to 10:31 go; 10:32 stays.
        t = ten + 32 * 6000;
        ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
        EXPECT_EQ(r.GetFrameTime(), ten + 32 * 6000);
        t = base + 6000;
        ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
        EXPECT_EQ(r.GetFrameTime(), base + 6000);
        t = base;
        ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
        EXPECT_EQ(r.GetFrameTime(), base);
    }
}

// A write cut short part way through a frame (a full disk, a dying process): after the recorder
// starts again every frame written before stays, the cut one is gone, and recording continues
// in the same box and on through box changes.
TEST_F(StoreWriter, ACutWriteLosesOnlyTheFrameBeingWritten) {
    constexpr long kData = 4096 + 300000;
    ASSERT_EQ(MakeRing(1, 8192, kData), 3u);
    const int cutAt = testing_support::RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{150000, 150000}; // inside the first box's data
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 255;
        Store store;
        CVThreadWriteManager2 writer;
        if (store.Open() != 0 ||
            writer.Create(store.list.get(), store.index.get(), 8192, kData, 1, 0, nullptr) != 0)
            return 254;
        for (int i = 0; i < 200; ++i)
            if (writer.PutFrame(Frame(base + i, i % 2, 9000).get()) != 0)
                ::_exit(i); // the process ends with the frame in hand
        return 253;
    });
    ASSERT_GT(cutAt, 5);
    ASSERT_LT(cutAt, 20);
    {
        Store store;
        ASSERT_EQ(store.Open(), 0);
        CVThreadWriteManager2 writer;
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, kData, 1, 0, nullptr), 0);
        for (int i = cutAt; i < cutAt + 60; ++i)
            ASSERT_EQ(writer.PutFrame(Frame(base + 1000 + i, i % 2, 9000).get()), 0) << i;
    }
    const auto frames = ReadStore();
    ASSERT_EQ(frames.size(), static_cast<size_t>(cutAt + 60));
    for (int i = 0; i < cutAt + 60; ++i) {
        const CVTime expected = i < cutAt ? base + i : base + 1000 + i;
        EXPECT_EQ(frames[i].Time(), expected) << i;
        EXPECT_EQ(frames[i].Camera(), i % 2) << i;
    }
    EXPECT_EQ(frames.front().box, 1);
    EXPECT_EQ(frames.back().box, 3);
    for (const auto& [number, path] : WrittenBoxes())
        EXPECT_FALSE(Scan(path).writing) << path;
}

namespace {

constexpr long kRingData = 4096 + 300000; // three frames of 90000 bytes a box

// Every time record of the store names a listed box that holds a frame of the record's minute,
// and no record is left for the minutes before firstKept, whose box was reused: a search never
// lands in other video. The minutes from firstKept to sureUntil must have their records; those
// after may lack them (a process killed before its thread wrote them).
void ExpectEveryRecordLeadsToItsMinute(const CVTime& base, int minutes, int firstKept, int sureUntil) {
    std::map<int32_t, std::vector<CVTime>> held; // box number: times of its frames
    for (const auto& f : ReadStore())
        held[f.box].push_back(f.Time());
    auto index = OpenIndex();
    for (int m = 0; m < minutes; ++m) {
        SCOPED_TRACE(m);
        CVTime t = base + m * 6000;
        CSITimeIndex r;
        const long rc = index->Search(t, &r, 1, 0);
        if (m < firstKept) {
            // The minute's video is gone with its box: no record may send a search anywhere.
            if (rc == 0) {
                EXPECT_GE(r.GetFrameTime(), base + firstKept * 6000) << "box " << r.dwBoxID;
            }
            continue;
        }
        if (rc != 0 && m >= sureUntil)
            continue;
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(r.GetFrameTime(), t);
        const auto box = held.find(static_cast<int32_t>(r.dwBoxID));
        ASSERT_NE(box, held.end()) << "box " << r.dwBoxID << " is not in the store";
        EXPECT_NE(std::find(box->second.begin(), box->second.end(), t), box->second.end())
            << "box " << r.dwBoxID << " does not hold the minute";
    }
}

} // namespace

// The recorder dies at once after a frame that made it reuse its oldest box, or a frame or two
// later: what the reused box held is out of the time index already, so no record sends a search
// for an old minute into the box's new video.
TEST_F(StoreWriter, AKillRightAfterABoxReuseLeavesNoRecordOfTheOldVideo) {
    for (int killAfter : {9, 10, 11}) {
        SCOPED_TRACE(killAfter);
        std::filesystem::remove_all(plat::DriveFolder('C') / "VDB");
        ASSERT_EQ(MakeRing(1, 8192, kRingData), 3u);
        const int code = testing_support::RunInChild([&] {
            Store store;
            CVThreadWriteManager2 writer;
            if (store.Open() != 0 ||
                writer.Create(store.list.get(), store.index.get(), 8192, kRingData, 1, 0, nullptr) != 0)
                return 254;
            for (int i = 0; i <= killAfter; ++i) // a new minute each; frame 9 reuses box 1 as box 4
                if (writer.PutFrame(Frame(base + i * 6000, i % 3, 90000).get()) != 0)
                    return 200 + i;
            ::raise(SIGKILL); // no thread gets to finish anything
            return 253;
        });
        ASSERT_EQ(code, -1); // killed
        const auto written = WrittenBoxes();
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written.back().first, 4);
        // A minute's record is made when the next minute begins and written by the thread; the
        // reuse wrote those of the minutes before its own frame's last one.
        ExpectEveryRecordLeadsToItsMinute(base, killAfter + 1, 3, 8);
    }
}

// A store left by a reuse that was cut short before this order was kept: the oldest box's headers
// already carry its new number and no frame, the list still gives the old number, and the time
// index still sends the box's old minutes there. When the box is reused again its old records go.
TEST_F(StoreWriter, AReuseCutShortEarlierHasItsOldRecordsRemovedAtTheNextReuse) {
    ASSERT_EQ(MakeRing(1, 8192, kRingData), 3u);
    const auto open = [&](Store& store, CVThreadWriteManager2& writer) {
        ASSERT_EQ(store.Open(), 0);
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, kRingData, 1, 0, nullptr), 0);
    };
    {
        Store store;
        CVThreadWriteManager2 writer;
        open(store, writer);
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(writer.PutFrame(Frame(base + i * 6000, i % 3, 90000).get()), 0) << i;
    }
    // Box 1 taken for box 4 as far as its headers go, nothing further.
    const std::string box1 = StoreFolder() + "\\" + BoxName(1);
    {
        CBoxManagerLocalWriteReader2 old;
        ASSERT_EQ(old.LoadBox(box1.c_str(), vdb::kLoadRead, nullptr), 0);
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        old.GetFileHeader(&index, &frame);
        index.dwHead[vdb::kIxBoxNumber] = 4;
        index.dwHead[vdb::kIxCount] = 0;
        frame.dwWords[vdb::kDwBoxNumber] = 4;
        CBoxManagerWriter2 reused;
        ASSERT_EQ(reused.LoadBox(box1.c_str(), 8192, kRingData, vdb::kLoadNew, &index, &frame, nullptr), 0);
        reused.CloseBox();
    }
    ASSERT_EQ(Scan(box1).boxNumber, 4);
    ASSERT_TRUE(Scan(box1).records.empty());
    {
        auto index = OpenIndex();
        CVTime t = base;
        CSITimeIndex r;
        ASSERT_EQ(index->Search(t, &r, 1, 0), 0);
        ASSERT_EQ(r.dwBoxID, 1u); // the state the cut left
    }
    {
        Store store;
        CVThreadWriteManager2 writer;
        open(store, writer);
        for (int i = 9; i < 12; ++i) // box 3 is full: the list's oldest entry is reused
            ASSERT_EQ(writer.PutFrame(Frame(base + i * 6000, i % 3, 90000).get()), 0) << i;
    }
    EXPECT_EQ(WrittenBoxes().back().first, 4);
    ExpectEveryRecordLeadsToItsMinute(base, 12, 3, 11);
}

// A ring of one box: the minute being recorded when the box is reused begins in the box's old
// use; its record names the box's new number, which holds the rest of the minute.
TEST_F(StoreWriter, TheMinuteAcrossAReuseOfTheOnlyBoxNamesItsNewNumber) {
    ASSERT_EQ(MakeRing(1, 8192, kRingData, -1000), 3u);
    vdb::BoxListData list;
    ASSERT_EQ(vdb::LoadBoxList(vdb::JoinPath(StoreFolder(), "Box.lst"), list), 0);
    list.entries.resize(1); // keep only the oldest box
    ASSERT_EQ(vdb::SaveBoxList(vdb::JoinPath(StoreFolder(), "Box.lst"), list), 0);
    {
        Store store;
        ASSERT_EQ(store.Open(), 0);
        CVThreadWriteManager2 writer;
        ASSERT_EQ(writer.Create(store.list.get(), store.index.get(), 8192, kRingData, 1, 0, nullptr), 0);
        for (int i = 0; i < 5; ++i) // one minute; the fourth frame reuses the box
            ASSERT_EQ(writer.PutFrame(Frame(base + i * 100, 0, 90000).get()), 0) << i;
        ASSERT_EQ(writer.PutFrame(Frame(base + 6000, 0, 90000).get()), 0); // the next minute
    }
    const auto frames = ReadStore();
    ASSERT_FALSE(frames.empty());
    auto index = OpenIndex();
    CVTime t = base;
    CSITimeIndex r;
    ASSERT_EQ(index->Search(t, &r, 1, 0), 0);
    EXPECT_EQ(r.dwBoxID, static_cast<uint32_t>(frames.front().box));
    EXPECT_EQ(frames.front().box, 2);
}

// A growing store whose Box.lst is gone or damaged: the writer lists the boxes it finds from their
// own headers and makes its new boxes after them, so every old recording stays readable. Box files
// whose headers tell nothing are not listed, and no new box is made over them either.
TEST_F(StoreWriter, AGrowingStoreThatLostItsListKeepsItsBoxesAndWritesNewOnes) {
    FakeDrive drive(uint64_t{1} << 40);
    enum class Loss { Deleted, Damaged, DeletedBesideAnUnreadableBox };
    const struct {
        Loss loss;
        std::vector<int32_t> numbers; // after the writer started again
    } cases[] = {
        {Loss::Deleted, {1, 2, 3, 4}},
        {Loss::Damaged, {1, 2, 3, 4}},
        {Loss::DeletedBesideAnUnreadableBox, {1, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loss));
        const std::string folder = Growing().folder;
        std::filesystem::remove_all(vdb::LocalPath(folder));
        {
            Growing g;
            ASSERT_EQ(g.Create(0), 0);
            for (int i = 0; i < 20; ++i)
                ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 10, i % 2, 1000).get()), 0) << i;
            ASSERT_EQ(g.Numbers(), (std::vector<int32_t>{1, 2, 3}));
        }
        const auto list = vdb::LocalPath(vdb::JoinPath(folder, "Box.lst"));
        const auto unreadable = vdb::LocalPath(vdb::JoinPath(folder, BoxName(4) + ".bix"));
        std::string damaged;
        switch (c.loss) {
        case Loss::Deleted:
            ASSERT_TRUE(std::filesystem::remove(list));
            break;
        case Loss::Damaged:
            damaged = testing_support::TempStation::ReadFile(list);
            ASSERT_GT(damaged.size(), 100u);
            damaged[100] = static_cast<char>(damaged[100] ^ 0x5A); // inside the first entry
            std::ofstream(list, std::ios::binary | std::ios::trunc) << damaged;
            break;
        case Loss::DeletedBesideAnUnreadableBox:
            ASSERT_TRUE(std::filesystem::remove(list));
            std::ofstream(unreadable, std::ios::binary) << std::string(5000, 'x');
            break;
        }

        Growing again;
        ASSERT_EQ(again.Create(0), 0);
        EXPECT_EQ(again.Numbers(), c.numbers);
        std::string path;
        ASSERT_EQ(again.writer.GetCurrentBoxPath(&path), 0);
        EXPECT_EQ(path, vdb::JoinPath(folder, BoxName(c.numbers.back()) + ".bix"));
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(again.writer.PutFrame(Frame(base + 1000 + i * 10, 1, 1000).get()), 0) << i;
        again.writer.Destroy();

        const auto frames = ReadStore(folder);
        ASSERT_EQ(frames.size(), 25u);
        for (int i = 0; i < 25; ++i) {
            const CVTime expected = i < 20 ? base + i * 10 : base + 1000 + (i - 20) * 10;
            EXPECT_EQ(frames[i].Time(), expected) << i;
            EXPECT_EQ(frames[i].box, i < 20 ? i / 7 + 1 : c.numbers.back()) << i;
        }
        if (c.loss == Loss::Damaged) {
            EXPECT_EQ(testing_support::TempStation::ReadFile(
                          vdb::LocalPath(vdb::JoinPath(folder, "Box.lst.damaged"))),
                      damaged);
        }
        if (c.loss == Loss::DeletedBesideAnUnreadableBox) {
            EXPECT_EQ(testing_support::TempStation::ReadFile(unreadable), std::string(5000, 'x'));
        }
    }
}

// A minute recorded across several boxes of a growing store whose oldest boxes go for the reserve
// while the minute runs: the minute's record, still being collected, goes with the box it named,
// and the minute is found in a box the store keeps.
TEST_F(StoreWriter, AMinuteWhoseFirstBoxGoesIsRecordedInABoxTheStoreKeeps) {
    Growing g;
    ASSERT_EQ(g.Create(1 << 20), 0);
    FakeDrive drive(FakeDrive::Used(plat::DriveFolder('C')) + (2 << 20) + 40 * 1024);
    for (int i = 0; i < 40; ++i) // one minute over about six boxes
        ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 10, 0, 1000).get()), 0) << i;
    ASSERT_EQ(g.writer.PutFrame(Frame(base + 6000, 0, 1000).get()), 0); // the next minute
    const std::vector<int32_t> numbers = g.Numbers();
    ASSERT_GT(numbers.front(), 1) << "the minute's first box is gone";
    g.writer.Destroy();

    std::map<int32_t, std::vector<CVTime>> held;
    for (const auto& f : ReadStore(g.folder))
        held[f.box].push_back(f.Time());
    auto index = OpenIndex(g.folder);
    for (int minute = 0; minute < 2; ++minute) {
        SCOPED_TRACE(minute);
        CVTime t = base + minute * 6000;
        CSITimeIndex r;
        ASSERT_EQ(index->Search(t, &r, 1, 0), 0);
        const auto box = held.find(static_cast<int32_t>(r.dwBoxID));
        ASSERT_NE(box, held.end()) << "box " << r.dwBoxID << " is not in the store";
        EXPECT_NE(std::find(box->second.begin(), box->second.end(), r.GetFrameTime()), box->second.end());
        EXPECT_LT(r.GetFrameTime(), base + (minute + 1) * 6000);
    }
}

// The newest box of a growing store has lost everything (both files zeroed). The next recorder
// starts a box after it, as every start of a growing store does; no record of the lost box's
// minutes is left to send a search into it, after that recorder and after the next.
TEST_F(StoreWriter, AGrowingStoreWhoseNewestBoxWasZeroedKeepsNoRecordOfItsMinutes) {
    FakeDrive drive(uint64_t{1} << 40);
    const std::string folder = Growing().folder;
    const auto run = [&](int from, int to) {
        Growing g;
        ASSERT_EQ(g.Create(0), 0);
        for (int i = from; i < to; ++i) // a new minute each, seven frames a box
            ASSERT_EQ(g.writer.PutFrame(Frame(base + i * 6000, i % 2, 1000).get()), 0) << i;
        g.writer.Destroy();
    };
    run(0, 17); // boxes 1 and 2 full, box 3 with minutes 14 to 16
    ASSERT_EQ(StaleMinuteRecords(folder), std::vector<std::string>{});
    const auto boxes = WrittenBoxes(folder);
    ASSERT_EQ(boxes.size(), 3u);
    for (const char* extension : {".bix", ".box"}) {
        const auto file = vdb::LocalPath(boxes.back().second + extension);
        const auto size = std::filesystem::file_size(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
    }
    for (const auto& [from, to] : {std::pair{17, 20}, std::pair{20, 22}}) {
        SCOPED_TRACE(from);
        run(from, to);
        EXPECT_EQ(StaleMinuteRecords(folder), std::vector<std::string>{});
        // The minutes recorded since are found in the boxes that hold them.
        auto index = OpenIndex(folder);
        CSITimeIndex r;
        CVTime t = base + (to - 1) * 6000;
        ASSERT_EQ(index->Search(t, &r, 0, 0), 0);
        EXPECT_EQ(r.GetFrameTime(), base + (to - 1) * 6000);
    }
}

// A recorder killed while it wrote a ring leaves the index header of the box it was writing in two
// copies of different ages, the newer one maybe of the box's new use only. Whichever byte of either
// copy is damaged afterwards, the next start records on, and every frame the killed recorder wrote
// is read back; or the box is set aside with a warning.
TEST_F(StoreWriter, ADamagedByteInEitherHeaderCopyOfTheLastBoxStopsNoRecording) {
    namespace fs = std::filesystem;
    const fs::path folder = vdb::LocalPath(StoreFolder());
    const size_t headerSize = vdb::IndexHeader(vdb::kLayoutGen2).Size();
    struct Kill {
        int after; // the last frame written
        int step;  // hundredths between frames
    };
    // Killed after the first frame of a fresh box and after the frame that reused the oldest box,
    // with no header written since (frames of one minute), and in a box committed since.
    for (const Kill kill : {Kill{3, 10}, Kill{9, 10}, Kill{10, 6000}}) {
        SCOPED_TRACE(kill.after);
        fs::remove_all(plat::DriveFolder('C') / "VDB");
        ASSERT_EQ(MakeRing(1, 8192, kRingData), 3u);
        const int code = testing_support::RunInChild([&] {
            Store store;
            CVThreadWriteManager2 writer;
            if (store.Open() != 0 ||
                writer.Create(store.list.get(), store.index.get(), 8192, kRingData, 1, 0, nullptr) != 0)
                return 254;
            for (int i = 0; i <= kill.after; ++i)
                if (writer.PutFrame(Frame(base + i * kill.step, i % 3, 90000).get()) != 0)
                    return 200 + i;
            ::raise(SIGKILL);
            return 253;
        });
        ASSERT_EQ(code, -1);
        const std::string box = WrittenBoxes().back().second;
        std::vector<std::pair<int32_t, CVTime>> before;
        for (const StoredFrame& f : ReadStore())
            before.emplace_back(f.box, f.Time());
        ASSERT_EQ(before.size(), static_cast<size_t>(kill.after < 9 ? kill.after + 1 : kill.after - 2));
        std::map<fs::path, std::string> files;
        for (const auto& item : fs::directory_iterator(folder))
            if (item.is_regular_file())
                files[item.path()] = testing_support::TempStation::ReadFile(item.path());
        const fs::path bix = vdb::LocalPath(box + ".bix");

        const int32_t number = WrittenBoxes().back().first;
        std::vector<CVTime> inBox;
        for (const auto& [n, t] : before)
            if (n == number)
                inBox.push_back(t);
        const auto restore = [&] {
            fs::remove_all(folder);
            fs::create_directories(folder);
            for (const auto& [path, bytes] : files)
                std::ofstream(path, std::ios::binary) << bytes;
        };
        int setAside = 0;
        for (uint32_t copy : {0u, vdb::kIndexHeaderCopyB}) {
            for (size_t at = copy; at < copy + headerSize; ++at) {
                SCOPED_TRACE(at);
                std::string damaged = files.at(bix);
                damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
                std::ofstream(bix, std::ios::binary | std::ios::trunc) << damaged;
                // Every damaged byte: the box is read as the box it is, with its frames.
                const vdb::BoxScan scan = Scan(box);
                ASSERT_EQ(scan.boxNumber, number);
                vdb::VdbFile data;
                ASSERT_TRUE(data.Open(vdb::LocalPath(box + ".box"), vdb::VdbFile::Mode::Read));
                std::vector<CVTime> read;
                for (const auto& record : scan.records) {
                    StoredFrame f{number, {}};
                    ASSERT_EQ(vdb::ReadBoxFrame(vdb::kLayoutGen2, data, record, scan.boxNumber,
                                                scan.dataCapacity, f.bytes),
                              0);
                    read.push_back(f.Time());
                }
                ASSERT_EQ(read, inBox);
                // Every so many, and at both ends of the copy: a recorder starts on it.
                if ((at - copy) % 223 != 0 && at + 1 != copy + headerSize)
                    continue;
                restore();
                std::ofstream(bix, std::ios::binary | std::ios::trunc) << damaged;
                testing_support::NoticeRecorder notices;
                const CVTime next = base + (kill.after + 1) * kill.step;
                {
                    Store store;
                    ASSERT_EQ(store.Open(), 0);
                    CVThreadWriteManager2 writer;
                    ASSERT_EQ(
                        writer.Create(store.list.get(), store.index.get(), 8192, kRingData, 1, 0, nullptr),
                        0);
                    ASSERT_EQ(writer.PutFrame(Frame(next, 0, 90000).get()), 0);
                }
                std::vector<std::pair<int32_t, CVTime>> after;
                for (const StoredFrame& f : ReadStore())
                    after.emplace_back(f.box, f.Time());
                ASSERT_FALSE(after.empty());
                EXPECT_EQ(after.back().second, next);
                after.pop_back();
                if (!fs::exists(vdb::LocalPath(box + ".bix.damaged"))) {
                    ASSERT_EQ(after, before);
                } else {
                    // Set aside: its frames are kept in its files beside the store, and said so.
                    ++setAside;
                    ASSERT_FALSE(notices.Notices().empty());
                    EXPECT_EQ(notices.Notices().back().kind, plat::NoticeKind::Warning);
                }
                restore();
            }
        }
        EXPECT_EQ(setAside, 0) << "a box with one sound header copy is read from it";
    }
}
