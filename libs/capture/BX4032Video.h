// The BX4032 board's video driver object: opens and closes the board, starts and stops capture,
// reports video presence, keeps the cameras' image settings, lights the LED, and lays the
// cameras' frame rates out over the board's four chips (normal and emergency schedules). The
// virtual operations stand in the order of the driver interface; many have nothing to do on this
// board and give a fixed answer.
#pragma once

#include "libs/capture/BX4032Board.h"
#include "platform/capture/CaptureTypes.h"
#include "platform/capture/DecoderVideo1.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BX4032Video : public CDecoderVideo1 {
public:
    static constexpr ULONG kChannelCount = 16;
    static constexpr ULONG kChips = 4;
    static constexpr ULONG kModel = 0x81002003;
    static constexpr ULONG kStopKind = 3; // the only kind StopCapture acts on
    static constexpr signed char kInitialBrightness = -128;
    static constexpr signed char kInitialHue = -128;
    static constexpr unsigned short kInitialContrast = 0xFF80;
    static constexpr BYTE kColourOn = 3;
    static constexpr BYTE kFullWidthFlag = 2;
    static constexpr int kAudioDevices = 8;

    BX4032Video();
    ~BX4032Video() override;

    // ---- The driver interface.
    bool Initiate(ULONG card) override;
    void Release() override;
    ULONG GetManufacturer() override { return 1; }
    bool GetVersion(ULONG* major, ULONG* minor, ULONG* build) override;
    ULONG GetIDDriverCurrent() override { return 0; }
    ULONG GetCountInstances() override { return 4; }
    ULONG GetCountCards() override { return 1; }
    ULONG GetCardInstanceIn(ULONG) override { return 1; }
    ULONG GetCountInstancesOnCard(ULONG) override { return 1; }
    ULONG GetModelCard(ULONG) override { return kModel; }
    ULONG GetModelCardByInstance(ULONG) override { return kModel; }
    HANDLE GetHandleEvent(ULONG chip) override;
    void* GetBufferRegister(ULONG camera) override;
    void* GetBufferProgram(ULONG) override { return nullptr; }
    void* GetBufferVideo(ULONG chip) override;
    ULONG GetAddressProgramLogical(ULONG) override { return 0; }
    ULONG GetAddressVideoLogical(ULONG) override { return 0; }
    int64_t* GetTickCounts(ULONG) override { return nullptr; }
    int64_t GetFieldCounts(ULONG) override { return 0; }
    bool ClearFieldCounts(ULONG) override { return true; }
    void ClearInterrupt(ULONG) override {}
    bool SetupRegisters(ULONG, bool, bool) override { return true; }
    bool StartCapture(ULONG kind, bool flag) override;
    void StopCapture(ULONG kind) override;
    bool IsVideoPresentNow(ULONG camera) override;
    void Switch(ULONG, ULONG, bool) override {}
    void LED(ULONG x, bool on) override;
    bool SetupDecimation(ULONG, ULONG) override { return true; }
    bool SetupDecimations(ULONG) override { return true; }
    // Added by this driver.
    virtual void ResetSwitch();
    virtual ULONG SetWatchdog(bool) { return 0; }
    virtual bool ResetWatchdog() { return true; }
    virtual bool LEDExternal(ULONG, bool) { return true; }
    virtual _SStatusCapture* GetStatusCapture(ULONG) { return nullptr; }
    virtual bool I2CReadChar(ULONG, BYTE, BYTE, BYTE*) { return true; }
    virtual bool I2CWriteChar(ULONG, BYTE, BYTE, BYTE) { return true; }

    // ---- Pictures, image settings, live audio.
    ULONG GetChannelCurrentCaptured(ULONG chip);
    void SetBrightness(ULONG card, ULONG camera, signed char value);
    signed char GetBrightness(ULONG camera);
    void SetContrast(ULONG card, ULONG camera, unsigned short value);
    unsigned short GetContrast(ULONG camera);
    void SetHue(ULONG card, ULONG camera, signed char value);
    signed char GetHue(ULONG camera);
    // The colour switch: 1 on, 0 off (anything above 1 counts as 0).
    void SetSaturationU(ULONG card, ULONG camera, unsigned short value);
    unsigned short GetSaturationU(ULONG) { return 0; }
    unsigned short GetSaturationV(ULONG) { return 0; }
    void SetSaturationV(ULONG, ULONG, unsigned short) {}
    unsigned short GetContrast100Percent() { return 0; }
    unsigned short GetSaturationU100Percent() { return 0; }
    unsigned short GetSaturationV100Percent() { return 0; }
    double GetBrightnessResolution() { return 0.0; }
    double GetHueResolution() { return 0.0; }
    void get_channel_resolution(ULONG camera, SIZE* size);
    bool SetOverlayAddress(ULONG address);
    void SwitchToExternal(unsigned short, unsigned short, unsigned short) {}
    void SwitchLiveAudio(ULONG camera, bool on);
    int change_audio_volume(ULONG volume);
    ULONG get_current_num_audio() { return kAudioDevices; }

    // ---- Channel and frame-rate scheduling.
    // sizes (16, or null): a camera 704 or 720 wide is full width; with sizes, the normal and
    // emergency rates are stored. rates (16) is capped in place before the schedule is built.
    void change_configuration(const SIZE* sizes, int* rates, const int* emergencyRates);
    void change_fps_emergency(int camera, bool on);
    void change_fps_normal(int, bool) {}
    bool assign_ch(int mode);
    void make_capture_channel_list(int* rates);
    void make_accurate_fps();
    void q_sort(int (*pairs)[2], int low, int high);
    int get_smaller_ch(int* row, int* count);
    void check_assigned_ch(int* rates);
    // enabled (16 bytes): 0 disables a camera; its pictures are dropped.
    void set_disabled_ch(const BYTE* enabled);
    // 0 to 15: drop that camera's next picture; any other number: every camera's.
    void set_skip_frame(int camera);
    void set_init() {}
    void arrange_fps_360x240(int, int) {}
    void prn_current_swiching_schedule(int*) {}

    // The rates of the last schedule built by change_fps_emergency, and the emergency count.
    int GetEffectiveRate(ULONG camera) const;
    int GetEmergencyCount() const { return m_emergencyCount; }

protected:
    void releaseAll() {}
    void setupSizeCapture() {}
    void setupFormatVideoInput() {}
    void setupBrightness() {}
    void setupContrast() {}
    void setupHue() {}
    void setupSaturationU() {}
    void setupSaturationV() {}
    bool setupRegisters(ULONG, ULONG, LONG, LONG, bool, bool) { return true; }

private:
    bool Open(ULONG card); // Initiate's steps; may throw std::bad_alloc
    CBX4032Board* OpenedBoard() const;
    bool ValidCamera(ULONG camera) const { return camera < m_channelCount && camera < m_brightness.size(); }

    std::unique_ptr<CBX4032Board> m_board;
    std::vector<signed char> m_brightness;
    std::vector<signed char> m_hue;
    std::vector<unsigned short> m_contrast;
    std::vector<unsigned short> m_saturationU;
    std::vector<unsigned short> m_saturationV;
    std::array<int, kChannelCount> m_normalRates{};
    std::array<int, kChannelCount> m_emergencyRates{};
    std::array<int, kChannelCount> m_effectiveRates{};
    std::array<int, kChannelCount> m_emergencyFlags{};
    int m_emergencyCount = 0;
    ULONG m_overlayAddress = 0;
};
