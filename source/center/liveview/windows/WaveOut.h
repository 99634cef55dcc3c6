// The audio output window of recorded playback: the playback audio object puts audio frames into
// it from its thread, the window keeps up to 8 copies, opens the wave output once 5 wait and keeps
// three blocks circulating through it, each carrying the audio of one frame. It tells its owner
// which frame's audio is being heard, so the video can keep in step. The window itself stays out
// of sight until the main window calls it up; it shows the mixer's mute state and the channel
// popup. Volume and mute come from the mixer's wave-output line; audio follows the display
// window's selected cell.
//
// Its name is the system's own; it lives in the namespace liveview so that it never meets the
// capture board's wave output of the same name.
//
// Threads: PutFrame, Pause, Restart, CloseWave and the queries come from the playback thread; the
// blocks come back from the wave output's service thread as posted MM_WOM_DONE messages, and the
// mixer's changes as posted MM_MIXM_CONTROL_CHANGE messages, both handled on the user-interface
// thread. The wave lock serialises every use of the wave output and its three blocks; the buffer
// lock every use of the play queue and the frame-id queue.
#pragma once

#include "libs/engine/AudioOutputWindow.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/WaveFormat.h"
#include "platform/audio/WaveOut.h"
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CBufferPlay2;
class CChannelSelectDlg;
class CVFrame2;

namespace liveview {

class IWaveMixer;
class IWaveOutOwner;

// Messages of the wave output and the mixer, with the numbers the system gives them.
inline constexpr UINT MM_WOM_OPEN = 0x3BB;
inline constexpr UINT MM_WOM_CLOSE = 0x3BC;
inline constexpr UINT MM_WOM_DONE = 0x3BD; // lParam: the block (0, 1 or 2)
inline constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1;

// The play state word the playback audio object shares with this window.
inline constexpr int32_t kAudioPlaying = 1;
inline constexpr int32_t kAudioOpened = 2;
inline constexpr int32_t kAudioStopped = 3;
inline constexpr int32_t kAudioPaused = 4;

class CWaveOut : public CDialog, public IAudioOutputWindow {
public:
    static constexpr UINT IDD = 148;
    static constexpr int IDC_VOLUME = 1375;
    static constexpr int IDC_DEFAULT = 1380;
    static constexpr int IDC_PLAY_GROUP = 1587;
    static constexpr int IDC_ENABLE = 1588;
    static constexpr int IDC_VOLUME_GROUP = 1590;
    static constexpr int IDC_HIGH = 1592;
    static constexpr int IDC_LOW = 1594;
    static constexpr int IDC_OK = 1596;
    static constexpr int IDC_CANCEL = 1598;
    static constexpr int IDC_CHANNEL_PLACE = 1801;
    static constexpr UINT IDS_FIRST = 60251; // caption, then the texts of the controls in order

    // Limits of the play queue and the frame-id queue, and the frames that open the output.
    static constexpr long kQueueFrames = 8;
    static constexpr unsigned long kQueueItemSize = 8;
    static constexpr int kQueueAudioLimit = 7;
    static constexpr long kOpenAtFrames = 5;
    static constexpr size_t kFrameIdLimit = 11;
    static constexpr int kBlocks = 3;
    // A frame whose wave-format code is this carries no playable audio.
    static constexpr uint8_t kRefusedWaveCode = 11;
    // The volume kept when the mixer has no volume control.
    static constexpr uint32_t kNoVolume = 5;

    struct Options {
        // Where the samples go; null: the system's sound output.
        std::unique_ptr<plat::audio::AudioSink> sink;
        // The mixer's wave-output line; null when the system has none.
        std::unique_ptr<IWaveMixer> mixer;
        // false: the wave output runs no thread of its own; the owner calls Output().Service()
        // (tests, with the manual clock).
        bool serviceThread = true;
    };

    // Creates the window (hidden, at 0,0 with no size). The owner may be null (no audio-play
    // switch, no playback thread to follow).
    CWaveOut(CWnd* parent, IWaveOutOwner* owner, Options options);
    explicit CWaveOut(CWnd* parent = nullptr, IWaveOutOwner* owner = nullptr);
    ~CWaveOut() override;

    // --- the playback audio object's calls ---
    // The owner's state word; every later state change is written through it (null: a word of
    // the window's own).
    void SetStatePtr(std::atomic<int32_t>* state) override;
    // Queues a copy of an audio frame and opens the output once 5 wait. 1, or 0 for a frame
    // whose wave-format code is 11 (nothing queued).
    int PutFrame(CVFrame2* frame) override;
    // The wave output's results (0 success, 5 no output open).
    uint32_t Pause() override;
    uint32_t Restart() override;
    // Stops and closes the output and empties the window: the close result, or 5 without an
    // open output.
    uint32_t CloseWave() override;
    int IsBufferCreated() const override { return m_nFilling.load(); }
    long GetBufferedCount() const override;
    // The frame id of the block being heard: false (out untouched) when none.
    bool GetCurrentFrameID(CSIBoxFrameID* id) const override;
    // The kept copy of that id (zero after a reset).
    CSIBoxFrameID GetCurrentFrameIDCopy() const override;

    // --- the rest ---
    bool IsWaveOpen() const;
    uint32_t GetVolumeValue() const { return m_nVolume; }
    int GetEnableValue() const { return m_nEnable; }
    CChannelSelectDlg* GetChannelPopup() const { return m_pChannels.get(); }
    plat::audio::WaveOut& Output() { return *m_pOutput; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Reads mute and volume from the mixer and applies them to the audio-play switch and the
    // playback thread's audio (user-interface thread).
    void ApplyMixerState();

private:
    bool OpenWave();              // caller holds the wave lock
    bool StartPlayback();         // caller holds the wave lock
    uint32_t CloseWaveLocked();   // caller holds the wave lock
    bool GetNextAudio(int block); // fills block from the play queue
    void InitMember();            // empties the window (takes the buffer lock)
    void LoadTexts();
    int32_t State() const;
    void SetState(int32_t value);
    LRESULT OnMMWomDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnMixerControlChange(WPARAM wParam, LPARAM lParam);

    IWaveOutOwner* m_pOwner;
    std::unique_ptr<IWaveMixer> m_pMixer;
    bool m_bServiceThread;
    std::unique_ptr<plat::audio::WaveOut> m_pOutput;

    // The three blocks, linked in a ring (0 -> 1 -> 2 -> 0). Each block's buffer holds the audio
    // of the frame it carries and is sized to it.
    std::array<plat::audio::WaveBlock, kBlocks> m_aHeader{};
    std::array<std::vector<uint8_t>, kBlocks> m_aBlock;
    std::optional<plat::audio::WaveFormat> m_format;

    std::unique_ptr<CBufferPlay2> m_pPlayQueue;
    std::deque<CSIBoxFrameID> m_frameIds;
    std::optional<CSIBoxFrameID> m_currentId;
    CSIBoxFrameID m_currentIdCopy;

    std::atomic<bool> m_bClosed{true};
    std::atomic<int> m_nFilling{0};
    std::atomic<int32_t> m_ownState{0};
    std::atomic<std::atomic<int32_t>*> m_pState{&m_ownState};

    std::unique_ptr<CChannelSelectDlg> m_pChannels;
    mutable std::mutex m_bufferLock;
    mutable std::mutex m_waveLock;
    // Numbers each open of the output; a returned block of an earlier open is no longer ours.
    std::atomic<uint32_t> m_nGeneration{0};

    CSliderCtrl m_volumeSlider;
    uint32_t m_nVolume = kNoVolume;
    int m_nEnable = 0;
};

} // namespace liveview
