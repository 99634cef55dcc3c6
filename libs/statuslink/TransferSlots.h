// The per-station state of the memo and log transfers of a store: one entry for each connection
// slot of the status server.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

class CDizudeController;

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

// A transfer that stops where it stands: its send failed, or it ended.
inline void StopTransfer(TransferSlot& slot) {
    slot.running = false;
    slot.cancel = false;
}

// A transfer that ended at a position (kPositionAtEnd, kPositionFinished).
inline void EndTransfer(TransferSlot& slot, int32_t position) {
    slot.position = position;
    StopTransfer(slot);
}

// After a row was sent: the next row's id, or the end of the table.
inline void AdvanceTransfer(TransferSlot& slot, std::optional<int32_t> next) {
    slot.position = next ? *next : kPositionAtEnd;
}

// Whether the slot is in the table and its transfer stands at the position.
inline bool TransferAt(const TransferSlots& table, unsigned slot, int32_t position) {
    return slot < kTransferSlots && table[slot].position == position;
}

inline bool TransferRunning(const TransferSlots& table, unsigned slot) {
    return slot < kTransferSlots && table[slot].running;
}

// An answer without a body (the end or none answers) to the station in the slot; nothing without a
// server. The server's count or -1, as CDizudeController::Send.
int SendEmptyAnswer(CDizudeController* server, uint8_t command, unsigned slot);

} // namespace osprane
