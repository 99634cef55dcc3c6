// The step both kinds of session request share when their answer arrives: the session thread
// copies the answer's body into the block the waiting request takes it from. A copy that cannot
// be allocated is a failed answer for the request, never an exception on the session thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

inline constexpr size_t kNoBlockLimit = std::numeric_limits<size_t>::max();

// Replaces block with length bytes of body (empty for no body or a length of 0 or less). false,
// with block empty, when the copy cannot be allocated or would be larger than limit bytes.
bool StoreReplyBlock(std::vector<uint8_t>& block, const uint8_t* body, int32_t length,
                     size_t limit = kNoBlockLimit) noexcept;
