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
