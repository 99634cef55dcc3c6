/*
 * Every path that does not copy empties the block, so an earlier answer's bytes never survive.
 */
#include "source/center/session/ReplyBlock.h"

#include <new>

bool StoreReplyBlock(std::vector<uint8_t>& block, const uint8_t* body, int32_t length,
                     size_t limit) noexcept {
    if (!body || length <= 0) {
        block.clear();
        return true;
    }
    // Length is positive here, so the cast is sound.
    if (static_cast<size_t>(length) > limit) {
        block.clear();
        return false;
    }
    try {
        block.assign(body, body + length);
    } catch (const std::bad_alloc&) {
        block.clear();
        return false;
    }
    return true;
}
