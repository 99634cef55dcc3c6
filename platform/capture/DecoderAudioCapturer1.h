// Driver base class of the capturer through which a recorder reaches a board's audio side. A
// board's driver implements the interface below in this order.
#pragma once

#include "platform/capture/CaptureTypes.h"

class CDecoderAudioCapturer1 {
public:
    CDecoderAudioCapturer1();
    virtual ~CDecoderAudioCapturer1();
    CDecoderAudioCapturer1(const CDecoderAudioCapturer1&) = delete;
    CDecoderAudioCapturer1& operator=(const CDecoderAudioCapturer1&) = delete;

    // The base's own opening and closing have nothing to do on this board.
    virtual bool Initiate(ULONG x);
    virtual void Release();
    virtual bool StartCapture(ULONG x) = 0;
    virtual void StopCapture(ULONG x) = 0;
    virtual bool IsCaptureStarted(ULONG x) = 0;
    virtual bool IsAudioPresent(ULONG x) = 0;
    virtual bool GetBuffer(ULONG camera, LONG* unused, void** buffer) = 0;
    virtual bool SwitchAudios(ULONG x, ULONG y, SIZE size) = 0;
    virtual ULONG HandleAudio(ULONG x, bool a, bool b) = 0;
    virtual bool CreateRISCProgram(ULONG x, bool flag) = 0;
};
