// The boxes a read controller walks: stepping on from a frame whose box has gone since (a ring
// store reused it) continues with the boxes around the gone box's number.
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/BoxSet.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vdb_test;

namespace {

constexpr long kIndexSize = 4096 + 80 * 16;
constexpr long kDataSize = 4096 + 16 * 200;
constexpr int kPerBox = 4;

class BoxSetWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // Boxes 1, 2, 3 of four frames each, a second apart in box order.
        for (int n = 1; n <= 3; ++n) {
            CSIhBoxFileIndex index;
            CSIhBoxFileFrame frame;
            ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), nullptr, n, kIndexSize, kDataSize,
                                                  &index, &frame),
                      0);
            CBoxManagerWriter2 writer;
            ASSERT_EQ(
                writer.LoadBox(Station::Box(n).c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr),
                0);
            for (int i = 0; i < kPerBox; ++i) {
                auto f = MakeFrame({base + ((n - 1) * kPerBox + i) * 100, 0, 1, 20});
                ASSERT_EQ(writer.Write(f.get()), 0);
            }
            ASSERT_EQ(writer.CloseBox(), 0);
            all.push_back(vdb::BoxSet::Source{Station::Box(n), n});
        }
        boxes.SetLister([this] { return listed; });
        listed = all;
        boxes.Refresh();
    }

    // The set without the boxes named, as after a ring reused them.
    void Drop(std::vector<int> numbers) {
        listed.clear();
        for (const auto& s : all)
            if (std::find(numbers.begin(), numbers.end(), s.number) == numbers.end())
                listed.push_back(s);
        boxes.Refresh();
    }

    Station station;
    CVTime base{2024, 5, 1, 8, 0, 0, 0};
    std::vector<vdb::BoxSet::Source> all;
    std::vector<vdb::BoxSet::Source> listed;
    vdb::BoxSet boxes;
};

} // namespace

TEST_F(BoxSetWalk, StepsFromAGoneBoxGoOnWithTheBoxesAroundIt) {
    struct Case {
        std::vector<int> gone; // boxes gone since the position was taken
        int box;               // the position: a frame of this box
        size_t frame;
        bool forward;
        long rc;
        int nextBox; // where the step lands
        size_t nextFrame;
    };
    const Case cases[] = {
        {{}, 2, 1, true, VDB_OK, 2, 2},             // the box is still there
        {{2}, 2, 1, true, VDB_OK, 3, 0},            // forward: the first frame of the next box
        {{2}, 2, 1, false, VDB_OK, 1, kPerBox - 1}, // backward: the last frame of the box before
        {{1, 2}, 1, 3, true, VDB_OK, 3, 0},         // past every gone box
        {{3}, 3, 0, true, VDB_ERR_END, 0, 0},       // nothing after the last box
        {{3}, 3, 0, false, VDB_OK, 2, kPerBox - 1}, //
        {{1}, 1, 2, false, VDB_ERR_END, 0, 0},      // nothing before the first box
        {{1}, 1, 2, true, VDB_OK, 2, 0},            //
        {{1, 2, 3}, 2, 0, true, VDB_ERR_END, 0, 0}, // no boxes left at all
    };
    const vdb::BoxSet::Filter any;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " frame " << c.frame << " forward " << c.forward
                                        << " gone " << c.gone.size());
        Drop({});
        vdb::BoxSet::Position at{c.box, c.frame};
        ASSERT_NE(boxes.At(at), nullptr); // the position was a frame when taken
        Drop(c.gone);
        ASSERT_EQ(boxes.Step(c.forward, any, at), c.rc);
        if (c.rc != VDB_OK)
            continue;
        EXPECT_EQ(at.box, c.nextBox);
        EXPECT_EQ(at.frame, c.nextFrame);
        const auto* f = boxes.At(at);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->key,
                  vdb::KeyOfTime(base + ((c.nextBox - 1) * kPerBox + static_cast<int>(c.nextFrame)) * 100));
    }
}

namespace {

constexpr int kBigBox = 3000; // frames of the first box: far more than a seek loads of it
constexpr int kSmallBox = 1000;
constexpr long kBigIndex = 4096 + 80 * (kBigBox + 16);
constexpr long kBigData = 4096 + (kBigBox + 16) * 256;

// A seek loads a box only up to the time asked for: whatever a walk from there does, it must see
// the frames a set that loaded the whole box sees, in the same places.
class BoxSetPartLoad : public ::testing::Test {
protected:
    void SetUp() override {
        Write(1, 0, kBigBox);
        Write(2, kBigBox, kSmallBox);
        whole.SetLister([this] { return Sources(); });
        whole.Refresh();
        vdb::TimeKey first = 0, last = 0;
        long count = 0, frames = 0;
        ASSERT_TRUE(whole.Range(first, last, count, frames)); // reads both boxes to their ends
        ASSERT_EQ(frames, kBigBox + kSmallBox);
    }

    // Four cameras in turn, 5 hundredths apart; every 97th frame is stamped 3 s early, as a
    // camera whose pictures arrive late is.
    static CVTime TimeOfFrame(int i) {
        return CVTime{2024, 5, 1, 8, 0, 0, 0} + i * 5 - (i % 97 == 50 ? 300 : 0);
    }

    void Write(int n, int from, int count) {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), nullptr, n, kBigIndex, kBigData,
                                              &index, &frame),
                  0);
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(Station::Box(n).c_str(), kBigIndex, kBigData, 1, &index, &frame, nullptr),
                  0);
        for (int i = from; i < from + count; ++i) {
            auto f = MakeFrame({TimeOfFrame(i), i % 4, i % 25 == 0 ? 1 : 3, 20});
            ASSERT_EQ(writer.Write(f.get()), 0);
        }
        ASSERT_EQ(writer.CloseBox(), 0);
    }

    static std::vector<vdb::BoxSet::Source> Sources() {
        return {vdb::BoxSet::Source{Station::Box(1), 1}, vdb::BoxSet::Source{Station::Box(2), 2}};
    }

    // A set made for one seek, as a reader made for a click on the time line has.
    std::unique_ptr<vdb::BoxSet> Fresh() const {
        auto set = std::make_unique<vdb::BoxSet>();
        set->SetLister([] { return Sources(); });
        set->Refresh();
        return set;
    }

    // Steps both sets on together, comparing each frame they stop at.
    static void WalkAlike(vdb::BoxSet& a, vdb::BoxSet& b, vdb::BoxSet::Position pa, vdb::BoxSet::Position pb,
                          bool forward, const vdb::BoxSet::Filter& filter, int steps) {
        for (int s = 0; s < steps; ++s) {
            const long ra = a.Step(forward, filter, pa);
            ASSERT_EQ(ra, b.Step(forward, filter, pb)) << "step " << s;
            if (ra != VDB_OK)
                return;
            ASSERT_EQ(pa.box, pb.box) << "step " << s;
            ASSERT_EQ(pa.frame, pb.frame) << "step " << s;
            ASSERT_NE(a.At(pa), nullptr);
            ASSERT_EQ(a.At(pa)->key, b.At(pb)->key);
        }
    }

    Station station;
    vdb::BoxSet whole;
};

} // namespace

TEST_F(BoxSetPartLoad, SeeksAndWalksFromAFreshSetFindWhatTheWholeBoxHolds) {
    struct Case {
        int frame; // the time of this frame is sought
        int shift; // hundredths added to it
        bool forward;
        uint32_t mask; // cameras
        int steps;     // then walked this far in the same direction
    };
    const Case cases[] = {
        {0, 0, true, 0xF, 40},              // the first frame
        {100, 2, true, 0xF, 1200},          // early in the box, walked well past what the seek loaded
        {1500, 0, true, 0x4, 800},          // the middle, one camera
        {1550, 0, true, 0xF, 100},          // a frame stamped late sits among earlier times
        {2990, 0, true, 0xF, 60},           // across into the next box
        {1700, 0, false, 0xF, 900},         // backward, loaded as far as the time, walked back
        {2400, -3, false, 0x8, 300},        //
        {kBigBox + 500, 0, true, 0xF, 700}, // in the second box
        {kBigBox + 5, 0, false, 0xF, 50},   // backward from the second box into the first
        {kBigBox + kSmallBox + 40, 0, true, 0xF, 1}, // after the last frame: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " forward " << c.forward);
        vdb::BoxSet::Filter filter;
        filter.cameraMask = c.mask;
        const vdb::TimeKey key = vdb::KeyOfTime(TimeOfFrame(c.frame) + c.shift);
        auto cold = Fresh();
        vdb::BoxSet::Position a, b;
        const long rc = cold->SeekTime(key, c.forward, filter, a);
        ASSERT_EQ(rc, whole.SeekTime(key, c.forward, filter, b));
        if (rc != VDB_OK)
            continue;
        ASSERT_EQ(a.box, b.box);
        ASSERT_EQ(a.frame, b.frame);
        WalkAlike(*cold, whole, a, b, c.forward, filter, c.steps);
    }
}

TEST_F(BoxSetPartLoad, AKeyFrameIsFoundByItsIdFromAFreshSet) {
    for (int frame : {0, 25, 1475, 1550, 2975, kBigBox + 25, kBigBox + kSmallBox - 25}) {
        SCOPED_TRACE(frame);
        const vdb::TimeKey key = vdb::KeyOfTime(TimeOfFrame(frame));
        for (bool forward : {true, false}) {
            auto cold = Fresh();
            vdb::BoxSet::Position a, b;
            ASSERT_EQ(cold->SeekId(key, frame % 4, forward, a), VDB_OK);
            ASSERT_EQ(whole.SeekId(key, frame % 4, forward, b), VDB_OK);
            EXPECT_EQ(a.box, b.box);
            EXPECT_EQ(a.frame, b.frame);
            // The frame of that id, and the last frame of the box (where a backward walk from the
            // next box enters it) as the whole box has it.
            EXPECT_EQ(cold->At(a)->key, key);
            EXPECT_EQ(cold->At(a)->camera, frame % 4);
        }
    }
    auto cold = Fresh();
    vdb::BoxSet::Position a;
    ASSERT_EQ(cold->SeekId(vdb::KeyOfTime(TimeOfFrame(3)), 0, true, a), VDB_ERR_NONE); // frame 3 is camera 3
}

// A record damaged in the middle of the big box ends its chain of records there; the frames
// after it are found again from the data file. A box loaded in part for a seek, before or after
// the damage, holds the same frames in the same places as one loaded whole.
TEST_F(BoxSetPartLoad, PastADamagedRecordAPartHoldsWhatTheWholeHolds) {
    const auto index = Station::Local(Station::Box(1) + ".bix");
    auto bytes = ReadBytes(index);
    const size_t record = 4096 + 80 * 2000;
    bytes[record + 20] ^= 0x5A;
    WriteBytes(index, bytes);

    auto reference = Fresh();
    vdb::TimeKey first = 0, last = 0;
    long count = 0, frames = 0;
    ASSERT_TRUE(reference->Range(first, last, count, frames));
    EXPECT_EQ(frames, kBigBox + kSmallBox);

    const vdb::BoxSet::Filter any;
    for (int frame : {10, 1490, 1999, 2500}) {
        SCOPED_TRACE(frame);
        auto cold = Fresh();
        vdb::BoxSet::Position a, b;
        const vdb::TimeKey key = vdb::KeyOfTime(TimeOfFrame(frame));
        ASSERT_EQ(cold->SeekTime(key, true, any, a), VDB_OK);
        ASSERT_EQ(reference->SeekTime(key, true, any, b), VDB_OK);
        EXPECT_EQ(a.box, b.box);
        EXPECT_EQ(a.frame, b.frame);
        WalkAlike(*cold, *reference, a, b, true, any, 700);
    }
}

// A box still being written, loaded in part by a seek: frames its writer adds later are found by
// walking on once the set has looked again.
TEST_F(BoxSetPartLoad, AWalkFromAPartOfAGrowingBoxReachesItsNewestFrames) {
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    ASSERT_EQ(
        CBoxManagerBase2::CreateBox(Station::Box(3).c_str(), nullptr, 3, kBigIndex, kBigData, &index, &frame),
        0);
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(Station::Box(3).c_str(), kBigIndex, kBigData, 1, &index, &frame, nullptr), 0);
    const int start = kBigBox + kSmallBox;
    int written = 0;
    const auto write = [&](int count) {
        for (int i = 0; i < count; ++i, ++written) {
            auto f = MakeFrame({TimeOfFrame(start + written), 0, 1, 20});
            ASSERT_EQ(writer.Write(f.get()), 0);
        }
        ASSERT_EQ(writer.SetFileHeader(nullptr, nullptr, 1), 0);
    };
    write(1500);
    vdb::BoxSet set;
    set.SetLister([] {
        auto s = Sources();
        s.push_back(vdb::BoxSet::Source{Station::Box(3), 3});
        return s;
    });
    set.Refresh();
    const vdb::BoxSet::Filter any;
    vdb::BoxSet::Position at;
    ASSERT_EQ(set.SeekTime(vdb::KeyOfTime(TimeOfFrame(start + 10)), true, any, at), VDB_OK);
    ASSERT_EQ(at.box, 3);
    ASSERT_EQ(at.frame, 10u);
    write(700);
    set.Refresh();
    int steps = 0;
    while (set.Step(true, any, at) == VDB_OK)
        ASSERT_LE(++steps, written);
    EXPECT_EQ(at.box, 3);
    EXPECT_EQ(static_cast<int>(at.frame), written - 1);
    EXPECT_EQ(set.At(at)->key, vdb::KeyOfTime(TimeOfFrame(start + written - 1)));
    ASSERT_EQ(writer.CloseBox(), 0);
}

namespace {

// One frame of the plain list every seek is checked against: its box, place, time and camera.
struct Plain {
    int box;
    size_t frame;
    vdb::TimeKey key;
    int camera;
};

} // namespace

// A store of many boxes (empty ones among them, and a stretch recorded with the clock set back)
// answers seeks by time and by frame id as a plain look along every frame in box order does,
// while boxes come into memory and leave it again.
TEST(BoxSetMany, SeeksAnswerAsAPlainLookAlongEveryFrame) {
    Station station;
    const CVTime base{2024, 5, 1, 23, 0, 0, 0}; // the store runs over midnight
    constexpr int kBoxes = 100;
    std::vector<vdb::BoxSet::Source> sources;
    std::vector<Plain> plain;
    for (int n = 1, t = 0; n <= kBoxes; ++n) {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), nullptr, n, kIndexSize, kDataSize,
                                              &index, &frame),
                  0);
        sources.push_back(vdb::BoxSet::Source{Station::Box(n), n});
        if (n % 23 == 0)
            continue; // made, never written
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(Station::Box(n).c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr),
                  0);
        if (n == 60)
            t -= 4000; // the clock goes back 40 s
        for (int i = 0; i < 3; ++i, t += 700) {
            const int camera = (n + i) % 3;
            auto f = MakeFrame({base + t, camera, 1, 20});
            ASSERT_EQ(writer.Write(f.get()), 0);
            plain.push_back(Plain{n, static_cast<size_t>(i), vdb::KeyOfTime(base + t), camera});
        }
        ASSERT_EQ(writer.CloseBox(), 0);
        t += 3000; // a gap between boxes
    }
    vdb::BoxSet boxes;
    boxes.SetLister([&sources] { return sources; });
    boxes.Refresh();

    std::vector<vdb::TimeKey> keys;
    for (const Plain& p : plain)
        keys.insert(keys.end(), {p.key - 1, p.key, p.key + 2000});
    keys.insert(keys.end(), {plain.front().key - 100000, plain.back().key + 100000});
    const uint32_t masks[] = {0xFFFF, 1u << 2};
    for (const uint32_t mask : masks) {
        vdb::BoxSet::Filter filter;
        filter.cameraMask = mask;
        for (const vdb::TimeKey key : keys) {
            for (const bool forward : {true, false}) {
                const Plain* want = nullptr;
                for (const Plain& p : plain) {
                    if (!filter.Matches({p.key, 0, 0, 0, static_cast<uint8_t>(p.camera), 1}))
                        continue;
                    if (forward ? p.key >= key : p.key <= key) {
                        want = &p;
                        if (forward)
                            break; // the first in box order; backward the last one
                    }
                }
                // Backward, the clock set back makes a frame of a later box earlier: the
                // seek takes the last box (in order) that has a frame at or before the time.
                vdb::BoxSet::Position at;
                const long rc = boxes.SeekTime(key, forward, filter, at);
                ASSERT_EQ(rc, want ? VDB_OK : VDB_ERR_NONE) << key << (forward ? " forward" : " backward");
                if (want) {
                    EXPECT_EQ(at.box, want->box) << key << (forward ? " forward" : " backward");
                    EXPECT_EQ(at.frame, want->frame) << key << (forward ? " forward" : " backward");
                }
            }
        }
    }
    // By frame id: forward the first frame of that time and camera, else the last one.
    for (size_t i = 0; i < plain.size(); i += 5) {
        for (const int camera : {plain[i].camera, (plain[i].camera + 1) % 3}) {
            for (const bool forward : {true, false}) {
                const Plain* want = nullptr;
                for (const Plain& p : plain)
                    if (p.key == plain[i].key && p.camera == camera && (!want || !forward))
                        want = &p;
                vdb::BoxSet::Position at;
                ASSERT_EQ(boxes.SeekId(plain[i].key, camera, forward, at), want ? VDB_OK : VDB_ERR_NONE);
                if (want) {
                    EXPECT_EQ(at.box, want->box);
                    EXPECT_EQ(at.frame, want->frame);
                }
            }
        }
    }
}
