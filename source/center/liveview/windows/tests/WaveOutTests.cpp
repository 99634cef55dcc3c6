// The audio output window over the null sound device and the manual clock: when the output opens
// (four frames wait, the fifth opens; never a second time while paused), that every frame is
// heard whole and in order whatever its size, the mixer's mute and the display window's selected
// cell closing the output, an open that fails, and the window's texts and channel popup.
#include "source/center/liveview/windows/WaveOut.h"

#include "platform/audio/NullAudioSink.h"
#include "platform/audio/WaveDecoder.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/liveview/windows/ChannelSelectDlg.h"
#include "source/center/liveview/windows/WaveOutOwner.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using liveview::CWaveOut;
using plat::audio::kGsmBlockAlign;

class FakeOwner : public liveview::IWaveOutOwner {
public:
    int audioSwitch = 1;
    bool playback = true;
    int playingCamera = 0;
    int selectedCell = 1;
    std::vector<std::pair<int, int>> playbackCalls; // (switch, camera) handed to the playback thread

    int GetAudioPlaySwitch() const override { return audioSwitch; }
    void SetAudioPlaySwitch(int value) override { audioSwitch = value; }
    bool HasPlaybackThread() const override { return playback; }
    int GetAudioPlayingCamera() const override { return playingCamera; }
    void SetAudioPlayback(int audio, int camera) override {
        playbackCalls.emplace_back(audio, camera);
        playingCamera = camera;
    }
    int GetSelectedCell() const override { return selectedCell; }
};

class FakeMixer : public liveview::IWaveMixer {
public:
    std::optional<uint32_t> volume = 40;
    std::optional<bool> mute = false;
    std::function<void()> changed;

    std::optional<uint32_t> GetVolume() const override { return volume; }
    std::optional<bool> GetMute() const override { return mute; }
    void SetChangeCallback(std::function<void()> callback) override { changed = std::move(callback); }
    void Change() {
        if (changed)
            changed();
    }
};

// An audio frame of blocks GSM blocks; its bytes differ from frame to frame so that the order of
// what is heard shows.
std::unique_ptr<CVFrame2> AudioFrame(int blocks, uint32_t number, uint8_t waveCode = 1) {
    std::vector<BYTE> audio(static_cast<size_t>(blocks) * kGsmBlockAlign);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<BYTE>(number * 37 + i * 11);
    CSIBoxIndex header;
    header.FrameID.dwDayCamera = 0x0300000A;
    header.FrameID.dwCSecPDay = number;
    header.dwFlags = VF_FLAG_AUDIO;
    header.dwDataLen = 4 + 4 + static_cast<uint32_t>(audio.size());
    header.byAudioFormat = waveCode;
    header.byCodecType = 151;
    auto frame = std::make_unique<CVFrame2>();
    EXPECT_EQ(frame->Create(&header, nullptr, nullptr, 0, audio.data(), static_cast<long>(audio.size())), 1);
    return frame;
}

std::vector<BYTE> AudioOf(CVFrame2& frame) {
    BYTE* data = nullptr;
    long length = 0;
    frame.GetAudioBuffer(&data, &length);
    return std::vector<BYTE>(data, data + length);
}

class WaveOutTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto nullSink = std::make_unique<plat::audio::NullAudioSink>();
        sink = nullSink.get();
        auto fakeMixer = std::make_unique<FakeMixer>();
        mixer = fakeMixer.get();
        CWaveOut::Options options;
        options.sink = std::move(nullSink);
        options.mixer = std::move(fakeMixer);
        options.serviceThread = false;
        wave = std::make_unique<CWaveOut>(nullptr, &owner, std::move(options));
        wave->SetStatePtr(&state);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        wave.reset();
        UiTest::TearDown();
    }
    // Puts frames of the given sizes (in GSM blocks) and keeps what they should sound like.
    void Put(const std::vector<int>& sizes) {
        for (int blocks : sizes) {
            auto frame = AudioFrame(blocks, ++numbered);
            const std::vector<BYTE> audio = AudioOf(*frame);
            expectedBytes.insert(expectedBytes.end(), audio.begin(), audio.end());
            EXPECT_EQ(wave->PutFrame(frame.get()), 1);
        }
    }
    // Lets the clock run until the output has closed (each step hears what is due and hands the
    // blocks back); false when it is still open after the bound.
    bool PlayOut() {
        for (int step = 0; step < 1000 && wave->IsWaveOpen(); ++step) {
            testing_ui::AdvanceTime(20);
            wave->Output().Service();
            testing_ui::ProcessEvents();
        }
        return !wave->IsWaveOpen();
    }
    // What the frames put so far sound like, through a decoder of their own.
    std::vector<int16_t> ExpectedSamples() const {
        plat::audio::WaveFormat format;
        EXPECT_TRUE(plat::audio::GetDriverFormat(plat::audio::kWaveFormatGsm610, &format));
        plat::audio::WaveDecoder decoder;
        EXPECT_TRUE(decoder.Open(format));
        std::vector<int16_t> samples;
        decoder.Decode(expectedBytes.data(), expectedBytes.size(), samples);
        return samples;
    }

    FakeOwner owner;
    FakeMixer* mixer = nullptr;
    plat::audio::NullAudioSink* sink = nullptr;
    std::atomic<int32_t> state{0};
    std::unique_ptr<CWaveOut> wave;
    uint32_t numbered = 0;
    std::vector<BYTE> expectedBytes;
};

TEST_F(WaveOutTest, FourFramesWaitTheFifthOpensAndEveryFrameIsHeard) {
    auto refused = AudioFrame(1, 99, CWaveOut::kRefusedWaveCode);
    EXPECT_EQ(wave->PutFrame(refused.get()), 0);
    EXPECT_EQ(wave->GetBufferedCount(), 0);
    EXPECT_EQ(wave->IsBufferCreated(), 0) << "a refused frame makes no queue";

    Put({1, 1, 1, 1});
    EXPECT_FALSE(wave->IsWaveOpen());
    EXPECT_FALSE(sink->IsOpen());
    EXPECT_EQ(wave->GetBufferedCount(), 4);
    EXPECT_EQ(wave->IsBufferCreated(), 1) << "filling";
    EXPECT_EQ(state.load(), 0);

    Put({1});
    EXPECT_TRUE(wave->IsWaveOpen());
    EXPECT_TRUE(sink->IsOpen());
    EXPECT_EQ(state.load(), liveview::kAudioPlaying);
    EXPECT_EQ(wave->IsBufferCreated(), 0);
    EXPECT_EQ(wave->GetBufferedCount(), 2) << "three frames went into the three blocks";
    EXPECT_EQ(wave->Output().QueuedBlocks(), 3u);
    CSIBoxFrameID id;
    ASSERT_TRUE(wave->GetCurrentFrameID(&id));
    EXPECT_EQ(id.dwCSecPDay, 1u) << "the first frame is being heard";

    Put({1, 1});
    ASSERT_TRUE(PlayOut()) << "the queue ran dry and the output closed";
    EXPECT_EQ(state.load(), liveview::kAudioStopped);
    EXPECT_EQ(sink->Samples(), ExpectedSamples()) << "all seven frames, whole and in order";
    EXPECT_EQ(wave->GetBufferedCount(), 0);
    EXPECT_EQ(wave->IsBufferCreated(), 0);
    EXPECT_FALSE(wave->GetCurrentFrameID(&id));
    EXPECT_EQ(wave->CloseWave(), plat::audio::kWaveErrHandle) << "nothing open any more";
}

TEST_F(WaveOutTest, EachBlockIsSizedToTheFrameItCarries) {
    // The first frames are short; later ones, carried by the same blocks, are longer and shorter.
    Put({1, 1, 1, 1, 1});
    Put({4, 2, 6});
    ASSERT_TRUE(PlayOut());
    // Each open starts a fresh decoder: the second run is compared on its own.
    std::vector<int16_t> expected = ExpectedSamples();
    size_t bytes = expectedBytes.size();
    expectedBytes.clear();
    Put({1, 3, 1, 5, 2});
    ASSERT_TRUE(wave->IsWaveOpen()) << "five waiting open it again";
    ASSERT_TRUE(PlayOut());
    const std::vector<int16_t> second = ExpectedSamples();
    expected.insert(expected.end(), second.begin(), second.end());
    bytes += expectedBytes.size();
    EXPECT_EQ(sink->FramesTaken(), bytes / kGsmBlockAlign * plat::audio::kGsmSamplesPerBlock);
    EXPECT_EQ(sink->Samples(), expected);
}

TEST_F(WaveOutTest, FramesPutWhilePausedNeverOpenASecondOutput) {
    Put({1, 1, 1, 1, 1});
    ASSERT_TRUE(wave->IsWaveOpen());
    ASSERT_EQ(wave->Pause(), plat::audio::kWaveOk);
    state = liveview::kAudioPaused; // as the playback audio object does after a pause
    Put({2, 2, 2, 2, 2});
    EXPECT_TRUE(wave->IsWaveOpen());
    EXPECT_TRUE(wave->Output().IsPaused());
    EXPECT_EQ(state.load(), liveview::kAudioPaused) << "no open was tried, so nothing failed";
    EXPECT_EQ(wave->GetBufferedCount(), 7) << "no frame dropped";

    ASSERT_EQ(wave->Restart(), plat::audio::kWaveOk);
    state = liveview::kAudioPlaying;
    ASSERT_TRUE(PlayOut());
    EXPECT_EQ(sink->Samples(), ExpectedSamples());
}

TEST_F(WaveOutTest, AnOpenThatFailsDropsTheOldestFrameAndTriesAgain) {
    sink->SetFailOpen(true);
    Put({1, 1, 1, 1, 1});
    EXPECT_FALSE(wave->IsWaveOpen());
    EXPECT_EQ(state.load(), liveview::kAudioStopped);
    EXPECT_EQ(wave->IsBufferCreated(), 0);
    EXPECT_EQ(wave->GetBufferedCount(), 4);
    sink->SetFailOpen(false);
    Put({1});
    EXPECT_TRUE(wave->IsWaveOpen());
    CSIBoxFrameID id;
    ASSERT_TRUE(wave->GetCurrentFrameID(&id));
    EXPECT_EQ(id.dwCSecPDay, 2u) << "the first frame was dropped";
}

TEST_F(WaveOutTest, MuteTurnsAudioOffAndClosesTheOutput) {
    Put({1, 1, 1, 1, 1});
    ASSERT_TRUE(wave->IsWaveOpen());
    testing_ui::ProcessEvents(); // the open applies the mixer's state
    EXPECT_EQ(owner.audioSwitch, 1);
    EXPECT_EQ(wave->IsDlgButtonChecked(CWaveOut::IDC_ENABLE), BST_CHECKED);
    EXPECT_EQ(wave->GetVolumeValue(), 40u);

    mixer->mute = true;
    mixer->Change();
    testing_ui::ProcessEvents();
    EXPECT_EQ(owner.audioSwitch, 0);
    EXPECT_FALSE(wave->IsWaveOpen());
    EXPECT_FALSE(sink->IsOpen());
    EXPECT_EQ(state.load(), liveview::kAudioStopped);
    EXPECT_EQ(wave->GetBufferedCount(), 0);
    EXPECT_EQ(wave->IsDlgButtonChecked(CWaveOut::IDC_ENABLE), BST_UNCHECKED);
    testing_ui::AdvanceTime(100);
    wave->Output().Service();
    testing_ui::ProcessEvents(); // the blocks the close handed back change nothing
    EXPECT_FALSE(wave->IsWaveOpen());
}

TEST_F(WaveOutTest, SelectingAnotherCellClosesTheOutputAndFollowsTheCell) {
    Put({1, 1, 1, 1, 1});
    testing_ui::ProcessEvents();
    ASSERT_TRUE(wave->IsWaveOpen()) << "cell 1 plays camera 0 already";
    ASSERT_EQ(owner.playbackCalls.size(), 1u);
    EXPECT_EQ(owner.playbackCalls.back(), std::make_pair(1, 0));

    owner.selectedCell = 3;
    mixer->Change();
    testing_ui::ProcessEvents();
    EXPECT_FALSE(wave->IsWaveOpen());
    EXPECT_EQ(state.load(), liveview::kAudioStopped);
    ASSERT_EQ(owner.playbackCalls.size(), 2u);
    EXPECT_EQ(owner.playbackCalls.back(), std::make_pair(1, 2)) << "camera of cell 3";

    // The new camera's frames open the output again and it stays open.
    Put({1, 1, 1, 1, 1});
    testing_ui::ProcessEvents();
    EXPECT_TRUE(wave->IsWaveOpen());
}

// The playback thread puts frames while the window's thread hands blocks back and closes the
// output now and then: the queue and the blocks are shared under the window's locks, so every
// block reaches the device whole and the window ends empty.
TEST_F(WaveOutTest, FramesFromThePlaybackThreadMeetClosesOnTheWindowThread) {
    constexpr uint32_t kFrames = 400;
    std::atomic<bool> done{false};
    std::thread playback([&] {
        for (uint32_t n = 1; n <= kFrames; ++n) {
            auto frame = AudioFrame(1 + static_cast<int>(n % 4), n);
            wave->PutFrame(frame.get());
        }
        done = true;
    });
    for (int step = 0; step < 100000 && (step < 600 || !done); ++step) {
        testing_ui::AdvanceTime(10);
        wave->Output().Service();
        testing_ui::ProcessEvents();
        if (step % 7 == 0)
            wave->CloseWave();
    }
    playback.join();
    // Five more open the output (whatever the last close left) and everything plays out.
    Put({1, 1, 1, 1, 1});
    EXPECT_TRUE(PlayOut());
    EXPECT_GE(sink->FramesTaken(), 5u * plat::audio::kGsmSamplesPerBlock);
    EXPECT_EQ(sink->FramesTaken() % plat::audio::kGsmSamplesPerBlock, 0u) << "whole blocks only";
    EXPECT_FALSE(wave->IsWaveOpen());
    EXPECT_EQ(wave->GetBufferedCount(), 0) << "the queue ran dry";
    EXPECT_EQ(wave->IsBufferCreated(), 0);
}

TEST_F(WaveOutTest, WindowTextsAndChannelPopup) {
    EXPECT_EQ(wave->GetWindowText(), "Audio play");
    EXPECT_EQ(wave->GetDlgItemText(CWaveOut::IDC_ENABLE), "Enable");
    EXPECT_EQ(wave->GetDlgItemText(CWaveOut::IDC_VOLUME_GROUP), "Volume control");
    EXPECT_EQ(wave->GetDlgItemText(CWaveOut::IDC_CANCEL), "&Cancel");
    EXPECT_FALSE(wave->GetDlgItem(CWaveOut::IDC_VOLUME)->IsWindowEnabled());
    EXPECT_FALSE(wave->GetDlgItem(CWaveOut::IDC_ENABLE)->IsWindowEnabled());
    EXPECT_FALSE(wave->GetDlgItem(CWaveOut::IDC_DEFAULT)->IsWindowVisible());
    EXPECT_FALSE(wave->IsWindowVisible()) << "out of sight until the main window calls it up";

    // The main window's "Audio Play Set" shows it.
    wave->SetWindowPos(&CWnd::wndTopMost, 592, 23, 208, 288, SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();
    CChannelSelectDlg* popup = wave->GetChannelPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(popup->GetSelectionMask(), 1u);
    EXPECT_EQ(popup->IsDlgButtonChecked(CChannelSelectDlg::IDC_CHANNEL_FIRST), BST_CHECKED);
    for (int n = 0; n < CChannelSelectDlg::kChannels; ++n)
        EXPECT_TRUE(popup->GetDlgItem(CChannelSelectDlg::IDC_CHANNEL_FIRST + n)->IsWindowVisible()) << n;

    ASSERT_TRUE(testing_ui::ClickControl(*popup, CChannelSelectDlg::IDC_CHANNEL_FIRST + 10));
    EXPECT_EQ(popup->GetSelectionMask(), 1u << 10);
    for (int n = 0; n < CChannelSelectDlg::kChannels; ++n)
        EXPECT_EQ(popup->IsDlgButtonChecked(CChannelSelectDlg::IDC_CHANNEL_FIRST + n),
                  n == 10 ? BST_CHECKED : BST_UNCHECKED)
            << "single mode: channel 11 alone, box " << n;

    ASSERT_TRUE(testing_ui::ClickControl(*wave, CWaveOut::IDC_CANCEL));
    EXPECT_FALSE(wave->IsWindowVisible()) << "Cancel hides the window";
}

// The channel popup stands above the place group, but its first row of boxes (1 and 9) is drawn
// whole: the popup's top rows appear in the window's picture as the popup draws them.
TEST_F(WaveOutTest, TheChannelPopupsFirstRowIsDrawnWhole) {
    wave->SetWindowPos(&CWnd::wndTopMost, 592, 23, 208, 288, SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();
    CChannelSelectDlg* popup = wave->GetChannelPopup();
    ASSERT_NE(popup, nullptr);
    CRect r;
    popup->GetWindowRect(&r);
    wave->ScreenToClient(&r);
    ASSERT_GE(r.top, 0) << "the popup's top is above the window's";
    CRect first;
    popup->GetDlgItem(CChannelSelectDlg::IDC_CHANNEL_FIRST)->GetWindowRect(&first);
    popup->ScreenToClient(&first);
    const QImage window = testing_ui::Grab(*wave);
    const QImage alone = testing_ui::Grab(*popup);
    // The rows from the popup's top through the first box's top edge and two more.
    int differing = 0;
    for (int y = 0; y <= first.top + 2; ++y)
        for (int x = 0; x < alone.width(); ++x)
            if ((window.pixel(r.left + x, r.top + y) & 0xFFFFFF) != (alone.pixel(x, y) & 0xFFFFFF))
                ++differing;
    EXPECT_EQ(differing, 0);
}

// The channel boxes stand inside the place group, below the line of its frame: the frame runs
// through none of them.
TEST_F(WaveOutTest, TheChannelBoxesStandInsideTheirGroupBelowItsFrameLine) {
    wave->SetWindowPos(&CWnd::wndTopMost, 592, 23, 208, 288, SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();
    CChannelSelectDlg* popup = wave->GetChannelPopup();
    ASSERT_NE(popup, nullptr);
    CRect group;
    wave->GetDlgItem(CWaveOut::IDC_CHANNEL_PLACE)->GetWindowRect(&group);
    CRect cell(0, 0, 0, 8);
    wave->MapDialogRect(&cell);
    const int frameLine = group.top + cell.Height() / 2;
    for (int n = 0; n < CChannelSelectDlg::kChannels; ++n) {
        CRect box;
        popup->GetDlgItem(CChannelSelectDlg::IDC_CHANNEL_FIRST + n)->GetWindowRect(&box);
        EXPECT_GT(box.top, frameLine) << "box " << n + 1 << " is crossed by the frame's top line";
        EXPECT_GT(box.left, group.left) << "box " << n + 1;
        EXPECT_LT(box.right, group.right) << "box " << n + 1;
        EXPECT_LT(box.bottom, group.bottom) << "box " << n + 1;
    }
}

TEST(ChannelSelectDlgTest, ChannelCountHidesTheBoxesBeyondIt) {
    testing_ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 300), nullptr, 0));
    const struct {
        int count;
        int mode;
        int visible;
        uint16_t maskAfterClick; // after a click on channel 3
    } cases[] = {
        {4, CChannelSelectDlg::kModeSingle, 4, 1u << 2},
        {8, CChannelSelectDlg::kModeSingle, 8, 1u << 2},
        {16, CChannelSelectDlg::kModeSingle, 16, 1u << 2},
        {16, CChannelSelectDlg::kModeNone, 16, 1u},
    };
    for (const auto& c : cases) {
        CChannelSelectDlg popup(c.mode, c.count, &parent);
        popup.ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        for (int n = 0; n < CChannelSelectDlg::kChannels; ++n)
            EXPECT_EQ(popup.GetDlgItem(CChannelSelectDlg::IDC_CHANNEL_FIRST + n)->IsWindowVisible() != FALSE,
                      n < c.visible)
                << "count " << c.count << " box " << n;
        ASSERT_TRUE(testing_ui::ClickControl(popup, CChannelSelectDlg::IDC_CHANNEL_FIRST + 2));
        EXPECT_EQ(popup.GetSelectionMask(), c.maskAfterClick) << "count " << c.count << " mode " << c.mode;
    }
    parent.DestroyWindow();
}

} // namespace
