// The reply step both the index client and the file transfer use.
#include "source/center/session/ReplyBlock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ReplyBlock, KeepsTheBodyOrFailsWithAnEmptyBlock) {
    const uint8_t body[] = {1, 2, 3, 4, 5};
    struct Case {
        const uint8_t* body;
        int32_t length;
        size_t limit;
        bool stored;
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        {body, 5, kNoBlockLimit, true, {1, 2, 3, 4, 5}},
        {body, 3, 3, true, {1, 2, 3}},         // a block of exactly the limit
        {body, 5, 4, false, {}},               // one byte beyond it
        {nullptr, 5, kNoBlockLimit, true, {}}, // no body: an empty reply
        {body, 0, kNoBlockLimit, true, {}},
        {body, -1, 0, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block{9, 9}; // what an earlier reply left
        EXPECT_EQ(StoreReplyBlock(block, c.body, c.length, c.limit), c.stored) << c.length << " " << c.limit;
        EXPECT_EQ(block, c.block) << c.length << " " << c.limit;
    }
}
