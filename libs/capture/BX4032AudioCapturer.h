// The capturer through which the recorder reaches the BX4032 board's audio object.
#pragma once

#include "libs/capture/BX4032Audio.h"
#include "platform/capture/DecoderAudioCapturer1.h"

#include <memory>

class BX4032AudioCapturer : public CDecoderAudioCapturer1 {
public:
    BX4032AudioCapturer();
    ~BX4032AudioCapturer() override;

    // ---- The driver interface.
    // Creates the audio object and attaches it to the open board.
    bool Initiate(ULONG x) override;
    void Release() override;
    bool StartCapture(ULONG x) override;
    void StopCapture(ULONG x) override;
    bool IsCaptureStarted(ULONG x) override;
    bool IsAudioPresent(ULONG) override { return true; }
    bool GetBuffer(ULONG camera, LONG* unused, void** buffer) override;
    bool SwitchAudios(ULONG, ULONG, SIZE) override { return true; }
    ULONG HandleAudio(ULONG, bool, bool) override { return 0; }
    bool CreateRISCProgram(ULONG, bool) override { return true; }
    // Added by this driver.
    virtual bool Setup(ULONG) { return true; }
    virtual BX4032Audio* GetBX4032Audio() { return m_audio.get(); }

    void set_active_audio_ch(unsigned short mask);
    // 0 until initiated.
    BYTE get_audio_packet_cnt(BYTE n);

private:
    std::unique_ptr<BX4032Audio> m_audio;
    BYTE m_initiated = 0;
    unsigned short m_activeAudio = 0;
};
