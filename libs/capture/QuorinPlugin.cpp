/*
 * Builds the constant function table that a program gets through QuorinGetPluginEntry. The Create
 * functions return null when the object's memory cannot be allocated, and the caller owns what
 * they return. The other two cast to the concrete capturer, so a null or foreign capturer gives
 * false or null.
 */
#include "libs/capture/QuorinPlugin.h"

#include "libs/capture/BX4032AudioCapturer.h"
#include "libs/capture/BX4032VideoCapturer.h"

#include <new>

namespace {

CDecoderVideoCapturer1* CreateVideoCapturer() {
    return new (std::nothrow) BX4032VideoCapturer;
}

CDecoderAudioCapturer1* CreateAudioCapturer() {
    return new (std::nothrow) BX4032AudioCapturer;
}

CDecoderVideo1* CreateVideo() {
    return new (std::nothrow) BX4032Video;
}

CDecoderAudio1* CreateAudio() {
    return new (std::nothrow) BX4032Audio;
}

bool InitiateVideoCapturer(CDecoderVideoCapturer1* capturer, ULONG card) {
    auto* ours = dynamic_cast<BX4032VideoCapturer*>(capturer);
    return ours && ours->Initiate(card, 0, nullptr, nullptr);
}

CDecoderVideo1* VideoOfCapturer(CDecoderVideoCapturer1* capturer) {
    auto* ours = dynamic_cast<BX4032VideoCapturer*>(capturer);
    // The capturer keeps ownership, and its Release deletes this object.
    return ours ? ours->GetBX4032Video() : nullptr;
}

const QuorinPluginEntry kEntry = {
    sizeof(QuorinPluginEntry), kQuorinPluginVersion, &CreateVideoCapturer,
    &CreateAudioCapturer,      &CreateVideo,         &CreateAudio,
    &InitiateVideoCapturer,    &VideoOfCapturer,
};

} // namespace

extern "C" const QuorinPluginEntry* QuorinGetPluginEntry() {
    return &kEntry;
}
