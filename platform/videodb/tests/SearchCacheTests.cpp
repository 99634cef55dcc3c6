// The remote-playback search cache with a box as large as a header may announce: only the blocks
// the site sent hold records, the rest are asked for, and what was sent is there again when the
// folder is opened anew.
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/RCCenterDizudeSearch2.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

TEST(SearchCacheTest, ALargestBoxAnswersFromTheBlocksSentAndAsksForTheOthers) {
    testing_support::TempStation station;
    const std::filesystem::path folder = station.Root() / "cache";
    std::filesystem::create_directories(folder);
    constexpr uint32_t kCount = CRCCenterDizudeSearch2::kMaxRecords;
    constexpr long kLastBlock =
        long((kCount - 1) / CRCCenterDizudeSearch2::kBlockRecords) * CRCCenterDizudeSearch2::kBlockRecords;
    const tagIDENTIFY box{7};

    CRCCenterDizudeSearch2 cache;
    ASSERT_EQ(cache.Create(folder.c_str(), nullptr), VDB_OK);
    // Two such boxes: one is played, the other only announced.
    for (int32_t number = 7; number <= 8; ++number) {
        CSIhBoxFileIndex header;
        header.dwHead[2] = static_cast<uint32_t>(number);
        header.dwHead[3] = kCount;
        ASSERT_EQ(cache.AddBox(&header), VDB_OK) << number;
    }
    std::vector<CSIBoxIndex> records(CRCCenterDizudeSearch2::kBlockRecords);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].FrameID.Set(150000, static_cast<uint32_t>(i * 10), 3);
    ASSERT_EQ(cache.AddIndex(&box, kLastBlock, records.data(), long(records.size())), VDB_OK);

    const auto move = [&](long flags, long* subId) {
        CSIBoxFrameID id;
        tagIDENTIFY in = box, out{0};
        CVFrame2* frame = nullptr;
        const long rc = cache.MoveFrame(flags, 0, &id, 0, &in, 0, &out, subId, &frame);
        std::unique_ptr<CVFrame2> owned(frame);
        const uint32_t lead = owned && owned->GetIndex() ? owned->GetIndex()->dwLead : 0;
        return std::pair{rc, lead};
    };
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "as sent" : "opened again");
        long subId = -1;
        // The last record is the last of the block sent; the first block was never sent.
        EXPECT_EQ(move(RC_ENTER_LAST, &subId), (std::pair<long, uint32_t>{VDB_OK, kCount - 1}));
        EXPECT_EQ(move(RC_ENTER_FIRST, &subId).first, RC_ERR_NO_INDEX);
        EXPECT_EQ(subId, 0);
        unsigned long count = 0;
        const tagIDENTIFY other{8};
        EXPECT_EQ(cache.GetItemCount(&other, &count), VDB_OK);
        EXPECT_EQ(count, kCount);
        ASSERT_EQ(cache.Destroy(), VDB_OK);
        ASSERT_EQ(cache.Create(folder.c_str(), nullptr), VDB_OK);
    }
}

} // namespace
