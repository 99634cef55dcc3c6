/*
 * Checks the wave formats, the decoder and the output against a null sink whose time moves by a
 * hand-driven clock. GsmTone makes real GSM input with libavcodec's encoder, so the tests that use
 * it need that encoder. The WaveOutput fixture opens without a service thread and calls Service
 * itself, which makes the moment a block returns exact. The later tests let the thread run, or
 * destroy the output while its callback keeps writing, and the last one checks the choice of the
 * system sink.
 */
#include "platform/audio/NullAudioSink.h"
#include "platform/audio/WaveDecoder.h"
#include "platform/audio/WaveFormat.h"
#include "platform/audio/WaveOut.h"
#include "platform/base/Clock.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace plat::audio;

namespace {

// Drives the tick count by hand for the life of a test.
struct ManualClock {
    ManualClock() { plat::manual_clock::Enable(1000, std::chrono::system_clock::time_point{}); }
    ~ManualClock() { plat::manual_clock::Disable(); }
};

WaveFormat Gsm() {
    WaveFormat f;
    EXPECT_TRUE(GetDriverFormat(kWaveFormatGsm610, &f));
    return f;
}

// GSM 6.10 blocks of a 400 Hz tone, made with libavcodec's encoder in the wave (MS) form.
std::vector<uint8_t> GsmTone(int blocks) {
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GSM_MS);
    // Without the encoder the result is empty, and the callers' size checks fail the test rather
    // than going on with no data.
    if (!codec)
        return out;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = 8000;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, 1);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return out;
    }
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    for (int b = 0; b < blocks; ++b) {
        f->nb_samples = c->frame_size;
        f->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        av_frame_get_buffer(f, 0);
        auto* s = reinterpret_cast<int16_t*>(f->data[0]);
        // The sample index runs on across blocks, so the sine has no jump where one block meets
        // the next; a period is 8000 / 400 = 20 samples.
        for (int i = 0; i < c->frame_size; ++i)
            s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 400 * (b * c->frame_size + i) / 8000.0));
        avcodec_send_frame(c, f);
        while (avcodec_receive_packet(c, p) == 0) {
            out.insert(out.end(), p->data, p->data + p->size);
            av_packet_unref(p);
        }
        av_frame_unref(f);
    }
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

} // namespace

TEST(WaveFormats, DriverFormatOfEachTag) {
    WaveFormat f;
    ASSERT_TRUE(GetDriverFormat(kWaveFormatGsm610, &f));
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 8000u);
    EXPECT_EQ(f.avgBytesPerSec, 1625u);
    EXPECT_EQ(f.blockAlign, 65);
    EXPECT_EQ(f.samplesPerBlock, 320);
    EXPECT_TRUE(IsPlayableFormat(f));
    ASSERT_TRUE(GetDriverFormat(kWaveFormatPcm, &f));
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_TRUE(IsPlayableFormat(f));
    WaveFormat untouched;
    EXPECT_FALSE(GetDriverFormat(0x55, &untouched));
    EXPECT_EQ(untouched.tag, 0);
    // One 16-bit mono frame is 2 bytes, so 3 no longer matches.
    f.blockAlign = 3;
    EXPECT_FALSE(IsPlayableFormat(f));
}

TEST(WaveDecoding, GsmToneComesBackAsTheTone) {
    const std::vector<uint8_t> gsm = GsmTone(25);
    ASSERT_EQ(gsm.size(), 25u * 65);
    WaveDecoder decoder;
    ASSERT_TRUE(decoder.Open(Gsm()));
    std::vector<int16_t> pcm;
    // One second, plus a part block that is dropped.
    std::vector<uint8_t> bytes = gsm;
    // 1625 bytes of sound plus 20 make 25 whole blocks, 25 * 320 = 8000 samples.
    bytes.resize(bytes.size() + 20, 0);
    EXPECT_EQ(decoder.Decode(bytes.data(), bytes.size(), pcm), 8000u);
    ASSERT_EQ(pcm.size(), 8000u);
    // After the codec's start-up the tone's loudness is back (GSM keeps the waveform roughly).
    double energy = 0;
    for (size_t i = 1000; i < pcm.size(); ++i)
        energy += double(pcm[i]) * pcm[i];
    const double rms = std::sqrt(energy / double(pcm.size() - 1000));
    // A sine of amplitude 8000 has an RMS of about 5657, so the bounds are about 2828 and 8485:
    // wide enough for a lossy codec, yet silence fails.
    EXPECT_GT(rms, 8000 / std::sqrt(2.0) * 0.5);
    EXPECT_LT(rms, 8000 / std::sqrt(2.0) * 1.5);
}

TEST(WaveDecoding, BrokenBlocksGiveTheirLengthOfSound) {
    WaveDecoder decoder;
    ASSERT_TRUE(decoder.Open(Gsm()));
    std::vector<uint8_t> junk(65 * 3);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 97 + 13);
    std::vector<int16_t> pcm;
    // 3 blocks of 320 samples, whether the codec accepts the bytes or the decoder fills in
    // silence.
    EXPECT_EQ(decoder.Decode(junk.data(), junk.size(), pcm), 960u);
    EXPECT_EQ(pcm.size(), 960u);
    EXPECT_EQ(decoder.Decode(junk.data(), 64, pcm), 0u);
    WaveDecoder closed;
    EXPECT_EQ(closed.Decode(junk.data(), junk.size(), pcm), 0u);
    WaveFormat bad{0x55, 1, 8000, 0, 1, 8, 1};
    EXPECT_FALSE(closed.Open(bad));
}

class WaveOutput : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<NullAudioSink>();
        sink = owned.get();
        out = std::make_unique<WaveOut>(std::move(owned));
        tone = GsmTone(3);
        // A fatal failure in SetUp skips the test body, so no block points into a short tone.
        ASSERT_EQ(tone.size(), 195u);
        // user carries the index, which the callback in OpenManual records to show the order of
        // return.
        for (int i = 0; i < 3; ++i)
            blocks[i] = WaveBlock{tone.data() + 65 * i, 65, static_cast<uintptr_t>(i), 0};
    }
    void OpenManual() {
        ASSERT_EQ(out->Open(
                      Gsm(), [this](WaveBlock* b) { done.push_back(static_cast<int>(b->user)); }, false),
                  kWaveOk);
    }

    ManualClock clock;
    NullAudioSink* sink = nullptr;
    std::unique_ptr<WaveOut> out;
    std::vector<uint8_t> tone;
    WaveBlock blocks[3];
    std::vector<int> done;
};

// Each 65-byte block is 40 ms of sound: it comes back once the device has played it.
TEST_F(WaveOutput, BlocksComeBackWhenHeard) {
    OpenManual();
    for (auto& b : blocks)
        ASSERT_EQ(out->Write(&b), kWaveOk);
    EXPECT_EQ(out->Write(&blocks[0]), kWaveErrParam); // already queued
    // Hands over all 3 * 320 = 960 frames at once; none has been heard, so nothing returns.
    out->Service();
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(sink->FramesTaken(), 960u);
    // 39 ms is 312 frames, 8 short of the first block's end at 320.
    plat::manual_clock::Advance(39);
    out->Service();
    EXPECT_TRUE(done.empty());
    plat::manual_clock::Advance(1);
    out->Service();
    EXPECT_EQ(done, std::vector<int>({0}));
    EXPECT_TRUE(blocks[0].flags & kBlockDone);
    // Two blocks are still queued, and a refused Close leaves the output open for the steps below.
    EXPECT_EQ(out->Close(), kWaveErrPlaying);

    // Paused, the device hears nothing and nothing comes back.
    ASSERT_EQ(out->Pause(), kWaveOk);
    // More than the 80 ms still to play, so blocks would return if the pause did not hold.
    plat::manual_clock::Advance(200);
    out->Service();
    EXPECT_EQ(done.size(), 1u);
    ASSERT_EQ(out->Restart(), kWaveOk);
    plat::manual_clock::Advance(80);
    out->Service();
    EXPECT_EQ(done, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(out->QueuedBlocks(), 0u);
    EXPECT_EQ(out->Close(), kWaveOk);
    EXPECT_EQ(out->Close(), kWaveErrHandle);
    EXPECT_EQ(out->Write(&blocks[0]), kWaveErrHandle);
}

TEST_F(WaveOutput, ResetReturnsEveryBlockAtOnce) {
    OpenManual();
    for (auto& b : blocks)
        ASSERT_EQ(out->Write(&b), kWaveOk);
    out->Service();
    ASSERT_EQ(out->Reset(), kWaveOk);
    EXPECT_EQ(done, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(sink->Pending(), 0u);
    EXPECT_EQ(out->Close(), kWaveOk);
    // Reopened, the stream starts afresh.
    done.clear();
    OpenManual();
    // Its end must count from 0. Counted on from the 960 frames queued before, 40 ms would not be
    // enough to bring it back.
    ASSERT_EQ(out->Write(&blocks[1]), kWaveOk);
    out->Service();
    plat::manual_clock::Advance(40);
    out->Service();
    EXPECT_EQ(done, std::vector<int>({1}));
}

TEST_F(WaveOutput, RefusedOpens) {
    WaveFormat bad = Gsm();
    // Fails IsPlayableFormat, so the sink is not asked; the refusal by the device comes next.
    bad.samplesPerSec = 11025;
    EXPECT_EQ(out->Open(bad, nullptr, false), kWaveErrFormat);
    sink->SetFailOpen(true);
    EXPECT_EQ(out->Open(Gsm(), nullptr, false), kWaveErrNoDevice);
    EXPECT_FALSE(out->IsOpen());
    sink->SetFailOpen(false);
    // The same output opens after two refusals, so a failed Open left nothing behind that blocks
    // it.
    OpenManual();
    EXPECT_EQ(out->Open(Gsm(), nullptr, false), kWaveErrOpen);
    EXPECT_EQ(out->Write(nullptr), kWaveErrParam);
}

// With its own thread the output returns blocks by itself; the wait is on an event, bounded.
TEST(WaveOutputThread, ServiceThreadReturnsBlocks) {
    ManualClock clock;
    WaveOut out(std::make_unique<NullAudioSink>());
    plat::Event returned(true);
    ASSERT_EQ(out.Open(
                  Gsm(), [&](WaveBlock*) { returned.Set(); }, true),
              kWaveOk);
    std::vector<uint8_t> silence(65, 0);
    WaveBlock b{silence.data(), 65, 0, 0};
    ASSERT_EQ(out.Write(&b), kWaveOk);
    plat::manual_clock::Advance(1000);
    // The thread may have taken the block before the clock moved: then time must pass again.
    for (int i = 0; i < 200 && returned.Wait(50) != plat::kWaitObject0; ++i)
        plat::manual_clock::Advance(100);
    // Return sets the flag before it runs the callback, so it is there once the event is set.
    EXPECT_TRUE(b.flags & kBlockDone);
    EXPECT_EQ(out.Close(), kWaveOk);
}

// An owner that streams writes each block again as it comes back. When the output goes away it
// still ends its thread, closes, and leaves every block its owner's: none stays queued.
TEST(WaveOutputEnd, StreamingBlocksAreAllReturnedWhenTheOutputGoes) {
    for (const bool thread : {false, true}) {
        ManualClock clock;
        // Declared outside the inner scope, since the output's destructor still writes the blocks'
        // flags and runs the callback.
        std::vector<uint8_t> silence(3 * 65, 0);
        WaveBlock blocks[3];
        for (int i = 0; i < 3; ++i)
            blocks[i] = WaveBlock{silence.data() + 65 * i, 65, static_cast<uintptr_t>(i), 0};
        std::atomic<int> returns{0};
        {
            WaveOut out(std::make_unique<NullAudioSink>());
            WaveOut* self = &out;
            ASSERT_EQ(out.Open(
                          Gsm(),
                          [&returns, self](WaveBlock* b) {
                              // Atomic, as the service thread and the destroying thread both run
                              // this callback.
                              ++returns;
                              // While the output is open this queues the block again; once it has
                              // closed, Write answers kWaveErrHandle and the block keeps its done
                              // flag.
                              self->Write(b);
                          },
                          thread),
                      kWaveOk);
            for (auto& b : blocks)
                ASSERT_EQ(out.Write(&b), kWaveOk) << thread;
        }
        for (const auto& b : blocks) {
            EXPECT_TRUE(b.flags & kBlockDone) << thread << " " << b.user;
            EXPECT_FALSE(b.flags & kBlockQueued) << thread << " " << b.user;
        }
        // Without a thread there are six: Reset returns three, the callback writes them again, and
        // the destructor returns them once more.
        EXPECT_GE(returns.load(), 3) << thread;
    }
}

TEST(SystemSink, NullSinkOnRequest) {
    testing_support::ScopedEnv env("DZ_AUDIO_SINK", "null");
    auto sink = CreateSystemSink();
    EXPECT_NE(dynamic_cast<NullAudioSink*>(sink.get()), nullptr);
}
