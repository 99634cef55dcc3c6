// The recorder's record of one camera picture as the write controllers take it, and the frame
// groups they hand to the writers (tagFRAMEGROUP2, platform/videodb/FrameGroup.h). The record
// lives in memory only and points at the recorder's buffers, which stay the recorder's.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/videodb/FrameGroup.h"

#include <cstdint>

struct tagWriteControllerFrame {
    int32_t lCamera;     // 0-15: the encode manager
    uint32_t dwSensor;   // header sensor mask
    uint32_t dwMotion;   // header motion mask
    uint32_t dwUser1;    // header word at offset 28
    uint32_t dwUser2;    // header word at offset 32
    BYTE* pImageBlock;   // block data the frame carries with flag 0x1000, or null
    BYTE* pPicture;      // packed YUV 4:2:2 picture of the manager's size; null: no video
    uint32_t dwReserved; // not read
    BYTE* pAudio;        // audio bytes, or null
    int32_t lAudioLength;
    int32_t lRecord;      // 0 together with flag 0x4: a pre-alarm frame
    uint32_t dwFlags;     // header flags (0x4 pre-alarm, 0x10 audio, 0x1000 block data)
    uint32_t dwFrameID1;  // day count in bits 0-23, camera in bits 24-31
    uint32_t dwFrameID2;  // hundredths of the day in bits 0-23
    int32_t lEncodeMode;  // 1: ask the encoder for mode 1; anything else: mode 2
    uint8_t byUser;       // header byte 53
    uint8_t byBlockIndex; // header byte 54, row of the block-size table
    int32_t lMakeFrame;   // set by the controller: 1 build a CVFrame2, 0 a frame group
};
