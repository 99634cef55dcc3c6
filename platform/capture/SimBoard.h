// The simulated BX4032 capture board: 16 inputs, 4 decoder chips, 16 audio inputs, its
// registers and its shared memory, behind the board I/O and common libraries (Ulmora, Tervia).
// Its time is the manual clock: a test resets the board, then moves it with Advance or Step;
// at each moment a chip finishes a picture or an audio input a block, the board writes the
// record, sets the driver event and (unless told otherwise) waits for the host to take what it
// was signalled, as a real-time host would. The board's own watchdog resets a chip that has
// written nothing for a second while video runs, and reports it through the notice sink.
// Faults: no board, a failing device query or map, no signal on an input, a stuck chip, lost
// interrupts and garbled records.
#pragma once

#include "platform/base/Event.h"
#include "platform/capture/BoardRecords.h"
#include "platform/capture/SimAudioChannel.h"
#include "platform/capture/SimChip.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::capture {

enum class BoardLibrary : uint8_t { Ulmora, Tervia };

// One call into the board's libraries, by library and ordinal, with its first number arguments.
struct BoardCall {
    BoardLibrary library;
    uint8_t ordinal;
    std::array<uint32_t, 4> args;
};

class SimBoard {
public:
    static constexpr uint32_t kRegisterCount = 256;
    static constexpr uint32_t kWatchdogPeriodMs = 1000;
    static constexpr uint32_t kDefaultHostWaitMs = 5000;
    static constexpr size_t kCallLogLimit = 4096;
    static constexpr uint32_t kStatusAreaSize = 64;
    static constexpr BYTE kBoardId = 0x32;
    static constexpr BYTE kBoardRevision = 0x04;
    static constexpr uint32_t kLedRegister = 68;
    static constexpr uint32_t kLedBit = 0x800000; // set: LED off

    struct CaptureFormat {
        bool set = false;
        uint32_t a = 0, geometry = 0, c = 0, d = 0, e = 0, stride = 0;
        std::array<BYTE, kInputCount> fullWidth{};
    };
    struct ScanList {
        bool set = false;
        uint32_t selector = 0;
        std::vector<BYTE> inputs;
    };
    struct AudioChannelSetup {
        bool set = false;
        uint32_t a = 0, b = 0, c = 0;
    };
    struct TerviaSetup {
        bool set = false;
        BYTE* base0 = nullptr;
        BYTE* base1 = nullptr;
        uint32_t value = 0;
    };

    static SimBoard& Instance();

    // ---- Driving the board (tests). Not to be called while a driver has the board open,
    // except the faults, Advance and Step.
    // Power-on state: installed, nothing mapped, every input with signal, memory cleared; the
    // manual clock is switched on at tick 0 and wall time start.
    void Reset(std::chrono::system_clock::time_point start);
    // Runs the board ms further.
    void Advance(uint32_t ms);
    // Runs the board to the next moment it writes something (at most maxMs further); answers the
    // microseconds it moved.
    uint64_t Step(uint32_t maxMs = 10'000);
    uint64_t NowMicros() const;
    // How long (real time) the board waits for the host after each write; 0: not at all.
    void SetHostWait(uint32_t ms);

    // ---- Faults.
    void SetInstalled(bool installed);
    void FailDeviceInfo(bool fail);
    void FailMap(bool fail);
    void SetSignal(uint32_t input, bool present);
    void SetChipStuck(uint32_t chip, bool stuck);
    void LoseInterrupts(uint32_t chip, uint32_t count);
    // Writes one record into a chip's ring as given and raises the chip's interrupt. False for
    // a chip that does not exist or a board not mapped.
    bool WriteRawRecord(uint32_t chip, const ChipStatusRecord& record);

    // ---- What the board saw and did.
    bool IsInstalled() const;
    bool IsMapped() const;
    bool VideoRunning() const;
    bool AudioRunning() const;
    std::vector<BoardCall> Calls() const;
    void ClearCalls();
    uint32_t Register(uint32_t reg) const;
    uint32_t ChipRegister(uint32_t reg) const;
    BYTE DecoderRegister(uint32_t chip, uint32_t reg) const;
    BYTE Brightness(uint32_t input) const;
    BYTE Contrast(uint32_t input) const;
    BYTE Hue(uint32_t input) const;
    std::vector<BYTE> SwitchingList(uint32_t chip) const;
    CaptureFormat Format() const;
    ScanList ScanListSet() const;
    ScanList ScanListBySelector() const;
    ScanList ResetSwitchSet() const; // inputs: the full-width flags given
    AudioChannelSetup AudioSetup(uint32_t channel) const;
    TerviaSetup Tervia() const;
    uint32_t PicturesTaken(uint32_t input) const;
    uint32_t RecordsWritten(uint32_t chip) const;
    uint32_t InterruptsLost(uint32_t chip) const;
    uint32_t VideoOverruns() const;
    uint32_t AudioBlocksWritten(uint32_t channel) const;
    uint32_t AudioOverruns() const;
    uint32_t WatchdogFirings() const;
    BYTE WatchdogChips() const; // bit k: chip k was reset by the watchdog
    // Host waits that ran out (the host did not take what it was signalled in time).
    uint32_t HostWaitsExpired() const;
    BYTE* ChipBase(uint32_t chip) const;
    BYTE* AudioRingBase(uint32_t channel) const;

    // ---- The board I/O library (Ulmora) and common library (Tervia) calls.
    BOOL DeviceInfo(BYTE* id, BYTE* revision, BYTE* inputs);
    int Map(HANDLE chipEvents[kChipCount], BYTE* chipBases[kChipCount],
            HANDLE audioEvents[kAudioChannelCount], BYTE* audioBases[kAudioChannelCount]);
    void StatusBases(BYTE* bases[kChipCount]);
    BOOL WriteRegister(DWORD reg, DWORD value);
    DWORD ReadRegister(DWORD reg);
    void SetCaptureFormat(DWORD a, DWORD geometry, DWORD c, const BYTE* fullWidth, DWORD d, DWORD e,
                          DWORD stride);
    void SetScanList(const BYTE* inputs, DWORD length);
    void SetChipSwitchingList(DWORD chip, const BYTE* inputs, DWORD length);
    int ReadVideoPresent(WORD* present);
    void SetScanListBySelector(DWORD selector, const BYTE* inputs, DWORD length);
    void Start(DWORD code);
    void Stop(DWORD code);
    void WriteChipRegister(DWORD zero, DWORD reg, DWORD value);
    void SetupAudioChannel(DWORD channel, DWORD a, DWORD b, DWORD c);
    void SetInputSetting(uint8_t ordinal, DWORD input, BYTE value);
    void WriteDecoderRegister(DWORD input, DWORD reg, BYTE value);
    void ResetSwitch(DWORD a, DWORD b, DWORD c, const BYTE* fullWidth, DWORD selector);
    void Close();
    int TerviaCopySupported();
    void TerviaSetupCall(BYTE* base0, BYTE* base1, DWORD value);

private:
    SimBoard();
    void PowerOn();                                                                // caller holds m_lock
    void Log(BoardLibrary library, uint8_t ordinal, std::array<uint32_t, 4> args); // caller holds m_lock
    void SyncClock();                                                              // caller holds m_lock
    // Runs the board up to targetUs, stopping after the first write when asked.
    void Run(uint64_t targetUs, bool stopAfterWrite);
    void WaitForHost(const std::vector<const SimChip*>& chips,
                     const std::vector<const SimAudioChannel*>& audio);

    mutable std::mutex m_lock;
    std::unique_ptr<BYTE[]> m_chipMemory;  // kChipCount areas of kChipAreaSize
    std::unique_ptr<BYTE[]> m_audioMemory; // kAudioChannelCount rings of kAudioRingSize
    std::array<std::array<BYTE, kStatusAreaSize>, kChipCount> m_statusAreas{};
    std::array<std::unique_ptr<plat::Event>, kChipCount> m_chipEvents;
    std::array<std::unique_ptr<plat::Event>, kAudioChannelCount> m_audioEvents;
    std::array<SimChip, kChipCount> m_chips;
    std::array<SimAudioChannel, kAudioChannelCount> m_audio;

    std::chrono::system_clock::time_point m_startWall{};
    uint64_t m_nowUs = 0;
    uint32_t m_hostWaitMs = kDefaultHostWaitMs;
    uint32_t m_hostWaitsExpired = 0;

    bool m_installed = true;
    bool m_failDeviceInfo = false;
    bool m_failMap = false;
    bool m_mapped = false;
    bool m_videoRunning = false;
    bool m_audioRunning = false;
    uint16_t m_signal = 0xFFFF;

    std::array<uint32_t, kRegisterCount> m_registers{};
    std::array<uint32_t, kRegisterCount> m_chipRegisters{};
    std::array<std::array<BYTE, kRegisterCount>, kChipCount> m_decoderRegisters{};
    std::array<BYTE, kInputCount> m_brightness{};
    std::array<BYTE, kInputCount> m_contrast{};
    std::array<BYTE, kInputCount> m_hue{};
    CaptureFormat m_format;
    ScanList m_scanList;
    ScanList m_selectorList;
    ScanList m_resetSwitch;
    std::array<AudioChannelSetup, kAudioChannelCount> m_audioSetup{};
    TerviaSetup m_tervia;
    std::array<uint32_t, kInputCount> m_frames{};
    uint32_t m_watchdogFirings = 0;
    BYTE m_watchdogChips = 0;
    std::deque<BoardCall> m_calls;
};

} // namespace plat::capture
