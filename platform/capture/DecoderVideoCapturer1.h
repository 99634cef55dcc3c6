// Driver base class of the capturer through which a recorder reaches a board's video side. A
// board's driver implements the interface below in this order.
#pragma once

#include "platform/capture/CaptureTypes.h"

class CDecoderVideoCapturer1 {
public:
    CDecoderVideoCapturer1();
    virtual ~CDecoderVideoCapturer1();
    CDecoderVideoCapturer1(const CDecoderVideoCapturer1&) = delete;
    CDecoderVideoCapturer1& operator=(const CDecoderVideoCapturer1&) = delete;

    // The base's part of opening: true when a capture board is installed; opens nothing.
    virtual bool Initiate(ULONG card);
    // The base's part of closing: nothing to undo.
    virtual void Release();
    virtual bool StartCapture(ULONG kind) = 0;
    virtual void StopCapture(ULONG kind) = 0;
    virtual bool IsCaptureStarted(ULONG x) = 0;
    virtual bool IsVideoPresent(ULONG camera) = 0;
    virtual bool GetSizeCaptured(ULONG camera, SIZE* size) = 0;
    virtual bool ArrangeChannels() = 0;
    virtual ULONG GetIndexArranged(ULONG x) = 0;
    virtual bool MeasureTimeAll() = 0;
    virtual void MeasureTimeChannel(ULONG x, ULONG y, bool* done) = 0;
    virtual bool GetBuffer(ULONG camera, LONG* unused, void** buffer) = 0;
    virtual bool SwitchVideos(ULONG x, ULONG y, SIZE* size) = 0;
    virtual void ReadySwitch(ULONG x, ULONG y, SIZE* size) = 0;
    virtual ULONG HandleVideo(ULONG x, bool a, bool b) = 0;
    virtual bool CreateRISCProgramEx(ULONG x, BYTE a, BYTE b) = 0;
    virtual bool CreateRISCProgram(ULONG x, bool flag) = 0;
    virtual bool IsRISCProgramCreated(ULONG x) = 0;
    virtual bool HasRISCProgramOneChannel(ULONG x) = 0;
};
