// One decoder chip of the simulated board. While video runs it takes 30 pictures a second,
// walking its switching list: a full-width input takes a whole picture time and gives one field
// record; up to four half-width inputs in a row share one picture time and give records of two
// half pictures side by side. Each record goes into the chip's ring of 8 in shared memory, and
// the chip's driver event is set after each picture time that wrote something.
#pragma once

#include "platform/base/Event.h"
#include "platform/capture/BoardRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plat::capture {

class SimChip {
public:
    static constexpr uint32_t kPicturesPerSecond = 30;
    static constexpr uint32_t kListMax = 128;
    static constexpr uint64_t kNever = UINT64_MAX;

    // What the board shares with its chips while they write.
    struct Inputs {
        const std::array<BYTE, kInputCount>* fullWidth; // per input, non-zero: full width
        uint16_t signal;                                // bit n: input n has a signal
        std::array<uint32_t, kInputCount>* frames;      // pictures taken per input
        uint32_t boardMs;
    };

    void Attach(uint32_t index, BYTE* base, plat::Event* driverEvent);
    // Power-on state: empty list, stopped, no faults, nothing written (the memory is cleared by
    // the board).
    void PowerOn();

    void SetList(const BYTE* inputs, uint32_t length);
    const std::vector<BYTE>& List() const { return m_list; }
    void Start(uint64_t nowUs);
    void Stop();
    bool Running() const { return m_started && !m_list.empty(); }
    // When the picture in progress is done (kNever while not running).
    uint64_t NextPictureUs() const;
    // Finishes the picture time that is due: writes its records unless the chip is stuck.
    // True when something was written.
    bool FinishPicture(uint64_t nowUs, const Inputs& inputs);
    // Writes one record as given (a garbled one, say) and raises the interrupt.
    void WriteRawRecord(const ChipStatusRecord& record);

    // Watchdog: when the chip last wrote, and its reset (clears a stuck chip, starts over).
    uint64_t LastWriteUs() const { return m_lastWriteUs; }
    void WatchdogReset(uint64_t nowUs);

    // Faults.
    void SetStuck(bool stuck) { m_stuck = stuck; }
    bool Stuck() const { return m_stuck; }
    void LoseInterrupts(uint32_t count) { m_loseInterrupts += count; }

    // True when the host has taken every record, or when the last interrupt was lost (the
    // records then wait for the next one).
    bool HostCaughtUp() const;

    uint32_t RecordsWritten() const { return m_recordsWritten; }
    uint32_t Overruns() const { return m_overruns; }
    uint32_t InterruptsRaised() const { return m_interruptsRaised; }
    uint32_t InterruptsLost() const { return m_interruptsLost; }

private:
    void WriteRecord(BYTE type, BYTE input, BYTE input2, const Inputs& inputs);
    void WriteStampedPicture(BYTE* slot, uint32_t width, BYTE input, BYTE type, const Inputs& inputs);
    void RaiseInterrupt();

    uint32_t m_index = 0;
    BYTE* m_base = nullptr;
    plat::Event* m_event = nullptr;
    std::vector<BYTE> m_list;
    size_t m_cursor = 0;
    bool m_started = false;
    uint64_t m_epochUs = 0;
    uint64_t m_pictures = 0; // picture times finished since the start
    uint64_t m_lastWriteUs = 0;
    uint32_t m_nextRecord = 0;
    bool m_stuck = false;
    uint32_t m_loseInterrupts = 0;
    bool m_lastInterruptDelivered = false;
    uint32_t m_recordsWritten = 0;
    uint32_t m_overruns = 0;
    uint32_t m_interruptsRaised = 0;
    uint32_t m_interruptsLost = 0;
};

} // namespace plat::capture
