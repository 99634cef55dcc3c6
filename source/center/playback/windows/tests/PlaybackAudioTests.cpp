// The audio output window as the playback audio object of the local playback threads drives it:
// the window on the system's sound output chosen by DZ_AUDIO_SINK=null, its blocks handed back on
// the manual clock. Nothing is heard and the audio object's state stays stopped while the window
// collects; the fifth frame starts it, the state word it shares turns to playing, and every frame
// is heard whole and in order; pause and resume reach the device.
#include "libs/engine/PlayAudio2.h"
#include "platform/audio/NullAudioSink.h"
#include "platform/audio/WaveDecoder.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/liveview/windows/WaveOutOwner.h"
#include "source/center/playback/PlayAudioOut.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/UiTest.h"

#include <memory>
#include <vector>

namespace {

using liveview::CWaveOut;
using plat::audio::kGsmBlockAlign;

// A recorded frame of camera 10 with blocks GSM blocks of sound; its bytes differ from frame to
// frame so that the order of what is heard shows.
std::unique_ptr<CVFrame2> SoundFrame(int blocks, uint32_t number) {
    std::vector<BYTE> audio(static_cast<size_t>(blocks) * kGsmBlockAlign);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<BYTE>(number * 53 + i * 7);
    CSIBoxIndex header;
    header.FrameID.dwDayCamera = 0x0A000000 | 739012;
    header.FrameID.dwCSecPDay = number;
    header.dwFlags = VF_FLAG_AUDIO;
    header.dwDataLen = 4 + 4 + static_cast<uint32_t>(audio.size());
    header.byAudioFormat = 1;
    header.byCodecType = 151;
    auto frame = std::make_unique<CVFrame2>();
    EXPECT_EQ(frame->Create(&header, nullptr, nullptr, 0, audio.data(), static_cast<long>(audio.size())), 1);
    return frame;
}

class PlaybackAudioTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        CWaveOut::Options options; // no sink given: the system's, which the environment makes null
        options.serviceThread = false;
        wave = std::make_unique<CWaveOut>(nullptr, nullptr, std::move(options));
        sink = dynamic_cast<plat::audio::NullAudioSink*>(wave->Output().Sink());
        ASSERT_NE(sink, nullptr);
        audio.AttachOutput(wave.get());
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        wave.reset();
        UiTest::TearDown();
    }
    void Put(int blocks) {
        auto frame = SoundFrame(blocks, ++numbered);
        BYTE* data = nullptr;
        long length = 0;
        frame->GetAudioBuffer(&data, &length);
        heard.insert(heard.end(), data, data + length);
        audio.PutFrame(frame.get());
    }
    // Lets the clock run until the window has closed its output; false when it is still open.
    bool PlayOut() {
        for (int step = 0; step < 1000 && wave->IsWaveOpen(); ++step) {
            testing_ui::AdvanceTime(20);
            wave->Output().Service();
            testing_ui::ProcessEvents();
        }
        return !wave->IsWaveOpen();
    }
    std::vector<int16_t> Expected() const {
        plat::audio::WaveFormat format;
        EXPECT_TRUE(plat::audio::GetDriverFormat(plat::audio::kWaveFormatGsm610, &format));
        plat::audio::WaveDecoder decoder;
        EXPECT_TRUE(decoder.Open(format));
        std::vector<int16_t> samples;
        decoder.Decode(heard.data(), heard.size(), samples);
        return samples;
    }

    testing_support::ScopedEnv nullSink{"DZ_AUDIO_SINK", "null"};
    std::unique_ptr<CWaveOut> wave;
    plat::audio::NullAudioSink* sink = nullptr;
    CPlayAudioOut audio;
    uint32_t numbered = 0;
    std::vector<BYTE> heard;
};

TEST_F(PlaybackAudioTest, NothingIsHeardUntilTheWindowStartsThenEveryFrameInOrder) {
    for (int i = 0; i < CWaveOut::kOpenAtFrames - 1; ++i)
        Put(1 + i % 2);
    EXPECT_EQ(audio.IsBufferCreated(), 1) << "the window collects";
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStateStopped);
    EXPECT_FALSE(sink->IsOpen());
    EXPECT_TRUE(sink->Samples().empty());
    EXPECT_EQ(audio.GetAudioFrameID(), nullptr);
    CSIBoxFrameID video;
    video.dwDayCamera = 0x0A000000 | 739012;
    video.dwCSecPDay = 4;
    int gap = 77;
    EXPECT_EQ(audio.GetFrameGap(&video, &gap), 1) << "no sound is heard yet";
    EXPECT_EQ(gap, 77);

    Put(3); // the fifth starts the window
    EXPECT_EQ(audio.IsBufferCreated(), 0);
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePlaying) << "the window wrote the shared word";
    EXPECT_TRUE(sink->IsOpen());
    ASSERT_NE(audio.GetAudioFrameID(), nullptr);
    EXPECT_EQ(audio.GetAudioFrameID()->dwCSecPDay, 1u) << "the first frame is heard first";
    EXPECT_EQ(audio.GetFrameGap(&video, &gap), 1) << "a picture later than the sound heard";
    EXPECT_EQ(gap, 77);
    video.dwCSecPDay = 0;
    ASSERT_EQ(audio.GetFrameGap(&video, &gap), 0);
    EXPECT_EQ(gap, -1) << "the picture is a hundredth behind the sound heard";

    audio.Pause();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePaused);
    EXPECT_TRUE(wave->Output().IsPaused());
    Put(2);
    audio.Resume();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePlaying);
    EXPECT_FALSE(wave->Output().IsPaused());
    Put(1);

    ASSERT_TRUE(PlayOut()) << "the queue ran dry and the window closed its output";
    EXPECT_EQ(sink->Samples(), Expected()) << "all seven frames, whole and in order";
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStateStopped);
    EXPECT_EQ(audio.GetAudioFrameID(), nullptr);
}

} // namespace
