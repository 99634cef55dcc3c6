// The entry a program that loads Quorin at run time (dlopen) looks up by name. It hands out the
// driver objects; they are driven through their driver interfaces and destroyed with delete
// through them. A program that links the library reaches every member by name instead.
#pragma once

#include "platform/capture/DecoderAudio1.h"
#include "platform/capture/DecoderAudioCapturer1.h"
#include "platform/capture/DecoderVideo1.h"
#include "platform/capture/DecoderVideoCapturer1.h"

#include <cstdint>

inline constexpr uint32_t kQuorinPluginVersion = 1;
inline constexpr char kQuorinPluginEntryName[] = "QuorinGetPluginEntry";

struct QuorinPluginEntry {
    uint32_t size;    // sizeof(QuorinPluginEntry)
    uint32_t version; // kQuorinPluginVersion
    CDecoderVideoCapturer1* (*CreateVideoCapturer)();
    CDecoderAudioCapturer1* (*CreateAudioCapturer)();
    CDecoderVideo1* (*CreateVideo)();
    CDecoderAudio1* (*CreateAudio)();
    // The video capturer's opening, which is not part of its driver interface: creates its video
    // object and opens the board. False for a capturer that is not Quorin's.
    bool (*InitiateVideoCapturer)(CDecoderVideoCapturer1* capturer, ULONG card);
    // The capturer's video object (null before its opening or for a capturer not Quorin's).
    CDecoderVideo1* (*VideoOfCapturer)(CDecoderVideoCapturer1* capturer);
};

extern "C" const QuorinPluginEntry* QuorinGetPluginEntry();
using QuorinGetPluginEntryFn = const QuorinPluginEntry* (*)();
