// The boxes a read controller walks: stepping on from a frame whose box has gone since (a ring
// store reused it) continues with the boxes around the gone box's number.
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/BoxSet.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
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

namespace {

// A frame of the plain list the seeks below are checked against, with its type.
struct Kept {
    int box;
    size_t frame;
    vdb::TimeKey key;
    int camera;
    bool isKey;
};

// The plain look: forward the first matching frame at or after the time in box order; backward,
// in the last box (in order) that has one, the last matching frame before the box's first frame
// later than the time.
const Kept* PlainSeek(const std::vector<Kept>& all, vdb::TimeKey key, bool forward, uint32_t mask) {
    const Kept* found = nullptr;
    bool cut = false;
    for (size_t k = 0; k < all.size(); ++k) {
        const Kept& p = all[k];
        if (k > 0 && all[k - 1].box != p.box)
            cut = false;
        const bool matches = (mask & (1u << p.camera)) != 0;
        if (forward && matches && p.key >= key)
            return &p;
        if (!forward) {
            cut = cut || p.key > key;
            if (!cut && matches)
                found = &p;
        }
    }
    return found;
}

} // namespace

// Boxes large enough that a seek loads only a part around the time: a gap in the recording, a
// clock set back 40 s inside a box, a recording running over midnight, and frames added after
// the set was opened. Every seek from a fresh set answers as the plain look, a walk from it goes
// on past the part in both directions, and the key frame a picture depends on is found at its own
// place: the nearest key frame of that camera at or before it.
TEST(BoxSetSeekEdges, SeeksOverEveryEdgeAnswerAsThePlainLook) {
    Station station;
    constexpr int kFrames = 3000;
    constexpr long kIndex = 4096 + 80 * (2 * kFrames + 16);
    constexpr long kData = 4096 + (2 * kFrames + 16) * 256;
    const CVTime base{2024, 5, 1, 23, 58, 0, 0};
    std::vector<Kept> plain;
    int t = 0;
    // Four cameras in turn, 5 hundredths apart; each camera's key frame every 40 of its frames.
    const auto writeFrames = [&](CBoxManagerWriter2& writer, int box, int from, int count) {
        for (int i = from; i < from + count; ++i, t += 5) {
            if (box == 1 && i == 1000)
                t += 30000; // five minutes without a picture
            if (box == 2 && i == 1500)
                t -= 4002; // the clock goes back 40 s (to times no frame of that camera had)
            const bool isKey = i % 160 < 4;
            auto f = MakeFrame({base + t, i % 4, isKey ? 1 : 3, 20});
            ASSERT_EQ(writer.Write(f.get()), 0);
            plain.push_back(Kept{box, static_cast<size_t>(i), vdb::KeyOfTime(base + t), i % 4, isKey});
        }
    };
    CBoxManagerWriter2 writers[3];
    for (int n = 1; n <= 3; ++n) {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(
            CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), nullptr, n, kIndex, kData, &index, &frame),
            0);
        ASSERT_EQ(writers[n - 1].LoadBox(Station::Box(n).c_str(), kIndex, kData, 1, &index, &frame, nullptr),
                  0);
        writeFrames(writers[n - 1], n, 0, kFrames);
        if (n < 3)
            ASSERT_EQ(writers[n - 1].CloseBox(), 0);
        else
            ASSERT_EQ(writers[n - 1].SetFileHeader(nullptr, nullptr, 1), 0); // still recording
    }
    // The headers tell how far the times step back at most, which the part placing relies on.
    for (const auto& [n, stepBack] : {std::pair{1, 0u}, std::pair{2, 4002u - 5u}}) {
        const auto bytes = ReadBytes(Station::Local(Station::Box(n) + ".bix"));
        vdb::IndexHeader header;
        int copy = 0;
        vdb::MemorySource source(bytes.data(), bytes.size());
        ASSERT_TRUE(vdb::ReadIndexHeader(vdb::kLayoutGen2, source, header, copy));
        EXPECT_EQ(header.Word(vdb::kIxOrderMark), vdb::kMagicOrder);
        EXPECT_EQ(header.Word(vdb::kIxStepBack), stepBack) << n;
    }
    const auto sources = [] {
        std::vector<vdb::BoxSet::Source> s;
        for (int n = 1; n <= 3; ++n)
            s.push_back(vdb::BoxSet::Source{Station::Box(n), n});
        return s;
    };
    vdb::BoxSet kept; // opened before the store grows
    kept.SetLister(sources);
    kept.Refresh();
    vdb::BoxSet::Position at;
    ASSERT_EQ(kept.SeekTime(plain.back().key, true, vdb::BoxSet::Filter{}, at), VDB_OK);
    writeFrames(writers[2], 3, kFrames, 1500);
    ASSERT_EQ(writers[2].SetFileHeader(nullptr, nullptr, 1), 0);
    kept.Refresh();

    const auto keyOf = [&](size_t k) { return plain[k].key; };
    const vdb::TimeKey midnight = vdb::KeyOfTime(CVTime{2024, 5, 2, 0, 0, 0, 0});
    const std::pair<const char*, vdb::TimeKey> times[] = {
        {"before the first frame", keyOf(0) - 100000},
        {"the first frame", keyOf(0)},
        {"on a key frame", keyOf(2 * 160 + 1)},
        {"between two frames", keyOf(2100) + 2},
        {"midnight", midnight},
        {"in the gap", keyOf(999) + 15000},
        {"the gap's end", keyOf(1000)},
        {"before the clock went back", keyOf(kFrames + 1499)},
        {"after the clock went back", keyOf(kFrames + 1500) + 1},
        {"the times recorded twice", keyOf(kFrames + 1500) + 2000},
        {"deep in a box", keyOf(kFrames + 2700)},
        {"added after opening", keyOf(3 * kFrames + 700)},
        {"the last frame", plain.back().key},
        {"after the last frame", plain.back().key + 100000},
    };
    for (const auto& [what, key] : times) {
        for (const uint32_t mask : {0xFu, 1u << 2}) {
            for (const bool forward : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << what << (forward ? " forward" : " backward") << " mask " << mask);
                const Kept* want = PlainSeek(plain, key, forward, mask);
                vdb::BoxSet fresh;
                fresh.SetLister(sources);
                fresh.Refresh();
                vdb::BoxSet::Filter filter;
                filter.cameraMask = mask;
                for (vdb::BoxSet* set : {&fresh, &kept}) {
                    vdb::BoxSet::Position got;
                    ASSERT_EQ(set->SeekTime(key, forward, filter, got), want ? VDB_OK : VDB_ERR_NONE);
                    if (!want)
                        continue;
                    ASSERT_EQ(got.box, want->box);
                    ASSERT_EQ(got.frame, want->frame);
                    // Walked on in both directions as far as the plain list goes.
                    const size_t place = static_cast<size_t>(want - plain.data());
                    for (const bool onward : {true, false}) {
                        vdb::BoxSet::Position walk = got;
                        size_t k = place;
                        for (int s = 0; s < 600; ++s) {
                            do
                                k += onward ? 1 : -1;
                            while (k < plain.size() && !(mask & (1u << plain[k].camera)));
                            const long rc = set->Step(onward, filter, walk);
                            ASSERT_EQ(rc, k < plain.size() ? VDB_OK : VDB_ERR_END) << "step " << s;
                            if (rc != VDB_OK)
                                break;
                            ASSERT_EQ(walk.box, plain[k].box) << "step " << s;
                            ASSERT_EQ(walk.frame, plain[k].frame) << "step " << s;
                            ASSERT_EQ(set->At(walk)->key, plain[k].key) << "step " << s;
                        }
                    }
                    // The key frame the found picture depends on: by its time and camera, the
                    // nearest of that camera at or before it, not an earlier one.
                    size_t keyAt = place;
                    while (!(plain[keyAt].isKey && plain[keyAt].camera == want->camera))
                        --keyAt;
                    vdb::BoxSet cold;
                    cold.SetLister(sources);
                    cold.Refresh();
                    for (vdb::BoxSet* byId : {set, &cold}) {
                        vdb::BoxSet::Position found;
                        ASSERT_EQ(byId->SeekId(plain[keyAt].key, want->camera, true, found), VDB_OK);
                        EXPECT_EQ(found.box, plain[keyAt].box);
                        EXPECT_EQ(found.frame, plain[keyAt].frame);
                    }
                }
            }
        }
    }
    ASSERT_EQ(writers[2].CloseBox(), 0);
}

// Two cameras recorded for 30 seconds, then the clock was set back 20 seconds and they recorded on,
// in the same box and the next: over 20 seconds a time and camera name two frames. From any frame,
// the id of its key frame leads back to the key frame of its own run, and the frame's own id from
// there forward to the frame itself, however far apart the two runs lie.
TEST(BoxSetClockSetBack, AnIdIsFoundInTheRunOfTheFrameInHand) {
    Station station;
    const CVTime base{2024, 5, 2, 8, 0, 0, 0};
    constexpr int kRun = 300; // frames of each camera in each run, 10 a second
    constexpr int kKeys = 7;  // a key frame every 7 frames of a camera
    constexpr int kBoxFrames = 2 * kRun + 200;
    constexpr long kIndex = 4096 + 80 * kBoxFrames;
    constexpr long kData = 4096 + 128 * kBoxFrames;
    struct Written {
        int box;
        size_t frame;
        vdb::TimeKey key;
        int camera;
        int type;
    };
    std::vector<Written> written;
    std::vector<vdb::BoxSet::Source> sources;
    std::unique_ptr<CBoxManagerWriter2> writer;
    int box = 0;
    size_t inBox = 0;
    for (int run = 0; run < 2; ++run)
        for (int i = 0; i < kRun; ++i)
            for (int camera = 0; camera < 2; ++camera) {
                if (!writer || inBox == kBoxFrames) {
                    if (writer) {
                        ASSERT_EQ(writer->CloseBox(), 0);
                    }
                    ++box;
                    CSIhBoxFileIndex index;
                    CSIhBoxFileFrame frame;
                    ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(box).c_str(), nullptr, box, kIndex,
                                                          kData, &index, &frame),
                              0);
                    writer = std::make_unique<CBoxManagerWriter2>();
                    ASSERT_EQ(
                        writer->LoadBox(Station::Box(box).c_str(), kIndex, kData, 1, &index, &frame, nullptr),
                        0);
                    sources.push_back(vdb::BoxSet::Source{Station::Box(box), box});
                    inBox = 0;
                }
                // The later run starts on the earlier one's hundredth time; its key frames fall
                // elsewhere in the count.
                const CVTime t = base + (run * 100 + i) * 10 + camera;
                const int type = (i + run * 3) % kKeys == 0 ? 1 : 3;
                auto f = MakeFrame({t, camera, type, static_cast<uint32_t>(20 + run)});
                ASSERT_EQ(writer->Write(f.get()), 0);
                written.push_back(Written{box, inBox++, vdb::KeyOfTime(t), camera, type});
            }
    ASSERT_EQ(writer->CloseBox(), 0);
    ASSERT_EQ(box, 2);

    vdb::BoxSet boxes;
    boxes.SetLister([&] { return sources; });
    boxes.Refresh();
    for (size_t w = 0; w < written.size(); ++w) {
        const Written& frame = written[w];
        size_t k = w;
        while (written[k].camera != frame.camera || written[k].type != 1)
            --k; // every camera's first frame is a key frame
        SCOPED_TRACE(testing::Message() << "frame " << w << ", its key frame " << k);
        vdb::BoxSet::Position at{frame.box, frame.frame};
        ASSERT_EQ(boxes.SeekIdNear(written[k].key, frame.camera, false, 100, at), VDB_OK);
        ASSERT_EQ(at.box, written[k].box);
        ASSERT_EQ(at.frame, written[k].frame);
        ASSERT_EQ(boxes.SeekIdNear(frame.key, frame.camera, true, 100, at), VDB_OK);
        ASSERT_EQ(at.box, frame.box);
        ASSERT_EQ(at.frame, frame.frame);
    }
    // An id not within reach of the frame in hand is not looked for further.
    vdb::BoxSet::Position at{written.back().box, written.back().frame};
    EXPECT_EQ(boxes.SeekIdNear(written.front().key, 0, false, 100, at), VDB_ERR_NONE);
    EXPECT_EQ(at.frame, written.back().frame);
}

namespace {

constexpr int kOpenBoxes = 6;

// Boxes 1 to 6 of four key frames each, a second apart in box order, listed with a version the
// test moves as a box list does when its entries change.
class BoxSetOpening : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 1; n <= kOpenBoxes; ++n) {
            Make(n);
            Append(n, 0, kPerBox, true);
            listed.push_back(vdb::BoxSet::Source{Station::Box(n), n});
        }
        boxes.SetLister(
            [this] {
                ++listings;
                return listed;
            },
            [this] { return version; });
    }

    CVTime TimeOf(int n, int i) const { return base + ((n - 1) * kPerBox + i) * 100; }
    vdb::TimeKey KeyOf(int n, int i) const { return vdb::KeyOfTime(TimeOf(n, i)); }

    static void Make(int n) {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), nullptr, n, kIndexSize, kDataSize,
                                              &index, &frame),
                  0);
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(Station::Box(n).c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr),
                  0);
        ASSERT_EQ(writer.CloseBox(), 0);
    }

    // Writes frames from..to-1 of box n after those it holds; close: the writer closes the box.
    void Append(int n, int from, int to, bool close) {
        writer = std::make_unique<CBoxManagerWriter2>();
        ASSERT_EQ(
            writer->LoadBox(Station::Box(n).c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr, nullptr), 0);
        for (int i = from; i < to; ++i) {
            auto f = MakeFrame({TimeOf(n, i), 0, 1, 20});
            ASSERT_EQ(writer->Write(f.get()), 0);
        }
        if (close) {
            ASSERT_EQ(writer->CloseBox(), 0);
            writer.reset();
        } else {
            ASSERT_EQ(writer->Flush(), 0);
        }
    }

    Station station;
    CVTime base{2024, 5, 3, 8, 0, 0, 0};
    std::vector<vdb::BoxSet::Source> listed;
    uint64_t version = 1;
    int listings = 0;
    std::unique_ptr<CBoxManagerWriter2> writer;
    vdb::BoxSet boxes;
    const vdb::BoxSet::Filter any;
};

} // namespace

// Taking the list opens no box; a seek opens the headers of the boxes it passes and the box it
// stops in, and no other.
TEST_F(BoxSetOpening, ASeekOpensOnlyTheBoxesItGetsTo) {
    OpenWatch watch(Station::Local(Station::Folder()));
    ASSERT_TRUE(watch.Ok());
    boxes.Refresh();
    EXPECT_EQ(watch.Take(), std::set<std::string>{});
    vdb::BoxSet::Position at;
    ASSERT_EQ(boxes.SeekTime(KeyOf(3, 1), true, any, at), VDB_OK);
    EXPECT_EQ(at.box, 3);
    EXPECT_EQ(at.frame, 1u);
    EXPECT_EQ(watch.Take(),
              (std::set<std::string>{"00000001.bix", "00000002.bix", "00000003.bix", "00000003.box"}));
    // Backward, a seek reads the last box (a writer may be adding to it) and passes the boxes
    // after the time by their headers.
    ASSERT_EQ(boxes.SeekTime(KeyOf(3, 0), false, any, at), VDB_OK);
    EXPECT_EQ(at.box, 3);
    EXPECT_EQ(at.frame, 0u);
    EXPECT_EQ(watch.Take(),
              (std::set<std::string>{"00000004.bix", "00000005.bix", "00000006.bix", "00000006.box"}));
    // What was read is kept: the next search opens nothing, and one further back only the box
    // it stops in.
    ASSERT_EQ(boxes.SeekId(KeyOf(3, 2), 0, true, at), VDB_OK);
    EXPECT_EQ(at.frame, 2u);
    EXPECT_EQ(watch.Take(), std::set<std::string>{});
    ASSERT_EQ(boxes.SeekTime(KeyOf(2, 3), false, any, at), VDB_OK);
    EXPECT_EQ(at.box, 2);
    EXPECT_EQ(watch.Take(), (std::set<std::string>{"00000002.bix", "00000002.box"}));
}

// While neither the list nor the last box changed, a refresh takes no list and opens no file;
// frames a writer adds to the last box, which leave the list as it was, are seen all the same.
TEST_F(BoxSetOpening, ARefreshOpensNothingUntilSomethingGrew) {
    boxes.Refresh();
    vdb::BoxSet::Position at;
    ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes, kPerBox - 1), true, any, at), VDB_OK);
    ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes - 1, 0), true, any, at), VDB_OK);
    OpenWatch watch(Station::Local(Station::Folder()));
    ASSERT_TRUE(watch.Ok());
    for (int round = 0; round < 3; ++round) {
        boxes.Refresh();
        ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes, 1), true, any, at), VDB_OK);
        EXPECT_EQ(at.box, kOpenBoxes);
        EXPECT_EQ(at.frame, 1u);
    }
    EXPECT_EQ(watch.Take(), std::set<std::string>{});
    EXPECT_EQ(listings, 1);

    Append(kOpenBoxes, kPerBox, kPerBox + 2, false);
    boxes.Refresh();
    EXPECT_EQ(listings, 1);
    at = vdb::BoxSet::Position{kOpenBoxes, kPerBox - 1};
    ASSERT_EQ(boxes.Step(true, any, at), VDB_OK);
    ASSERT_NE(boxes.At(at), nullptr);
    EXPECT_EQ(boxes.At(at)->key, KeyOf(kOpenBoxes, kPerBox));
    ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes, kPerBox + 1), true, any, at), VDB_OK);
    EXPECT_EQ(at.frame, static_cast<size_t>(kPerBox + 1));

    // A new box in the list is taken once its version moved.
    Make(kOpenBoxes + 1);
    Append(kOpenBoxes + 1, 2, 3, true); // after the frames the last box was given
    listed.push_back(vdb::BoxSet::Source{Station::Box(kOpenBoxes + 1), kOpenBoxes + 1});
    ++version;
    boxes.Refresh();
    EXPECT_EQ(listings, 2);
    ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes + 1, 2), true, any, at), VDB_OK);
    EXPECT_EQ(at.box, kOpenBoxes + 1);
}

// A box read while the writer still had it, then written on and closed before the next box came,
// is not passed by the times read from it then: a seek to a frame written since finds it there.
TEST_F(BoxSetOpening, ABoxClosedSinceItWasReadIsSearchedByWhatItHoldsNow) {
    listed.pop_back(); // box 6 is made again empty, and not listed yet
    Make(kOpenBoxes);
    Append(kOpenBoxes - 1, kPerBox, kPerBox + 2, false);
    boxes.Refresh();
    vdb::BoxSet::Position at;
    ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes - 1, kPerBox + 1), true, any, at), VDB_OK);
    EXPECT_EQ(at.box, kOpenBoxes - 1);

    Append(kOpenBoxes - 1, kPerBox + 2, kPerBox + 4, true);
    Append(kOpenBoxes, kPerBox + 4, kPerBox + 5, true);
    listed.push_back(vdb::BoxSet::Source{Station::Box(kOpenBoxes), kOpenBoxes});
    ++version;
    boxes.Refresh();
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        ASSERT_EQ(boxes.SeekTime(KeyOf(kOpenBoxes - 1, kPerBox + 3), forward, any, at), VDB_OK);
        EXPECT_EQ(at.box, kOpenBoxes - 1);
        EXPECT_EQ(at.frame, static_cast<size_t>(kPerBox + 3));
    }
    ASSERT_EQ(boxes.SeekId(KeyOf(kOpenBoxes - 1, kPerBox + 2), 0, true, at), VDB_OK);
    EXPECT_EQ(at.box, kOpenBoxes - 1);
    EXPECT_EQ(at.frame, static_cast<size_t>(kPerBox + 2));
}
