// One encoded frame as separate parts, written by the box writers' grouped Write in this order:
// header, image block, video length word (video + trailer), video, trailer, audio length word,
// audio. The parts stay the caller's; the group only points at them.
#pragma once

#include "platform/base/WinTypes.h"

class CSIBoxIndex;
struct tagBOX_INDEX;

struct tagFRAMEGROUP2 {
    CSIBoxIndex* pHeader;
    BYTE* pImageBlock; // may be null: block bytes the header counts are then written as zeros
    long lVideoLength;
    BYTE* pVideo;
    long lTrailerLength; // 0 or 16
    BYTE* pTrailer;
    long lAudioLength;
    BYTE* pAudio;
};

// The first-generation group: no image block.
struct tagFRAMEGROUP {
    tagBOX_INDEX* pHeader;
    long lVideoLength;
    BYTE* pVideo;
    long lTrailerLength;
    BYTE* pTrailer;
    long lAudioLength;
    BYTE* pAudio;
};
