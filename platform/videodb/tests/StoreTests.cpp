#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/VDBList.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/RCBackupDriveSearch2.h"
#include "platform/videodb/RCBoxUnitSearch2.h"
#include "platform/videodb/RCCenterLocalSearch2.h"
#include "platform/videodb/RCSiteLocalSearch2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VDBLoader.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vdb_test;

namespace {

constexpr int kBoxes = 3;
constexpr int kPerBox = 100; // frames of 144 bytes (with their prefix) fill a box
constexpr long kIndexSize = 4096 + 80 * 128;
constexpr long kDataSize = 4096 + 144 * kPerBox;
constexpr uint32_t kPayload = 60;
const GUID kSite{0x5EED, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Writes a ring store the way a recorder does: boxes made beforehand with negative numbers, the
// oldest box reused as the next one when the current box is full, one time record a minute.
class Recorder {
public:
    Recorder() {
        CVDBList boxes;
        boxes.Create(kBoxes);
        for (int n = 1; n <= kBoxes; ++n) {
            EXPECT_EQ(CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), &kSite, -n, kIndexSize, kDataSize,
                                                  nullptr, nullptr),
                      0);
            tagBOX_INFORMATION e{};
            std::strncpy(e.szFolder, Station::Folder().c_str(), sizeof(e.szFolder) - 1);
            std::snprintf(e.szBoxName, sizeof(e.szBoxName), "%08d", n);
            e.lBoxOrder = -(kBoxes + 1 - n);
            boxes.Add(&e);
        }
        EXPECT_EQ(CIndexManager2::Create(Station::Folder().c_str(), &kSite, 1, 0x20000, 0x10000, -1), 0);
        EXPECT_EQ(CVDBLoader::SaveFile((Station::Folder() + "\\Box.lst").c_str(), &boxes), 0);
        Open();
    }

    void Open() {
        list = std::make_unique<CConstitutionData2>();
        index = std::make_unique<CTotalIndexManager2>(nullptr);
        ASSERT_EQ(list->Open(&kSite, "", "", Station::Folder().c_str(), index.get(), 1, nullptr, 0, 0), 0);
        for (long kind = 0; kind < 4; ++kind)
            ASSERT_EQ(index->AddIndexFile(
                          (Station::Folder() + "\\" + CIndexManager2::kFileNames[kind]).c_str(), kind),
                      0);
        writer = std::make_unique<CBoxManagerWriter2>();
        long total = 0;
        list->GetTotalWritedBoxCount(&total);
        tagBOX_INFORMATION e;
        if (total > 0 && list->Find(total, &e) == 0)
            ASSERT_EQ(writer->LoadBox(vdb::BoxPathOf(e).c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr,
                                      nullptr),
                      0);
        else
            NextBox();
    }

    // The oldest box becomes the next one; what its index records said goes first.
    void NextBox() {
        writer->CloseBox();
        long total = 0, pos = 0;
        ASSERT_EQ(list->GetTotalWritedBoxCount(&total), 0);
        ASSERT_EQ(list->GetFirstItemPos(&pos), 0);
        tagBOX_INFORMATION e;
        ASSERT_EQ(list->GetPositionItem(pos, &e), 0);
        const long n = total + 1;
        const std::string path = vdb::BoxPathOf(e);
        CSIhBoxFileIndex ih;
        CSIhBoxFileFrame fh;
        CBoxManagerLocalWriteReader2 old;
        ASSERT_EQ(old.LoadBox(path.c_str(), 2, nullptr), 0);
        old.GetFileHeader(&ih, &fh);
        CSIBoxIndex last;
        if (static_cast<int32_t>(ih.dwHead[2]) > 0 && old.GetLastIndex(&last) == 0)
            index->RemoveIndex(2, last.GetFrameTime(), 0);
        old.CloseBox();
        ih.dwHead[2] = static_cast<uint32_t>(n);
        ih.dwHead[3] = 0;
        fh.dwWords[2] = static_cast<uint32_t>(n);
        ASSERT_EQ(writer->LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &ih, &fh, nullptr), 0);
        ASSERT_EQ(list->SetTotalWritedBoxCount(n), 0);
        e.lBoxOrder = static_cast<int32_t>(n);
        ASSERT_EQ(list->SetItem(pos, &e), 0);
    }

    void Put(const FrameSpec& s) {
        auto f = MakeFrame(s);
        if (writer->IsDataFull(f->GetIndex()->dwDataLen) || writer->IsIndexFull())
            NextBox();
        ASSERT_EQ(writer->Write(f.get()), 0);
        CVTime minute = s.time;
        CVTime::ClearSecond(minute);
        if (minute != lastMinute) {
            lastMinute = minute;
            tagIDENTIFY id{};
            writer->GetBoxID(&id);
            CSITimeIndex r;
            r.dwBoxID = static_cast<uint32_t>(id.lBoxID);
            r.FrameID = f->GetIndex()->FrameID;
            ASSERT_EQ(index->AddIndex("C:\\", &r, 0), 0);
        }
    }

    std::unique_ptr<CConstitutionData2> list;
    std::unique_ptr<CTotalIndexManager2> index;
    std::unique_ptr<CBoxManagerWriter2> writer;
    CVTime lastMinute;
};

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_unique<Recorder>();
        // 400 frames of three cameras, 0.37 s apart: four boxes' worth, so the first box is reused.
        for (int i = 0; i < 400; ++i) {
            FrameSpec s{base + i * 37, i % 3, (i / 3) % 4 == 0 ? 1 : 3, kPayload};
            recorder->Put(s);
            if (i >= kPerBox)
                kept.push_back(s);
        }
    }

    // Follows a reader forward with 0x420000 from its position and checks every frame.
    static int FollowForward(CReadController2& reader, const std::vector<FrameSpec>& expected, size_t from) {
        int seen = 0;
        CVTime none;
        for (size_t k = from;; ++k) {
            CVFrame2* f = nullptr;
            const long rc = reader.MoveFrame(0x420000, none, -1, nullptr, &f);
            if (rc != 0) {
                EXPECT_EQ(rc, VDB_ERR_END);
                EXPECT_EQ(k, expected.size());
                return seen;
            }
            std::unique_ptr<CVFrame2> owned(f);
            if (k >= expected.size()) {
                ADD_FAILURE() << "more frames than written";
                return seen;
            }
            EXPECT_EQ(TimeOf(*f), expected[k].time) << k;
            EXPECT_EQ(CameraOf(*f), expected[k].camera) << k;
            ++seen;
        }
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    Station station;
    std::unique_ptr<Recorder> recorder;
    CVTime base{2024, 4, 2, 13, 59, 0, 0};
    std::vector<FrameSpec> kept; // the frames the ring still holds, in time order
};

std::unique_ptr<CVFrame2> Move(CReadController2& r, long flags, CVTime time, long camera, CSIBoxFrameID* id,
                               long* rc) {
    CVFrame2* f = nullptr;
    *rc = r.MoveFrame(flags, time, camera, id, &f);
    return std::unique_ptr<CVFrame2>(f);
}

CSIBoxFrameID IdOf(const FrameSpec& s) {
    CSIBoxFrameID id;
    id.Set(static_cast<uint32_t>(s.time.GetTotalDay()), static_cast<uint32_t>(s.time.GetCSecPDay()),
           static_cast<uint8_t>(s.camera));
    return id;
}

} // namespace

// The recorder's own store, read while its writer still has the last box open.
TEST_F(Store, SiteLocalReaderFollowsTheLiveStore) {
    CRCSiteLocalSearch2 reader;
    ASSERT_EQ(reader.Create(recorder->list.get(), recorder->index.get(), nullptr), 0);
    long rc = 0;
    auto first = Move(reader, 0xE30000, base, -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(TimeOf(*first), kept[0].time);
    EXPECT_EQ(FollowForward(reader, kept, 1), static_cast<int>(kept.size()) - 1);

    // Time search through the index gives the box of each minute's first frame: 14:00 began in
    // the second box made (frame 163), 14:01 in the fourth (frame 325).
    CSITimeIndex record;
    CVTime at = kept[70].time; // frame 170
    ASSERT_EQ(recorder->index->Search(at, &record, 1, 0), 0);
    EXPECT_EQ(record.dwBoxID, 2u);
    at = kept[230].time; // frame 330
    ASSERT_EQ(recorder->index->Search(at, &record, 1, 0), 0);
    EXPECT_EQ(record.dwBoxID, 4u);

    // A frame written afterwards (into the next box: the fourth is full) is found by the next step.
    const FrameSpec more{kept.back().time + 37, 0, 1, kPayload};
    recorder->Put(more);
    CVTime none;
    auto next = Move(reader, 0x420000, none, -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(TimeOf(*next), more.time);
    // The reused box's minute is gone from the index with its frames.
    at = kept[70].time;
    ASSERT_EQ(recorder->index->Search(at, &record, 1, 0), 0);
    EXPECT_EQ(record.dwBoxID, 4u);
}

// After the recorder stops and the store is opened again, every reader kind gives every command
// the frames it asks for.
TEST_F(Store, EveryReaderAnswersEveryCommand) {
    recorder.reset();
    const GUID site = kSite;
    CRCBackupDriveSearch2 drive;
    CRCBoxUnitSearch2 unit;
    CRCCenterLocalSearch2 cache;
    ASSERT_EQ(drive.Create(Station::Folder().c_str(), site, nullptr), 0);
    ASSERT_EQ(unit.Create(Station::Folder().c_str(), site, nullptr), 0);
    ASSERT_EQ(cache.Create(Station::Folder().c_str(), nullptr), 0);
    CReadController2* readers[] = {&drive, &unit, &cache};
    for (CReadController2* r : readers) {
        SCOPED_TRACE(r == &drive ? "backup drive" : (r == &unit ? "box unit" : "search cache"));
        long rc = 0;
        CVTime none;
        EXPECT_FALSE(Move(*r, 0x420000, none, -1, nullptr, &rc)); // no position yet
        EXPECT_EQ(rc, VDB_ERR_NONE);

        // Forward from a time, then frame by frame to the end.
        auto f = Move(*r, 0xE30000, kept[10].time - 1, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[10].time);
        EXPECT_EQ(FollowForward(*r, kept, 11), static_cast<int>(kept.size()) - 11);

        // Backward from a time (its whole minute with 0x800000), then frame by frame.
        f = Move(*r, 0x640000 | 0x10000, kept[50].time + 1, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[50].time);
        f = Move(*r, 0x440000, none, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[49].time);
        CVTime endOfDay(2024, 4, 2, 23, 59, 0, 0);
        f = Move(*r, 0xE50000, endOfDay, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept.back().time);
        f = Move(*r, 0x650000, CVTime(2024, 4, 2, 23, 59, 59, 99), -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept.back().time);

        // Key frames only, and one camera only.
        f = Move(*r, 0xE30010, kept[1].time, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(f->GetIndex()->byFrameType, 1);
        size_t k = 1;
        while (kept[k].type != 1)
            ++k;
        EXPECT_EQ(TimeOf(*f), kept[k].time);
        const FrameSpec& wanted = kept[40];
        ASSERT_EQ(wanted.type, 3);
        f = Move(*r, 0x5A0000, none, wanted.camera, nullptr, &rc);
        EXPECT_EQ(rc, VDB_ERR_BAD_ARGUMENT); // an id is needed
        CSIBoxFrameID id = IdOf(wanted);
        f = Move(*r, 0x5A0000, none, wanted.camera, &id, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), wanted.time);
        // Its key frame, then forward on its camera alone up to it again.
        size_t key = 40;
        while (kept[key].camera != wanted.camera || kept[key].type != 1)
            --key;
        CSIBoxFrameID keyId = IdOf(kept[key]);
        f = Move(*r, 0x5C0010, none, wanted.camera, &keyId, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[key].time);
        for (size_t j = key + 1; j <= 40; ++j) {
            if (kept[j].camera != wanted.camera)
                continue;
            f = Move(*r, 0x4A0000, none, wanted.camera, nullptr, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(TimeOf(*f), kept[j].time);
            EXPECT_EQ(CameraOf(*f), wanted.camera);
        }
        f = Move(*r, 0xDC0000, none, wanted.camera, &id, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), wanted.time);
        f = Move(*r, 0xE20010, kept[40].time, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(f->GetIndex()->byFrameType, 1);
        EXPECT_GE(TimeOf(*f), kept[40].time);
        CSIBoxFrameID lost = IdOf(FrameSpec{base, 0}); // in the box the ring reused
        EXPECT_FALSE(Move(*r, 0x5C0010, none, 0, &lost, &rc));
        EXPECT_EQ(rc, VDB_ERR_NONE);

        // Camera selection and stop requests.
        ASSERT_EQ(r->SetCameraSelect(1 << 2), 0);
        f = Move(*r, 0xE30000, kept[0].time, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(CameraOf(*f), 2);
        f = Move(*r, 0x420000, none, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(CameraOf(*f), 2);
        r->SetCameraSelect(0);
        EXPECT_FALSE(Move(*r, 0x420000, none, -1, nullptr, &rc));
        EXPECT_EQ(rc, VDB_ERR_NO_CAMERA);
        r->SetCameraSelect(0xFFFF);
        r->SearchStop(1);
        EXPECT_FALSE(Move(*r, 0xE30000, kept[0].time, -1, nullptr, &rc));
        EXPECT_EQ(rc, VDB_ERR_READ_CANCEL);
        r->SearchStop(0);
        f = Move(*r, 0xE30000, kept[0].time + 100000, -1, nullptr, &rc);
        EXPECT_EQ(rc, VDB_ERR_NONE); // after the last frame

        CVTime first, last;
        long boxes = 0, frames = 0;
        ASSERT_EQ(r->GetTimeZone(first, last, &boxes, &frames), 0);
        EXPECT_EQ(first, kept.front().time);
        EXPECT_EQ(last, kept.back().time);
        EXPECT_EQ(boxes, 3);
        EXPECT_EQ(frames, 300);
        int mask = 0;
        CVTime day = kept[0].time;
        ASSERT_EQ(r->GetMonthInDay(day, &mask), 0);
        EXPECT_EQ(mask, 1 << 1);
    }
    CConstitutionData2* data = nullptr;
    EXPECT_EQ(drive.GetConstitutionData(&data), 0);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(unit.GetConstitutionData(&data), VDB_ERR_NOT_OPEN);
}

// The cameras a store recorded from a time on: every camera's frames count, whatever the camera
// selection, as far as the bound on the frames looked at; the frame playback stands on stays.
TEST_F(Store, RecordedCamerasFromATimeOn) {
    recorder.reset();
    CRCBoxUnitSearch2 reader;
    long mask = -1;
    CVTime from = kept[0].time;
    EXPECT_EQ(reader.GetRecordedCameras(from, 100, &mask), VDB_ERR_NOT_OPEN);
    EXPECT_EQ(mask, 0);
    ASSERT_EQ(reader.Create(Station::Folder().c_str(), kSite, nullptr), 0);
    ASSERT_EQ(reader.SetCameraSelect(1 << 2), 0);
    long rc = 0;
    auto f = Move(reader, 0xE30000, kept[10].time, -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(CameraOf(*f), 2);

    struct Row {
        CVTime from;
        long frames;
        long rc;
        long mask;
    };
    const Row rows[] = {
        {kept[0].time, 1000, 0, 0x7},                          // all three cameras
        {kept[0].time, 2, 0, 0x6},                             // only the first two frames: cameras 1 and 2
        {kept[0].time - 6000, 1, 0, 0x2},                      // from before the first frame
        {kept.back().time, 1000, 0, 1L << kept.back().camera}, // the last frame alone
        {kept.back().time + 1, 1000, VDB_ERR_NONE, 0},         // nothing after the last frame
        {kept[0].time, 0, VDB_ERR_NONE, 0},                    // no frame looked at
    };
    for (const Row& row : rows) {
        CVTime time = row.from;
        EXPECT_EQ(reader.GetRecordedCameras(time, row.frames, &mask), row.rc) << row.frames;
        EXPECT_EQ(mask, row.mask) << row.frames;
    }

    // Playback goes on from its own frame, with its own cameras.
    f = Move(reader, 0x420000, CVTime(), -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(CameraOf(*f), 2);
    EXPECT_EQ(TimeOf(*f), kept[13].time);

    reader.SearchStop(1);
    EXPECT_EQ(reader.GetRecordedCameras(from, 1000, &mask), VDB_ERR_READ_CANCEL);
    EXPECT_EQ(mask, 0);
}

// Reopened after a stop, the recorder continues its last box; a reader sees old and new frames.
TEST_F(Store, ReopenedRecorderContinues) {
    recorder->writer.reset();
    recorder->Open();
    std::vector<FrameSpec> all = kept;
    for (int i = 0; i < 30; ++i) {
        FrameSpec s{kept.back().time + 37 * (i + 1), i % 3, 1, kPayload};
        recorder->Put(s);
        all.push_back(s);
    }
    recorder.reset();
    CRCBackupDriveSearch2 reader;
    ASSERT_EQ(reader.Create(Station::Folder().c_str(), kSite, nullptr), 0);
    long rc = 0;
    auto f = Move(reader, 0xE30000, base, -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    // The fourth box was full: the next frames reuse the oldest box, and frames 100-199 go.
    std::vector<FrameSpec> expected(all.begin() + kPerBox, all.end());
    EXPECT_EQ(TimeOf(*f), expected[0].time);
    EXPECT_EQ(FollowForward(reader, expected, 1), static_cast<int>(expected.size()) - 1);
}

TEST_F(Store, ReadersRefuseWhatIsNotThere) {
    CRCBoxUnitSearch2 reader;
    CVTime none;
    CVFrame2* f = nullptr;
    EXPECT_EQ(reader.MoveFrame(0xE30000, none, -1, nullptr, &f), VDB_ERR_NOT_OPEN);
    EXPECT_EQ(reader.Create("C:\\vdb\\NOTHERE", kSite, nullptr), VDB_ERR_NOT_FOUND);
    EXPECT_EQ(reader.MoveFrame(0xE30000, none, -1, nullptr, nullptr), VDB_ERR_BAD_ARGUMENT);
    CRCSiteLocalSearch2 local;
    EXPECT_EQ(local.Create(nullptr, nullptr, nullptr), VDB_ERR_BAD_ARGUMENT);
}

// A reader playback keeps open seeks again, goes back to a key frame and steps on without
// opening a file of the store while nothing was added; what the recorder adds next is found.
TEST_F(Store, AKeptReaderSeeksAgainWithoutOpeningTheStore) {
    CRCSiteLocalSearch2 reader;
    ASSERT_EQ(reader.Create(recorder->list.get(), recorder->index.get(), nullptr), 0);
    long rc = 0;
    CVTime none;
    for (const size_t k : {size_t{150}, size_t{20}, size_t{280}}) {
        ASSERT_TRUE(Move(reader, 0xE30000, kept[k].time, -1, nullptr, &rc));
        ASSERT_EQ(rc, 0);
    }

    OpenWatch watch(Station::Local(Station::Folder()));
    ASSERT_TRUE(watch.Ok());
    for (const size_t k : {size_t{160}, size_t{30}, size_t{290}}) {
        SCOPED_TRACE(k);
        auto f = Move(reader, 0xE30000, kept[k].time, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[k].time);
        size_t key = k;
        while (kept[key].camera != kept[k].camera || kept[key].type != 1)
            --key;
        CSIBoxFrameID keyId = IdOf(kept[key]);
        f = Move(reader, 0x5C0000, none, kept[k].camera, &keyId, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[key].time);
        f = Move(reader, 0x420000, none, -1, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(TimeOf(*f), kept[key + 1].time);
    }
    EXPECT_EQ(watch.Take(), std::set<std::string>{});

    const FrameSpec more{kept.back().time + 37, 1, 1, kPayload};
    recorder->Put(more);
    auto f = Move(reader, 0xE30000, more.time, -1, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(TimeOf(*f), more.time);
    EXPECT_EQ(CameraOf(*f), 1);
}

namespace {

// Two cameras in turn, each with a key frame every kRun of its frames, over box ends: a picture's
// run of frames often begins in the box before its own.
constexpr int kRun = 9;
constexpr int kRunFrames = 280;

class StoreRuns : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_unique<Recorder>();
        for (int i = 0; i < kRunFrames; ++i) {
            const int camera = i % 2, k = i / 2;
            const int key = (k - k % kRun) * 2 + camera; // the frame of this run's key frame
            FrameSpec s{TimeAt(i), camera, k % kRun == 0 ? 1 : 3, kPayload, TimeAt(key)};
            recorder->Put(s);
            written.push_back(s);
        }
    }
    CVTime TimeAt(int i) const { return base + i * 37; }

    testing_support::ScopedTimeZone zone{"UTC"};
    Station station;
    std::unique_ptr<Recorder> recorder;
    CVTime base{2024, 4, 2, 13, 59, 0, 0};
    std::vector<FrameSpec> written;
};

} // namespace

// A seek to a dependent picture goes back to the key frame of the picture's own run, the one its
// frame names, and no earlier one: from there the camera's next frames lead to the picture in as
// many steps as it lies after its key frame. For a reader made for the seek and one kept open.
TEST_F(StoreRuns, ASeekDecodesFromTheKeyFrameOfThePicturesOwnRun) {
    CRCSiteLocalSearch2 kept;
    ASSERT_EQ(kept.Create(recorder->list.get(), recorder->index.get(), nullptr), 0);
    CVTime none;
    for (int i = 2 * kRun; i < kRunFrames; i += 3) {
        const FrameSpec& wanted = written[static_cast<size_t>(i)];
        if (wanted.type != 3)
            continue;
        SCOPED_TRACE(i);
        CRCSiteLocalSearch2 fresh;
        ASSERT_EQ(fresh.Create(recorder->list.get(), recorder->index.get(), nullptr), 0);
        for (CReadController2* reader :
             {static_cast<CReadController2*>(&fresh), static_cast<CReadController2*>(&kept)}) {
            ASSERT_EQ(reader->SetCameraSelect(1 << wanted.camera), 0);
            long rc = 0;
            auto f = Move(*reader, 0xE30000, wanted.time, -1, nullptr, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_EQ(TimeOf(*f), wanted.time);
            CSIBoxFrameID key = f->GetIndex()->IFrameID;
            f = Move(*reader, 0x5C0000, none, wanted.camera, &key, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(f->GetIndex()->byFrameType, 1);
            EXPECT_EQ(TimeOf(*f), wanted.key);
            int steps = 0;
            while (TimeOf(*f) != wanted.time) {
                f = Move(*reader, 0x4A0000, none, wanted.camera, nullptr, &rc);
                ASSERT_EQ(rc, 0);
                ASSERT_LE(TimeOf(*f), wanted.time);
                ++steps;
            }
            EXPECT_EQ(steps, (i / 2) % kRun);
        }
    }
}
