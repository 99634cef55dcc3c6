// The BX4032 board's audio driver object. It owns no board: it attaches to the one an initiated
// BX4032Video opened, chooses the cameras whose sound is handed on, and starts and stops the
// board's audio. Each camera's sound arrives as one-second buffers, signalled by its event.
#pragma once

#include "libs/capture/BX4032Board.h"
#include "platform/capture/CaptureTypes.h"
#include "platform/capture/DecoderAudio1.h"

#include <cstdint>

class BX4032Audio : public CDecoderAudio1 {
public:
    static constexpr ULONG kModel = 0x81002003;
    static constexpr BYTE kPacketCount = 5;
    static constexpr ULONG kDevices = 8;

    BX4032Audio();
    ~BX4032Audio() override;

    // ---- The driver interface.
    // Attaches to the open board and sets up its audio; false (detached) when no board is open.
    bool Initiate(ULONG x) override;
    // Stops audio capture; the attachment stays.
    void Release() override;
    ULONG GetManufacturer() override { return 1; }
    bool GetVersion(ULONG* major, ULONG* minor, ULONG* build) override;
    ULONG GetIDDriverCurrent() override { return 0; }
    ULONG GetCountInstances() override { return kDevices; }
    ULONG GetCountCards() override { return kDevices; }
    ULONG GetCardInstanceIn(ULONG) override { return 0; }
    ULONG GetCountInstancesOnCard(ULONG) override { return kDevices; }
    ULONG GetModelCard(ULONG) override { return kModel; }
    ULONG GetModelCardByInstance(ULONG) override { return kModel; }
    // Set each time a second of the camera's sound is complete.
    HANDLE GetHandleEvent(ULONG camera) override;
    // The camera's last complete second (44,100 bytes).
    void* GetBufferRegister(ULONG camera) override;
    void* GetBufferProgram(ULONG) override { return nullptr; }
    void* GetBufferAudio(ULONG) override { return nullptr; }
    ULONG GetAddressProgramLogical(ULONG) override { return 0; }
    ULONG GetAddressAudioLogical(ULONG) override { return 0; }
    int64_t* GetTickCounts(ULONG) override { return nullptr; }
    int64_t GetFieldCounts(ULONG) override { return 0; }
    bool ClearFieldCounts(ULONG) override { return true; }
    void ClearInterrupt(ULONG) override {}
    bool SetupRegisters(ULONG, bool, bool) override { return true; }
    bool StartCapture(ULONG x, bool flag) override;
    void StopCapture(ULONG x) override;
    // Added by this driver.
    virtual _SStatusCapture* GetStatusCapture(ULONG) { return nullptr; }
    virtual bool IsCaptureStarted(ULONG x);

    // Bit c set: camera c's sound is handed on (one-second buffers and live audio).
    void set_active_audio_ch(unsigned short mask);
    BYTE get_audio_packet_cnt(BYTE) { return kPacketCount; }
    ULONG GetCountDevices() { return kDevices; }
    bool GetFieldCounts(ULONG, int64_t*) { return true; }
    bool GetTickCounts(ULONG, LARGE_INTEGER*) { return true; }

protected:
    void releaseAll() { Release(); }

private:
    // The board this object attached to, while it is still open.
    CBX4032Board* AttachedBoard() const;

    unsigned short m_activeAudio = 0;
    CBX4032Board* m_board = nullptr;
    uint64_t m_boardSerial = 0;
};
