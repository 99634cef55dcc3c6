// The live frame queue: a locked ring of frames that the sessions of all sites push their live
// frames into and the live decode thread pops from. Each frame carries a tag (the session slot of
// its site). One slot always stays free, so the queue holds at most 249 frames. Every frame is
// handed out as soon as it is held, the newest too: a live picture does not wait for another
// frame to be pushed behind it (which would hold one camera's pictures back a frame time each,
// and put two pictures of a camera on the screen at once when the sites send in step, one of them
// never painted). The queue owns the frames it holds; a
// frame handed out belongs to the caller. The queue also carries the flow control that its backlog
// pauses, so a session that fills it reaches the sites' pause without going through a window.
#pragma once

#include "platform/base/CriticalSection.h"
#include "source/center/session/LiveFlowControl.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class CFrameQueue {
public:
    static constexpr int kSlotCount = 250;
    static constexpr int kCapacity = kSlotCount - 1; // one slot always stays free
    // Flow control of live video: a session pauses every site when its push leaves more than
    // kSessionPauseAbove frames waiting; the decode thread pauses them when more than
    // kDecodePauseAbove remain after a pop, and resumes them when fewer than kDecodeResumeBelow are left.
    static constexpr int kSessionPauseAbove = 99;
    static constexpr int kDecodePauseAbove = 239;
    static constexpr int kDecodeResumeBelow = 20;
    static_assert(kDecodeResumeBelow < kSessionPauseAbove && kSessionPauseAbove < kDecodePauseAbove &&
                      kDecodePauseAbove < kCapacity,
                  "the sites are paused well before the queue is full, and resumed well below it");

    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;

    // Copies the frame into the next slot: the count after the push, or 0 when the queue is
    // disabled, full, or the length is not positive.
    int Push(const void* bytes, int32_t length, int32_t tag);
    // As Push, but the frame's own block goes into the slot instead of a copy; frame is left with
    // the slot's old block (or empty). A refused frame stays with the caller as it was.
    int Push(std::vector<uint8_t>&& frame, int32_t tag);
    // Hands out the oldest frame (the caller owns it) and answers the frames held before the pop,
    // that frame among them; 0, with nothing handed out, when the queue is empty.
    int Pop(std::vector<uint8_t>& frame, int32_t& tag);
    // As Pop, but the oldest frame is dropped.
    int DropOldest();
    // Drops every frame; count and positions back to 0.
    void RemoveAll();
    // The frames held now. Read without the lock: the decode thread asks for every frame it takes,
    // and the sessions' pushes hold the lock all the while.
    int GetCount() const;
    void Enable();
    void Disable();
    bool IsEnabled() const;

    // The flow control a push above kSessionPauseAbove pauses: set by the queue's owner before the
    // sessions push; none leaves the sites running.
    void SetFlowControl(ILiveFlowControl* flow) { m_pFlow.store(flow); }
    ILiveFlowControl* GetFlowControl() const { return m_pFlow.load(); }

private:
    struct Slot {
        int32_t tag = 0;
        std::vector<uint8_t> block; // empty when the slot holds nothing; keeps its room for reuse
    };
    // Moves the read position on to the oldest frame; false when none is held.
    bool AdvanceRead();

    bool m_bEnabled = true;
    mutable plat::CriticalSection m_lock;
    std::atomic<int> m_nCount{0}; // written under the lock
    int m_nWrite = 0;             // slot filled last
    int m_nRead = 0;              // slot emptied last
    std::array<Slot, kSlotCount> m_slots;
    std::atomic<ILiveFlowControl*> m_pFlow{nullptr};
};
