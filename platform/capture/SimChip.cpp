/*
 * Simulates one decoder chip that turns a switching list into stamped test pictures and status
 * records in a shared-memory ring. Attach must supply the memory and event before anything is
 * written, and then SetList and Start make the chip run. The owner asks NextPictureUs when the
 * next picture time ends and calls FinishPicture then, which draws the pictures, publishes the
 * records through WriteRecord and sets the event. Byte 0 of each record is the handshake with the
 * host: it is stored last, and a value of 1 still found there means the record was not taken.
 */
#include "platform/capture/SimChip.h"

#include "platform/capture/PictureGenerator.h"

#include <atomic>
#include <cstring>

namespace plat::capture {

void SimChip::Attach(uint32_t index, BYTE* base, plat::Event* driverEvent) {
    m_index = index;
    m_base = base;
    m_event = driverEvent;
}

void SimChip::PowerOn() {
    m_list.clear();
    m_cursor = 0;
    m_started = false;
    m_epochUs = 0;
    m_pictures = 0;
    m_lastWriteUs = 0;
    m_nextRecord = 0;
    m_stuck = false;
    m_loseInterrupts = 0;
    m_lastInterruptDelivered = false;
    m_recordsWritten = 0;
    m_overruns = 0;
    m_interruptsRaised = 0;
    m_interruptsLost = 0;
}

// The cursor goes back to 0 because the old position could lie beyond the end of a shorter list.
void SimChip::SetList(const BYTE* inputs, uint32_t length) {
    m_list.assign(inputs, inputs + length);
    m_cursor = 0;
}

// The ring position, the counters and a stuck state carry over a start; only the timing and the
// place in the list begin again.
void SimChip::Start(uint64_t nowUs) {
    m_started = true;
    m_epochUs = nowUs;
    m_pictures = 0;
    m_cursor = 0;
    m_lastWriteUs = nowUs;
}

void SimChip::Stop() {
    m_started = false;
}

uint64_t SimChip::NextPictureUs() const {
    if (!Running())
        return kNever;
    // Counting from the epoch keeps the rounding from adding up: pictures end at 33333, 66666 and
    // 100000 µs after the start, not at 99999.
    return m_epochUs + (m_pictures + 1) * 1'000'000 / kPicturesPerSecond;
}

void SimChip::WatchdogReset(uint64_t nowUs) {
    m_stuck = false;
    m_epochUs = nowUs;
    m_pictures = 0;
    m_cursor = 0;
    m_lastWriteUs = nowUs;
}

bool SimChip::FinishPicture(uint64_t nowUs, const Inputs& inputs) {
    // The count moves even when nothing is written, so the next due time still advances.
    // m_lastWriteUs stays old in that case, which lets a watchdog see the silence.
    ++m_pictures;
    if (m_stuck || m_list.empty())
        return false;
    const auto& fullWidth = *inputs.fullWidth;
    const size_t n = m_list.size();
    const BYTE first = m_list[m_cursor];
    if (fullWidth[first] != 0) {
        WriteRecord(kRecordField, first, kNoInput, inputs);
        m_cursor = (m_cursor + 1) % n;
    } else {
        // Up to four half-width inputs share this picture time, two to a record.
        BYTE halves[4];
        size_t count = 0;
        // Stopping at n keeps a short list from being taken twice in one picture time. Three
        // half-width inputs give one record with two halves and one with kNoInput, and the cursor
        // comes back to where it was.
        while (count < 4 && count < n) {
            const BYTE input = m_list[(m_cursor + count) % n];
            if (fullWidth[input] != 0)
                break;
            halves[count++] = input;
        }
        for (size_t i = 0; i < count; i += 2)
            WriteRecord(kRecordTwoHalves, halves[i], i + 1 < count ? halves[i + 1] : kNoInput, inputs);
        m_cursor = (m_cursor + count) % n;
    }
    m_lastWriteUs = nowUs;
    RaiseInterrupt();
    return true;
}

void SimChip::WriteStampedPicture(BYTE* slot, uint32_t width, BYTE input, BYTE type, const Inputs& inputs) {
    SimPictureStamp stamp{};
    stamp.magic = kStampMagic;
    stamp.input = input;
    stamp.chip = static_cast<BYTE>(m_index);
    stamp.type = type;
    stamp.flags = (inputs.signal >> input) & 1u ? 0 : kStampNoSignal;
    // The counter belongs to the board and is raised before use, so an input's first picture after
    // a zero count is stamped 1.
    stamp.frame = ++(*inputs.frames)[input];
    stamp.boardMs = inputs.boardMs;
    WriteTestPicture(slot, width, kPictureLinePitch, stamp);
}

void SimChip::WriteRecord(BYTE type, BYTE input, BYTE input2, const Inputs& inputs) {
    const uint32_t index = m_nextRecord;
    BYTE* recordAddress = ChipRecordAddress(m_base, index);
    std::atomic_ref<BYTE> valid(recordAddress[0]);
    if (valid.load(std::memory_order_acquire) == 1)
        ++m_overruns; // the host had not taken it yet
    BYTE* slot = m_base + static_cast<size_t>(index) * kPictureSlotSize;
    if (type == kRecordTwoHalves) {
        WriteStampedPicture(slot, kHalfWidth, input, type, inputs);
        // Without a second input the right half of the slot keeps its earlier pixels.
        if (input2 != kNoInput)
            WriteStampedPicture(slot + kHalfWidth * kBytesPerPixel, kHalfWidth, input2, type, inputs);
    } else {
        WriteStampedPicture(slot, kPictureWidth, input, type, inputs);
    }
    ChipStatusRecord record{};
    record.input = input;
    record.input2 = input2;
    record.type = type;
    record.part = 0;
    record.value1 = static_cast<int32_t>(m_pictures);
    record.value2 = static_cast<int32_t>(inputs.boardMs);
    // Byte 0 is left out of the copy; the release store below sets it once picture and record are
    // complete, so a host that loads 1 with acquire sees both whole.
    std::memcpy(recordAddress + 1, reinterpret_cast<const BYTE*>(&record) + 1, sizeof(record) - 1);
    valid.store(1, std::memory_order_release);
    m_nextRecord = (index + 1) % kChipRecordCount;
    std::atomic_ref<BYTE>(m_base[kChipCurrentIndex])
        .store(static_cast<BYTE>(m_nextRecord), std::memory_order_release);
    ++m_recordsWritten;
}

// The valid byte comes from the caller's record, so it need not be 1. No picture is drawn, and
// neither the overrun count nor the last write time changes.
void SimChip::WriteRawRecord(const ChipStatusRecord& record) {
    BYTE* recordAddress = ChipRecordAddress(m_base, m_nextRecord);
    std::atomic_ref<BYTE> valid(recordAddress[0]);
    std::memcpy(recordAddress + 1, reinterpret_cast<const BYTE*>(&record) + 1, sizeof(record) - 1);
    valid.store(record.valid, std::memory_order_release);
    m_nextRecord = (m_nextRecord + 1) % kChipRecordCount;
    std::atomic_ref<BYTE>(m_base[kChipCurrentIndex])
        .store(static_cast<BYTE>(m_nextRecord), std::memory_order_release);
    ++m_recordsWritten;
    RaiseInterrupt();
}

void SimChip::RaiseInterrupt() {
    if (m_loseInterrupts > 0) {
        --m_loseInterrupts;
        ++m_interruptsLost;
        m_lastInterruptDelivered = false;
        return;
    }
    ++m_interruptsRaised;
    m_lastInterruptDelivered = true;
    m_event->Set();
}

bool SimChip::HostCaughtUp() const {
    // A host that was not woken cannot be expected to empty the ring, so its waiting records do
    // not count against it.
    if (!m_lastInterruptDelivered)
        return true;
    for (uint32_t i = 0; i < kChipRecordCount; ++i) {
        std::atomic_ref<BYTE> valid(ChipRecordAddress(m_base, i)[0]);
        if (valid.load(std::memory_order_acquire) == 1)
            return false;
    }
    return true;
}

} // namespace plat::capture
