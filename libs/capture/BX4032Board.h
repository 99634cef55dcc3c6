// The board-access object of the BX4032 board: it opens the board through its I/O library,
// keeps the per-camera picture buffers and the device tables of the capture schedule, and runs
// the three capture threads. The video thread copies each picture the board delivers into its
// camera's buffer and signals the recorder; the audio thread cuts each camera's sound into
// one-second buffers and feeds the live-audio thread, which plays one camera through the wave
// output. One exists per process; BX4032Video creates and owns it, BX4032Audio attaches to it.
#pragma once

#include "libs/capture/AudioSecondAssembler.h"
#include "libs/capture/WaveOut.h"
#include "platform/base/Event.h"
#include "platform/base/Thread.h"
#include "platform/capture/BoardRecords.h"
#include "platform/capture/CaptureTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CBX4032Board {
public:
    static constexpr uint32_t kCameras = plat::capture::kInputCount;
    static constexpr uint32_t kChips = plat::capture::kChipCount;
    static constexpr size_t kPictureBufferSize = 983040;
    static constexpr uint32_t kBuffersPerCamera = 2;
    static constexpr size_t kNoVideoSize = 345600; // 720 x 240 pixels of YUV 4:2:2
    static constexpr BYTE kNoVideoGroup[4] = {40, 239, 40, 109};
    static constexpr uint32_t kPresentTimerId = 1001;
    static constexpr uint32_t kPresentTimerMs = 1000;
    static constexpr uint32_t kLiveBlockSize = 8192;
    static constexpr uint32_t kSwitchingListMax = 128;
    static constexpr uint32_t kScanListCount = 8;
    static constexpr BYTE kScanAll = 7; // the scan list of all 16 inputs
    static constexpr uint32_t kLineStride = 1536;
    static constexpr uint32_t kHalfWidthKeep = 4; // one half-width picture of four is used
    static constexpr DWORD kLedRegister = 68;
    static constexpr DWORD kControlRegister = 72;
    static constexpr DWORD kLedBit = 0x800000;
    static constexpr uint32_t kLedBlinks = 10;
    static constexpr DWORD kTerviaSetupValue = 10560;

    CBX4032Board();
    // Closes the board when still open.
    ~CBX4032Board();
    CBX4032Board(const CBX4032Board&) = delete;
    CBX4032Board& operator=(const CBX4032Board&) = delete;

    // The board-access object whose board is open in this process, if any.
    static CBX4032Board* OpenBoard();
    static void SetOpenBoard(CBX4032Board* board);
    // Clears the process-wide pointer when it names board.
    static void ClearOpenBoard(CBX4032Board* board);
    // Different for every opening in the process, so an attached audio object can tell that the
    // board it attached to has been closed (even when a new one took the same address).
    uint64_t Serial() const { return m_serial; }

    // Allocates the buffers, opens the board and starts the threads and the one-second timer.
    // False, with nothing left open, on failure. May throw std::bad_alloc; its caller catches.
    bool Open();
    void Close();
    bool IsOpen() const { return m_open.load(); }

    // Programs the chips with the device tables and starts video (and audio when it runs).
    void StartCapture();
    void StopCapture();
    void StartAudio();
    void StopAudio();
    bool IsVideoStarted() const { return m_videoStarted.load(); }
    bool IsAudioStarted() const { return m_audioStarted.load(); }

    // Reads the board's video-present word now: the bit of camera (0 to 15).
    bool IsVideoPresentNow(uint32_t camera);
    // The video-present map refreshed every second: bit c for camera c.
    static WORD PresentMap();
    void RefreshPresentMap();
    void SetLED(bool on);
    void ResetSwitch();

    // Image settings of one board input.
    void WriteBrightness(uint32_t input, BYTE value);
    void WriteContrast(uint32_t input, BYTE value);
    void WriteHue(uint32_t input, BYTE value);
    // The colour switch: 3 on, 0 off, in the input's register block of its chip.
    void WriteColourSwitch(uint32_t input, BYTE value);

    // Device tables.
    void SetFullWidth(uint32_t input, BYTE flag);
    void SetAllFullWidth(BYTE flag);
    BYTE FullWidth(uint32_t input) const;
    void SetGeometrySelector(uint32_t selector) { m_geometrySelector = selector; }
    void SetSwitchingList(uint32_t chip, const BYTE* inputs, uint32_t length);
    // The chip's switching list and its length (0 for a chip that does not exist).
    const BYTE* SwitchingList(uint32_t chip, uint32_t* length) const;
    void SetDisabled(uint32_t camera, bool disabled);
    void SetSkipNext(uint32_t camera);
    void SetSkipAll();
    BYTE ScanSelector() const { return m_scanSelector.load(); }
    // Scan list j: the first L(j) inputs counted down from 15 (L = 1, 4, 6, 8, 9, 10, 13, 16).
    static const BYTE* ScanList(uint32_t selector, uint32_t* length);

    // What the video thread delivered.
    HANDLE DeliveryEvent(uint32_t chip);
    BYTE* PictureBuffer(uint32_t camera);
    uint32_t CurrentChannel(uint32_t chip) const;
    SIZE PictureSize(uint32_t camera) const;
    uint32_t PictureCount(uint32_t camera) const;
    uint32_t PicturesReceived(uint32_t camera) const;
    uint32_t LentPictures(uint32_t chip) const;

    // Audio.
    void SetActiveAudioMask(WORD mask) { m_activeAudio.store(mask); }
    WORD ActiveAudioMask() const { return m_activeAudio.load(); }
    HANDLE AudioEvent(uint32_t camera);
    BYTE* AudioSecond(uint32_t camera);
    // Live-audio block size, a fresh live-audio output and the board's audio channels.
    void SetupAudio();
    void SetLiveAudio(int32_t camera, bool on);
    bool HasLiveOutput() const { return m_liveOutputExists.load(); }

private:
    void WriteLed(bool on);
    bool AllocateBuffers();
    void FreeBuffers();
    bool OpenDevice();
    void CloseLiveOutput();
    void ClearCounters();

    void VideoThread();
    void AudioThread();
    void LiveAudioThread();
    void TakeChipRecords(uint32_t chip);
    void HandleRecord(uint32_t chip, const plat::capture::ChipStatusRecord& record, const BYTE* picture);
    void CopyPicture(uint32_t camera, uint32_t chip, BYTE type, const BYTE* source, uint32_t width,
                     uint32_t lines);
    void TakeAudioBlocks(uint32_t camera);

    static std::atomic<CBX4032Board*> s_openBoard;
    static std::atomic<uint64_t> s_lastSerial;
    static std::atomic<WORD> s_presentMap;

    uint64_t m_serial = 0;
    std::atomic<bool> m_open{false};
    bool m_copySupported = false;

    // Buffers, allocated at open.
    std::array<std::unique_ptr<BYTE[]>, kCameras * kBuffersPerCamera> m_pictures;
    std::unique_ptr<BYTE[]> m_noVideo;
    std::array<std::unique_ptr<BYTE[]>, kCameras> m_audioSeconds;
    std::unique_ptr<BYTE[]> m_liveBlock;
    std::unique_ptr<BYTE[]> m_liveScratch;

    // The board's shared memory and driver events.
    HANDLE m_chipDriverEvents[kChips]{};
    BYTE* m_chipBases[kChips]{};
    HANDLE m_audioDriverEvents[plat::capture::kAudioChannelCount]{};
    BYTE* m_audioBases[plat::capture::kAudioChannelCount]{};
    BYTE* m_statusBases[kChips]{};

    // Events the recorder waits on, and the threads' own.
    std::array<std::unique_ptr<plat::Event>, kChips> m_deliveryEvents;
    std::array<std::unique_ptr<plat::Event>, kCameras> m_audioEvents;
    plat::Event m_liveEvent{false};
    plat::Event m_exit{true};
    plat::Thread m_videoThread;
    plat::Thread m_audioThread;
    plat::Thread m_liveThread;

    // Device tables: written by the recorder's thread; the capture threads read the flags.
    std::array<BYTE, kCameras> m_fullWidth{};
    uint32_t m_geometrySelector = 0;
    std::array<std::array<BYTE, kSwitchingListMax>, kChips> m_lists{};
    std::array<uint32_t, kChips> m_listLengths{};
    std::array<std::atomic<BYTE>, kCameras> m_disabled{};
    std::array<std::atomic<BYTE>, kCameras> m_skipNext{};
    std::atomic<BYTE> m_scanSelector{kScanAll};

    // Per-chip and per-camera state of the video thread.
    std::atomic<bool> m_videoStarted{false};
    std::atomic<bool> m_audioStarted{false};
    std::array<std::atomic<uint32_t>, kChips> m_currentChannel{};
    std::array<std::atomic<uint32_t>, kCameras> m_pictureCount{};
    std::array<std::atomic<uint32_t>, kCameras> m_received{};
    std::array<std::atomic<uint32_t>, kCameras> m_halfCounter{};
    std::array<std::atomic<uint32_t>, kCameras> m_size{}; // width << 16 | height
    std::array<std::atomic<uint32_t>, kChips> m_lentPictures{};
    std::array<std::array<int32_t, 2>, kCameras> m_lastValues{};

    // Audio state.
    std::atomic<WORD> m_activeAudio{0};
    std::array<CAudioSecondAssembler, kCameras> m_assemblers;
    std::atomic<int32_t> m_liveSource{0};
    std::atomic<bool> m_liveOn{false};
    std::atomic<uint32_t> m_liveBlockSize{0};
    std::mutex m_liveBlockLock;  // the live block between the audio and live-audio threads
    std::mutex m_liveOutputLock; // the live-audio output between its thread and its replacement
    std::unique_ptr<CWaveOut> m_waveOut;
    std::atomic<bool> m_liveOutputExists{false};
};
