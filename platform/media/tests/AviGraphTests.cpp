// A short AVI made through the graph from a scripted source and read back with libavformat, and the
// graph's refusals.
#include "platform/media/AviGraph.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/MediaCodes.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace plat::media;

namespace {

// Delivers a fixed number of samples; new pictures and audio blocks at the sample indices given.
class ScriptedSource : public AviSource {
public:
    ScriptedSource(int width, int height, int samples)
        : m_width(width), m_height(height), m_samples(samples) {}

    std::map<int, uint8_t> pictures; // sample index -> grey level of a new picture
    std::map<int, size_t> audio;     // sample index -> bytes of audio ready after it

    Fill FillVideoSample(const uint8_t*& picture) override {
        if (m_index >= m_samples)
            return Fill::End;
        const auto it = pictures.find(m_index);
        if (it != pictures.end()) {
            m_picture.assign(static_cast<size_t>(m_width) * m_height * 3, it->second);
            picture = m_picture.data();
        }
        m_pending = audio.count(m_index) ? audio[m_index] : 0;
        ++m_index;
        return Fill::Deliver;
    }
    bool TakeAudioBlock(AviAudioBlock& block) override {
        if (m_pending == 0)
            return false;
        m_block.assign(m_pending, 0x55);
        block.data = m_block.data();
        block.length = m_block.size();
        block.start = (m_index - 1) * kFramePeriod;
        m_pending = 0;
        return true;
    }

private:
    int m_width;
    int m_height;
    int m_samples;
    int m_index = 0;
    size_t m_pending = 0;
    std::vector<uint8_t> m_picture;
    std::vector<uint8_t> m_block;
};

struct ReadBack {
    int streams = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int64_t videoFrames = 0;
    double seconds = 0;
    int64_t audioBytes = 0;
    int width = 0;
    int height = 0;
};

ReadBack Read(const std::filesystem::path& file) {
    ReadBack r;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return r;
    avformat_find_stream_info(ctx, nullptr);
    r.streams = static_cast<int>(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            r.videoCodec = st->codecpar->codec_id;
            r.videoFrames = st->nb_frames;
            r.seconds = st->duration * av_q2d(st->time_base);
            r.width = st->codecpar->width;
            r.height = st->codecpar->height;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            r.audioCodec = st->codecpar->codec_id;
        }
    }
    AVPacket* pkt = av_packet_alloc();
    for (int guard = 0; guard < 100000 && av_read_frame(ctx, pkt) >= 0; ++guard) {
        if (ctx->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            r.audioBytes += pkt->size;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return r;
}

} // namespace

TEST(AviGraph, WritesAnAviThatReadsBackWithEverySampleAndTheAudio) {
    testing_support::TempStation station;
    const auto file = station.Root() / "part [01].avi";
    ScriptedSource source(176, 144, 45); // 1.5 s
    source.pictures = {{0, 20}, {15, 90}, {30, 200}};
    source.audio = {{0, 1625}, {30, 1625}};
    AviGraph graph;
    ASSERT_EQ(graph.Build({"Microsoft Video 1", false, 176, 144, file}, &source), kMediaOk);
    ASSERT_EQ(graph.Run(), kMediaOk);
    ASSERT_EQ(graph.StreamEndedEvent().Wait(30000), plat::kWaitObject0);
    EXPECT_EQ(graph.Stop(), kMediaOk);
    EXPECT_EQ(graph.SamplesDelivered(), 45);

    const ReadBack r = Read(file);
    EXPECT_EQ(r.streams, 2);
    EXPECT_EQ(r.videoCodec, AV_CODEC_ID_MSVIDEO1);
    EXPECT_EQ(r.audioCodec, AV_CODEC_ID_GSM_MS);
    EXPECT_EQ(r.width, 176);
    EXPECT_EQ(r.height, 144);
    EXPECT_EQ(r.videoFrames, 45);
    EXPECT_NEAR(r.seconds, 1.5, 0.05);
    EXPECT_EQ(r.audioBytes, 2 * 1625);
}

TEST(AviGraph, RepeatsAtTheEndStillCountAndTheBuiltInNameIgnoresCase) {
    testing_support::TempStation station;
    const auto file = station.Root() / "tail.avi";
    ScriptedSource source(64, 48, 20);
    source.pictures = {{0, 10}, {3, 30}}; // the last 16 samples repeat the picture of sample 3
    AviGraph graph;
    ASSERT_EQ(graph.Build({"microsoft video 1", true, 64, 48, file}, &source), kMediaOk);
    ASSERT_EQ(graph.Run(), kMediaOk);
    ASSERT_EQ(graph.StreamEndedEvent().Wait(30000), plat::kWaitObject0);
    EXPECT_EQ(graph.Stop(), kMediaOk);
    const ReadBack r = Read(file);
    EXPECT_EQ(r.videoFrames, 20);
    EXPECT_EQ(r.audioBytes, 0);
}

TEST(AviGraph, AGraphThatCannotBeBuiltMakesNoFile) {
    testing_support::TempStation station;
    ScriptedSource source(64, 48, 1);
    AviGraph graph;
    const auto file = station.Root() / "x.avi";
    EXPECT_EQ(graph.Build({"No Such Compressor", false, 64, 48, file}, &source), kMediaNoCompressor);
    EXPECT_EQ(graph.Build({"microsoft video 1", false, 64, 48, file}, &source), kMediaNoCompressor);
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 66, 48, file}, &source), kMediaCompressorRefused);
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 1024, 48, file}, &source), kMediaBadArgument);
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 64, 48, station.Root() / "no" / "x.avi"}, &source),
              kMediaFileNotCreated);
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 64, 48, file}, nullptr), kMediaBadArgument);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(graph.Run(), kMediaNotRunning);
}
