// The BX4032 board's shared memory as the board I/O library maps it: one picture area per chip
// and one audio ring per camera, each ending in the status records the board writes and the
// capture threads consume. The valid byte of a record hands it from the board to the host: the
// board sets it after the picture or block is in place, the host clears it when done.
#pragma once

#include "platform/capture/CaptureTypes.h"

#include <cstddef>
#include <cstdint>

namespace plat::capture {

inline constexpr uint32_t kChipCount = 4;
inline constexpr uint32_t kInputCount = 16;
inline constexpr uint32_t kAudioChannelCount = 16;

// Picture area of one chip: 8 picture slots from the base, then its status records.
inline constexpr uint32_t kPictureWidth = 720;
inline constexpr uint32_t kHalfWidth = 360;
inline constexpr uint32_t kFieldLines = 240;
inline constexpr uint32_t kBytesPerPixel = 2;                                       // packed YUV 4:2:2
inline constexpr uint32_t kPictureLinePitch = kPictureWidth * kBytesPerPixel;       // 1440
inline constexpr uint32_t kPictureSlotSize = (kFieldLines + 4) * kPictureLinePitch; // 351,360
inline constexpr uint32_t kChipRecordCount = 8;
inline constexpr uint32_t kChipRecordSize = 13;
inline constexpr uint32_t kChipRecordBase = 0x323FF2;   // record k at base + this - 13 k
inline constexpr uint32_t kChipCurrentIndex = 0x323F8A; // byte: the record the board writes next
inline constexpr uint32_t kChipAreaSize = 0x324000;

// Audio ring of one camera: 16 blocks of 8192 bytes, then its status records.
inline constexpr uint32_t kAudioBlockSize = 8192;
inline constexpr uint32_t kAudioBlockCount = 16;
inline constexpr uint32_t kAudioRecordSize = 11;
inline constexpr uint32_t kAudioRecordBase = 0x21FF4;   // record k at base + this - 11 k
inline constexpr uint32_t kAudioCurrentIndex = 0x21F44; // byte: the block the board writes next
inline constexpr uint32_t kAudioRingSize = 0x22000;
inline constexpr uint32_t kAudioBytesPerSecond = 44100; // 22,050 samples of 16 bits, mono

static_assert(kChipRecordCount * kPictureSlotSize <= kChipCurrentIndex);
static_assert(kChipCurrentIndex < kChipRecordBase - (kChipRecordCount - 1) * kChipRecordSize);
static_assert(kChipRecordBase + kChipRecordSize <= kChipAreaSize);
// A full-width frame (480 lines) read from the last slot still ends before the records.
static_assert((kChipRecordCount - 1) * kPictureSlotSize + 2 * kFieldLines * kPictureLinePitch <=
              kChipCurrentIndex);
static_assert(kAudioBlockCount * kAudioBlockSize <= kAudioCurrentIndex);
static_assert(kAudioCurrentIndex < kAudioRecordBase - (kAudioBlockCount - 1) * kAudioRecordSize);
static_assert(kAudioRecordBase + kAudioRecordSize <= kAudioRingSize);

// Kinds of picture record.
inline constexpr BYTE kRecordTwoHalves = 0; // two half-width pictures side by side
inline constexpr BYTE kRecordField = 1;     // one full-width field
inline constexpr BYTE kRecordFrame = 2;     // one full-width frame
inline constexpr BYTE kNoInput = 255;

#pragma pack(push, 1)

// One picture record of a chip.
struct ChipStatusRecord {
    BYTE valid;  // 1: new, not yet taken by the host
    BYTE input;  // board input of the picture, kNoInput for none
    BYTE input2; // second input of a two-halves record, kNoInput for none
    BYTE type;   // kRecordTwoHalves, kRecordField or kRecordFrame
    BYTE part;   // which part of a frame this is
    int32_t value1;
    int32_t value2;
};
static_assert(sizeof(ChipStatusRecord) == kChipRecordSize);
static_assert(offsetof(ChipStatusRecord, type) == 3);
static_assert(offsetof(ChipStatusRecord, value1) == 5);
static_assert(offsetof(ChipStatusRecord, value2) == 9);

// One audio block record of a camera.
struct AudioStatusRecord {
    BYTE valid; // 1: new, not yet taken by the host
    BYTE reserved[2];
    FILETIME time; // when the block's first sample was taken
};
static_assert(sizeof(AudioStatusRecord) == kAudioRecordSize);
static_assert(offsetof(AudioStatusRecord, time) == 3);

#pragma pack(pop)

inline BYTE* ChipRecordAddress(BYTE* chipBase, uint32_t index) {
    return chipBase + kChipRecordBase - kChipRecordSize * index;
}
inline BYTE* AudioRecordAddress(BYTE* ringBase, uint32_t index) {
    return ringBase + kAudioRecordBase - kAudioRecordSize * index;
}

} // namespace plat::capture
