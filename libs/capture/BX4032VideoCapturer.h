// The capturer through which the recorder reaches the BX4032 board's video object. Its
// four-argument Initiate creates the video object and opens the board; the rest of the driver
// interface either passes on to the video object or gives a fixed answer.
#pragma once

#include "libs/capture/BX4032Video.h"
#include "platform/capture/DecoderVideoCapturer1.h"

#include <memory>

class BX4032VideoCapturer : public CDecoderVideoCapturer1 {
public:
    static constexpr ULONG kCaptureKind = 3; // the only kind Start and StopCapture act on

    BX4032VideoCapturer();
    ~BX4032VideoCapturer() override;

    // ---- The driver interface. The one-argument Initiate is the base's: it opens nothing.
    using CDecoderVideoCapturer1::Initiate;
    void Release() override;
    bool StartCapture(ULONG kind) override;
    void StopCapture(ULONG kind) override;
    bool IsCaptureStarted(ULONG) override { return true; }
    bool IsVideoPresent(ULONG camera) override;
    bool GetSizeCaptured(ULONG camera, SIZE* size) override;
    bool ArrangeChannels() override { return true; }
    ULONG GetIndexArranged(ULONG) override { return 0; }
    bool MeasureTimeAll() override { return false; }
    void MeasureTimeChannel(ULONG, ULONG, bool* done) override;
    bool GetBuffer(ULONG camera, LONG* unused, void** buffer) override;
    bool SwitchVideos(ULONG, ULONG, SIZE*) override { return true; }
    void ReadySwitch(ULONG, ULONG, SIZE*) override {}
    ULONG HandleVideo(ULONG, bool, bool) override { return 0; }
    bool CreateRISCProgramEx(ULONG, BYTE, BYTE) override { return true; }
    bool CreateRISCProgram(ULONG, bool) override { return true; }
    bool IsRISCProgramCreated(ULONG) override { return true; }
    bool HasRISCProgramOneChannel(ULONG) override { return true; }
    // Added by this driver.
    virtual bool ArrangeChannels(ULONG) { return true; }

    // Creates the video object and opens the board (the last three arguments are not used).
    bool Initiate(ULONG card, ULONG unused, BYTE* unused2, BYTE* unused3);
    BX4032Video* GetBX4032Video() { return m_video.get(); }

protected:
    void* getBufferPAL(ULONG, BYTE, void*, SIZE*) { return nullptr; }
    bool getBufferProper(ULONG*, ULONG, BYTE, BYTE, ULONG, int64_t) { return true; }

private:
    BYTE m_initiated = 0;
    std::unique_ptr<BX4032Video> m_video;
};
