/*
 * Supplies the base's defaults: Initiate succeeds for any argument without asking for a board, and
 * Release does nothing.
 */
#include "platform/capture/DecoderAudioCapturer1.h"

CDecoderAudioCapturer1::CDecoderAudioCapturer1() = default;

CDecoderAudioCapturer1::~CDecoderAudioCapturer1() = default;

bool CDecoderAudioCapturer1::Initiate(ULONG /*x*/) {
    return true;
}

void CDecoderAudioCapturer1::Release() {}
