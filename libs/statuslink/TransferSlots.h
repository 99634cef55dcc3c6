// The per-station state of the memo and log transfers of a store: one entry for each connection
// slot of the status server.
#pragma once

#include <array>
#include <cstdint>

namespace osprane {

inline constexpr unsigned kTransferSlots = 16;
// Positions: the id of the next row to send, or one of these.
inline constexpr int32_t kPositionNotStarted = -1;
inline constexpr int32_t kPositionAtEnd = -2;    // the end of the table was reached
inline constexpr int32_t kPositionFinished = -3; // cancelled, or nothing further to send

struct TransferSlot {
    int32_t position = kPositionNotStarted;
    bool running = false;
    bool cancel = false;
};

using TransferSlots = std::array<TransferSlot, kTransferSlots>;

} // namespace osprane
