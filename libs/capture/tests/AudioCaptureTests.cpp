/*
 * Tests the audio side of capture on a simulated board and sound device, moving the board clock by
 * hand so that sample positions can be worked out in advance. Channel samples reach BX4032Audio in
 * blocks of 8192 bytes and are gathered into one-second buffers announced by an event, while the
 * camera chosen for listening also goes through CWaveOut to the sound device. The video side opens
 * the board, so Open() has to come before the audio object can attach. Playback is waited for in
 * real time, unlike the board steps. The last group of tests uses CWaveOut without a board.
 */
#include "CaptureTestSupport.h"

#include "libs/capture/BX4032Audio.h"
#include "libs/capture/BX4032AudioCapturer.h"
#include "libs/capture/WaveOut.h"
#include "platform/capture/SimAudioChannel.h"
#include "platform/capture/Ulmora.h"

#include <thread>

namespace {

using namespace capture_test;
using plat::capture::SimAudioChannel;

constexpr uint32_t kWaitMs = 5000; // bound on real-time waits for the capture threads

// Joins two bytes into one sample, low byte first: 0x34 followed by 0x12 gives 0x1234. The index
// counts samples, so the byte offset is twice as large.
uint16_t SampleAt(const BYTE* buffer, size_t i) {
    return static_cast<uint16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8);
}

// True when the buffer holds channel's samples first, first + 1, ... (22,050 of them).
::testing::AssertionResult HoldsSecond(const BYTE* buffer, uint32_t channel, uint64_t first) {
    // GetBufferRegister answers null once the board is gone, so a missing buffer is turned into a
    // test failure instead of being read.
    if (!buffer)
        return ::testing::AssertionFailure() << "no buffer";
    for (size_t i = 0; i < plat::capture::kAudioBytesPerSecond / 2; ++i) {
        if (SampleAt(buffer, i) != SimAudioChannel::Sample(channel, first + i))
            return ::testing::AssertionFailure() << "sample " << i << " is " << SampleAt(buffer, i);
    }
    return ::testing::AssertionSuccess();
}

class AudioTest : public CaptureTest {
protected:
    void TearDown() override {
        // The audio object goes while the board is still open, because the base class's TearDown
        // releases the video capturer that holds it.
        m_audio.reset();
        CaptureTest::TearDown();
    }

    // Needs Open() first, as Initiate fails without a board. The mask has one bit per camera, so
    // 0x0004 makes camera 2 active. The fixture keeps ownership of the returned object. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    BX4032AudioCapturer* OpenAudio(unsigned short mask) {
        m_audio = std::make_unique<BX4032AudioCapturer>();
        m_audio->set_active_audio_ch(mask);
        EXPECT_TRUE(m_audio->Initiate(0));
        return m_audio.get();
    }

    // Steps the board through one audio block; answers whether camera's second event came.
    bool NextBlock(ULONG camera) {
        SimBoard::Instance().Step();
        // A wait of 0 just polls. Tests expect false on the block after a signalled one, so a
        // successful wait has to use the signal up.
        return m_audio->GetBX4032Audio()->GetHandleEvent(camera)->Wait(0) == plat::kWaitObject0;
    }

    std::unique_ptr<BX4032AudioCapturer> m_audio;
};

TEST_F(AudioTest, AttachesOnlyToAnOpenBoardAndSetsUpItsChannels) {
    // The same object is tried before and after the board opens: a failed Initiate must leave it
    // able to attach later.
    BX4032Audio early;
    EXPECT_FALSE(early.Initiate(0));
    EXPECT_EQ(early.GetHandleEvent(0), nullptr);
    EXPECT_FALSE(early.StartCapture(0, false));
    Open();
    EXPECT_TRUE(early.Initiate(0));
    for (uint32_t ch = 0; ch < 16; ++ch) {
        const auto setup = SimBoard::Instance().AudioSetup(ch);
        ASSERT_TRUE(setup.set) << ch;
        EXPECT_EQ(setup.a, 3u);
        EXPECT_EQ(setup.b, 255u);
        EXPECT_EQ(setup.c, ch < 8 ? 1u : 0u) << ch;
    }
    EXPECT_TRUE(Board()->HasLiveOutput());
    EXPECT_TRUE(SimWaveDevice::Instance().IsOpen());
    EXPECT_EQ(SimWaveDevice::Instance().Format().nSamplesPerSec, 22528u);
    // 45056 is 22528 x 2, one channel of two-byte samples.
    EXPECT_EQ(SimWaveDevice::Instance().Format().nAvgBytesPerSec, 45056u);
}

TEST_F(AudioTest, CapturerCountsPacketsOnlyOnceInitiated) {
    BX4032AudioCapturer capturer;
    EXPECT_EQ(capturer.get_audio_packet_cnt(0), 0);
    EXPECT_FALSE(capturer.Initiate(0)); // no board open yet
    EXPECT_EQ(capturer.GetBX4032Audio(), nullptr);
    EXPECT_FALSE(capturer.StartCapture(0));
    Open();
    ASSERT_TRUE(capturer.Initiate(0));
    EXPECT_EQ(capturer.get_audio_packet_cnt(0), 5);
    EXPECT_TRUE(capturer.StartCapture(0));
    EXPECT_TRUE(capturer.IsCaptureStarted(0));
    EXPECT_TRUE(SimBoard::Instance().AudioRunning());
    capturer.StopCapture(0);
    EXPECT_FALSE(capturer.IsCaptureStarted(0));
    EXPECT_FALSE(SimBoard::Instance().AudioRunning());
}

TEST_F(AudioTest, OneSecondBuffersStartAtTheWallClockSecond) {
    Open();
    BX4032AudioCapturer* audio = OpenAudio(0xFFFF);
    ASSERT_TRUE(audio->StartCapture(0));
    // Blocks of 8192 bytes (4096 samples) start every 185.76 ms from 0.000 s. Block 6, at
    // 1.114 s, closes second 0: 22,050 samples from sample 0. Block 11, at 2.043 s, closes second 1,
    // which began 114 ms (114 x 22 samples) before block 6: at sample 6 x 4096 - 2508 = 22068.
    for (int block = 0; block < 6; ++block)
        EXPECT_FALSE(NextBlock(0)) << block;
    // Block 6 is the first to start past the 1.000 s mark: block 5 starts at 928.8 ms and block 6
    // at 1114.6 ms.
    ASSERT_TRUE(NextBlock(0));
    void* buffer = nullptr;
    // The address is fetched once and read again after later seconds, so a camera's buffer has to
    // stay in the same place.
    ASSERT_TRUE(audio->GetBuffer(0, nullptr, &buffer));
    EXPECT_TRUE(HoldsSecond(static_cast<const BYTE*>(buffer), 0, 0));
    EXPECT_TRUE(HoldsSecond(static_cast<const BYTE*>(audio->GetBX4032Audio()->GetBufferRegister(9)), 9, 0));
    for (int block = 7; block < 11; ++block)
        EXPECT_FALSE(NextBlock(0)) << block;
    ASSERT_TRUE(NextBlock(0));
    // Second 0 ended with sample 22049, so samples 22050 to 22067 are in neither buffer: a second
    // is placed by the clock and does not simply follow on from the last one.
    EXPECT_TRUE(HoldsSecond(static_cast<const BYTE*>(buffer), 0, 22068));
    // Block 17 at 3.158 s closes second 2, begun 43 ms before block 11; the ring wrapped meanwhile.
    for (int block = 12; block < 17; ++block)
        EXPECT_FALSE(NextBlock(0)) << block;
    ASSERT_TRUE(NextBlock(0));
    // This is sample 44110, while second 1 ran through 44117, so here eight samples appear in both
    // buffers.
    EXPECT_TRUE(HoldsSecond(static_cast<const BYTE*>(buffer), 0, 11 * 4096 - 43 * 22));
    EXPECT_EQ(SimBoard::Instance().AudioOverruns(), 0u);
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 0u);
}

TEST_F(AudioTest, AudioStartedLateInASecondWaitsForABlockNearTheStartOfOne) {
    Open();
    OpenAudio(0x0001);
    SimBoard::Instance().Advance(150);
    ASSERT_TRUE(m_audio->StartCapture(0));
    // Blocks start at 0.150, 0.336, 0.522, 0.707 and 0.893 s: none within 100 ms of a second.
    // Block 5 at 1.078 s is (78 ms in); block 10 at 2.008 s closes second 1, which began at
    // sample 5 x 4096 - 78 x 22 = 18764 of the channel.
    for (int block = 0; block < 10; ++block)
        EXPECT_FALSE(NextBlock(0)) << block;
    ASSERT_TRUE(NextBlock(0));
    EXPECT_TRUE(
        HoldsSecond(static_cast<const BYTE*>(m_audio->GetBX4032Audio()->GetBufferRegister(0)), 0, 18764));
}

TEST_F(AudioTest, LiveAudioPlaysTheChosenCameraBlockByBlockInOrder) {
    BX4032Video* video = Open();
    OpenAudio(0x0004);
    // Choosing camera 2 for listening is separate from the mask; its bit in 0x0004 has to be set
    // as well for it to be heard.
    video->SwitchLiveAudio(2, true);
    ASSERT_TRUE(m_audio->StartCapture(0));
    constexpr int kBlocks = 12;
    for (int block = 1; block <= kBlocks; ++block) {
        SimBoard::Instance().Step();
        // Waiting after each step lets playback catch up before the clock moves on, so the byte
        // count can be checked block by block.
        ASSERT_TRUE(SimWaveDevice::Instance().WaitPlayed(static_cast<size_t>(block) * 8192, kWaitMs))
            << block;
    }
    const auto played = SimWaveDevice::Instance().Played();
    ASSERT_EQ(played.size(), static_cast<size_t>(kBlocks) * 8192);
    for (size_t i = 0; i < played.size() / 2; ++i)
        ASSERT_EQ(SampleAt(played.data(), i), SimAudioChannel::Sample(2, i)) << i;
}

TEST_F(AudioTest, CameraOutsideTheActiveMaskIsNeitherBufferedNorHeard) {
    BX4032Video* video = Open();
    OpenAudio(0x0001);
    video->SwitchLiveAudio(1, true);
    ASSERT_TRUE(m_audio->StartCapture(0));
    HANDLE event1 = m_audio->GetBX4032Audio()->GetHandleEvent(1);
    // Twelve steps cover blocks 0 to 11, among them 6 and 11, which would close seconds 0 and 1
    // for an active camera.
    for (int block = 0; block < 12; ++block) {
        SimBoard::Instance().Step();
        EXPECT_EQ(event1->Wait(0), plat::kWaitTimeout) << block;
    }
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 0u); // its blocks were still taken
    // Once its bit is set, the very next block is heard, and nothing before it was.
    m_audio->set_active_audio_ch(0x0003);
    SimBoard::Instance().Step();
    ASSERT_TRUE(SimWaveDevice::Instance().WaitPlayed(8192, kWaitMs));
    const auto played = SimWaveDevice::Instance().Played();
    ASSERT_EQ(played.size(), 8192u);
    // Blocks 0 to 11 went by unheard, so the first sample played is number 49152.
    EXPECT_EQ(SampleAt(played.data(), 0), SimAudioChannel::Sample(1, 12 * 4096));
}

TEST_F(AudioTest, LiveOutputThatFailsToOpenLeavesCaptureWorking) {
    SimWaveDevice::Config config;
    config.failOpen = true;
    // The device has to be told to refuse before Open() and OpenAudio run, since the output is
    // opened on the way.
    SimWaveDevice::Instance().Reset(config);
    BX4032Video* video = Open();
    OpenAudio(0x0001);
    video->SwitchLiveAudio(0, true);
    EXPECT_NE(std::find(m_debug.begin(), m_debug.end(), "waveOutOpen fail\n"), m_debug.end());
    ASSERT_TRUE(m_audio->StartCapture(0));
    // Each step overwrites the flag, so what counts is the seventh one, block 6, which closes
    // second 0.
    bool second = false;
    for (int block = 0; block < 7; ++block)
        second = NextBlock(0);
    EXPECT_TRUE(second);
    EXPECT_EQ(SimWaveDevice::Instance().PlayedBytes(), 0u);
}

TEST_F(AudioTest, VideoStartRestartsRunningAudio) {
    BX4032Video* video = Open();
    OpenAudio(0x0001);
    ASSERT_TRUE(m_audio->StartCapture(0));
    // Clearing the record leaves out the audio start just made, so both starts found below come
    // from the video start.
    SimBoard::Instance().ClearCalls();
    ASSERT_TRUE(video->StartCapture(3, false));
    std::vector<uint32_t> starts;
    for (const auto& call : SimBoard::Instance().Calls()) {
        if (call.ordinal == ulmora::kOrdStart)
            starts.push_back(call.args[0]);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{ulmora::kCodeVideo, ulmora::kCodeAudio}));
}

TEST_F(AudioTest, AudioObjectOutlivingTheBoardIsDetached) {
    Open();
    OpenAudio(0x0001);
    ASSERT_TRUE(m_audio->StartCapture(0));
    // The pointer stays usable after the board closes because m_audio still owns the object. After
    // the second Initiate the test fetches it afresh.
    BX4032Audio* audio = m_audio->GetBX4032Audio();
    m_capturer->Release(); // the video side closes the board first
    EXPECT_FALSE(SimBoard::Instance().AudioRunning());
    EXPECT_EQ(audio->GetHandleEvent(0), nullptr);
    EXPECT_EQ(audio->GetBufferRegister(0), nullptr);
    EXPECT_FALSE(audio->IsCaptureStarted(0));
    EXPECT_FALSE(audio->StartCapture(0, false));
    // A board opened again is not the one it attached to.
    Open();
    EXPECT_EQ(audio->GetHandleEvent(0), nullptr);
    EXPECT_TRUE(m_audio->Initiate(0));
    EXPECT_NE(m_audio->GetBX4032Audio()->GetHandleEvent(0), nullptr);
}

TEST_F(AudioTest, VolumeIsSetOnlyOnADeviceWithAVolumeControl) {
    struct Case {
        UINT devices;
        bool hasVolume;
        bool failCaps;
        int answer;
    };
    const Case cases[] = {{1, true, false, 1}, {0, true, false, 0}, {1, false, false, 0}, {1, true, true, 0}};
    // This object is never initiated, so the volume call and the audio count have to work without
    // an open board.
    BX4032Video video;
    for (const Case& c : cases) {
        SimWaveDevice::Config config;
        config.deviceCount = c.devices;
        config.hasVolume = c.hasVolume;
        config.failCaps = c.failCaps;
        SimWaveDevice::Instance().Reset(config);
        EXPECT_EQ(video.change_audio_volume(0x40008000u), c.answer);
        // A refused call must leave the volume at the 0xFFFFFFFF seen after Reset. Resetting in
        // each round keeps the first case's 0x40008000 from carrying over.
        EXPECT_EQ(SimWaveDevice::Instance().Volume(), c.answer ? 0x40008000u : 0xFFFFFFFFu);
    }
    EXPECT_EQ(video.get_current_num_audio(), 8u);
}

// ---- The live-audio output on its own.

class WaveOutTest : public CaptureTest {
protected:
    // Values count up from first and wrap at 256, so a misplaced copy shows up as a wrong value.
    std::vector<BYTE> Bytes(size_t n, BYTE first) {
        std::vector<BYTE> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = static_cast<BYTE>(first + i);
        return data;
    }
};

// The output is a ring of sixteen blocks of 8192 bytes. A block goes to the device when it is
// full, and the writer moves on to the next one.
TEST_F(WaveOutTest, AFullBlockIsQueuedAndTheNextOneBecomesCurrent) {
    CWaveOut out;
    ASSERT_EQ(out.Open(), 1);
    EXPECT_EQ(out.FreeBlocks(), 16);
    const auto block = Bytes(8192, 0);
    EXPECT_EQ(out.Write(block.data(), 8192), 1);
    EXPECT_EQ(SimWaveDevice::Instance().PlayedBytes(), 8192u);
    EXPECT_EQ(out.CurrentBlock(), 1u);
    EXPECT_EQ(out.BytesInBlock(1), 0u);
    EXPECT_EQ(out.FreeBlocks(), 16); // the device gave it back
    // Smaller writes gather in the current block until it is full.
    const auto part = Bytes(5000, 7);
    EXPECT_EQ(out.Write(part.data(), 5000), 1);
    EXPECT_EQ(SimWaveDevice::Instance().PlayedBytes(), 8192u);
    EXPECT_EQ(out.Write(part.data(), 5000), 1);
    EXPECT_EQ(SimWaveDevice::Instance().PlayedBytes(), 16384u);
    EXPECT_EQ(out.CurrentBlock(), 2u);
    // 10000 bytes went in, 8192 of them completed block 1, and the remaining 1808 start block 2.
    EXPECT_EQ(out.BytesInBlock(2), 10000u - 8192u);
    const auto played = SimWaveDevice::Instance().Played();
    EXPECT_EQ(played[8192], 7);
    EXPECT_EQ(played[8192 + 5000], 7); // the second write continues where the first stopped
    EXPECT_EQ(out.Write(nullptr, 0), 1);
    EXPECT_EQ(out.Write(nullptr, 10), 0);
    out.Close();
    EXPECT_FALSE(SimWaveDevice::Instance().IsOpen());
    EXPECT_EQ(out.Write(part.data(), 10), 0);
}

TEST_F(WaveOutTest, WithoutADeviceNothingIsTaken) {
    SimWaveDevice::Config config;
    config.deviceCount = 0;
    SimWaveDevice::Instance().Reset(config);
    CWaveOut out;
    EXPECT_EQ(out.Open(), 0);
    EXPECT_EQ(m_debug, (std::vector<std::string>{"waveOutOpen fail\n"}));
    const auto data = Bytes(100, 0);
    EXPECT_EQ(out.Write(data.data(), 100), 0);
    out.Close();
}

TEST_F(WaveOutTest, WriterWaitsWhileTheDeviceHoldsEveryBlock) {
    SimWaveDevice::Config config;
    // The device now keeps its blocks until ReleaseBlocks is called, so the test decides when the
    // ring has room.
    config.holdBlocks = true;
    SimWaveDevice::Instance().Reset(config);
    CWaveOut out;
    ASSERT_EQ(out.Open(), 1);
    const auto data = Bytes(17 * 8192, 0);
    // Set by the writer thread when Write returns, and read here after the join, so the two
    // threads do not touch it at once.
    int written = -1;
    std::thread writer([&] { written = out.Write(data.data(), static_cast<uint32_t>(data.size())); });
    // Sixteen blocks go to the device; then the writer waits for one to come back.
    ASSERT_TRUE(SimWaveDevice::Instance().WaitPlayed(16 * 8192, kWaitMs));
    EXPECT_EQ(SimWaveDevice::Instance().QueuedBlocks(), 16u);
    EXPECT_EQ(SimWaveDevice::Instance().ReleaseBlocks(1), 1u);
    ASSERT_TRUE(SimWaveDevice::Instance().WaitPlayed(17 * 8192, kWaitMs));
    SimWaveDevice::Instance().ReleaseBlocks(1); // the 17th filled the ring again
    writer.join();
    EXPECT_EQ(written, 1);
    // Seventeen blocks went through a ring of sixteen, which leaves block 1 current.
    EXPECT_EQ(out.CurrentBlock(), 1u);
    // Fifteen blocks are still held (16 - 1 + 1 - 1), and Close would wait for them.
    SimWaveDevice::Instance().ReleaseBlocks(16);
    out.Close();
}

TEST_F(WaveOutTest, CloseWaitsUntilTheDeviceReturnedEveryBlock) {
    SimWaveDevice::Config config;
    config.holdBlocks = true;
    SimWaveDevice::Instance().Reset(config);
    CWaveOut out;
    ASSERT_EQ(out.Open(), 1);
    const auto data = Bytes(3 * 8192, 0);
    ASSERT_EQ(out.Write(data.data(), static_cast<uint32_t>(data.size())), 1);
    EXPECT_EQ(SimWaveDevice::Instance().QueuedBlocks(), 3u);
    // Close gets its own thread because it blocks until the three releases below. A release may
    // come before or after Close begins; the outcome is the same.
    std::thread closer([&] { out.Close(); });
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(SimWaveDevice::Instance().ReleaseBlocks(1), 1u);
    closer.join();
    EXPECT_FALSE(SimWaveDevice::Instance().IsOpen());
    EXPECT_EQ(SimWaveDevice::Instance().QueuedAtClose(), 0u);
}

TEST_F(WaveOutTest, DeletingAnOpenOutputClosesIt) {
    // Held by pointer so that the destructor runs at reset(), while the test can still ask the
    // device about it.
    auto out = std::make_unique<CWaveOut>();
    ASSERT_EQ(out->Open(), 1);
    out.reset();
    EXPECT_FALSE(SimWaveDevice::Instance().IsOpen());
}

} // namespace
