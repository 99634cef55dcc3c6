// A short AVI made through the graph from a scripted source and read back with libavformat, and the
// graph's refusals.
#include "platform/media/AviGraph.h"
#include "platform/media/AviTimeline.h"
#include "platform/media/MediaCodes.h"
#include "testing/AviReadBack.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace plat::media;

namespace {

// Delivers a fixed number of samples; new pictures and audio blocks at the sample indices given.
class ScriptedSource : public AviSource {
public:
    ScriptedSource(int width, int height, int samples)
        : m_width(width), m_height(height), m_samples(samples) {}

    // A sample index without an entry brings no new picture, which is how a test asks for a
    // repeat.
    std::map<int, uint8_t> pictures; // sample index -> grey level of a new picture
    std::map<int, size_t> audio;     // sample index -> bytes of audio ready after it

    // The picture pointer is left alone when the sample brings nothing new. When it does, the
    // pointer refers to m_picture and holds until the next new picture is made. Every byte has the
    // same value, so blue, green and red are equal and the picture is an even grey.
    Fill FillVideoSample(const uint8_t*& picture) override {
        if (m_index >= m_samples)
            return Fill::End;
        const auto it = pictures.find(m_index);
        if (it != pictures.end()) {
            m_picture.assign(static_cast<size_t>(m_width) * m_height * 3, it->second);
            picture = m_picture.data();
        }
        // Set anew on each sample, so audio that was not taken before the next sample is dropped.
        m_pending = audio.count(m_index) ? audio[m_index] : 0;
        ++m_index;
        return Fill::Deliver;
    }
    // Gives at most one block for each sample: the pending size is cleared once the block is
    // handed out, so a second call returns false.
    bool TakeAudioBlock(AviAudioBlock& block) override {
        if (m_pending == 0)
            return false;
        m_block.assign(m_pending, 0x55);
        block.data = m_block.data();
        block.length = m_block.size();
        // The index has already moved on to the next sample, hence the minus one: audio listed
        // under sample 30 starts at 30 frame periods.
        block.start = (m_index - 1) * kFramePeriod;
        m_pending = 0;
        return true;
    }

private:
    int m_width;
    int m_height;
    int m_samples;
    // The sample to be delivered next; once it reaches m_samples the source reports its end.
    int m_index = 0;
    size_t m_pending = 0;
    std::vector<uint8_t> m_picture;
    std::vector<uint8_t> m_block;
};

using ReadBack = testing_support::AviReadBack;

ReadBack Read(const std::filesystem::path& file) {
    return testing_support::ReadAviFile(file);
}

} // namespace

// Covers the whole path from Build to a finished file. Only three of the 45 samples bring a new
// picture, so the frame count proves that the other 42 were written as repeats.
TEST(AviGraph, WritesAnAviThatReadsBackWithEverySampleAndTheAudio) {
    testing_support::TempStation station;
    const auto file = station.Root() / "part [01].avi";
    ScriptedSource source(176, 144, 45); // 1.5 s
    source.pictures = {{0, 20}, {15, 90}, {30, 200}};
    source.audio = {{0, 1625}, {30, 1625}};
    AviGraph graph;
    ASSERT_EQ(graph.Build({"Microsoft Video 1", false, 176, 144, file}, &source), kMediaOk);
    ASSERT_EQ(graph.Run(), kMediaOk);
    // Waits for the end of the stream before stopping, so that the counts below cover the complete
    // script and not a run cut short.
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
    // Both blocks must arrive whole: 2 x 1625 = 3250 bytes.
    EXPECT_EQ(r.audioBytes, 2 * 1625);
}

// No new picture follows sample 3, so samples 4 to 19 reach the file only if trailing repeats are
// written as well. The name is in lower case and the built-in flag is set, which takes the lookup
// that ignores case.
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
    // The source lists no audio, so none may turn up in the file.
    EXPECT_EQ(r.audioBytes, 0);
}

// Each call differs from a valid build in one respect, so the code it returns can be traced to
// that one cause. The same graph object is used throughout, so a refusal must not change the
// answer of the next call.
TEST(AviGraph, AGraphThatCannotBeBuiltMakesNoFile) {
    testing_support::TempStation station;
    ScriptedSource source(64, 48, 1);
    AviGraph graph;
    const auto file = station.Root() / "x.avi";
    EXPECT_EQ(graph.Build({"No Such Compressor", false, 64, 48, file}, &source), kMediaNoCompressor);
    // The same spelling builds in the test above; with the flag off the name must match exactly.
    EXPECT_EQ(graph.Build({"microsoft video 1", false, 64, 48, file}, &source), kMediaNoCompressor);
    // The size is within the layer's limits, but Microsoft Video 1 works in blocks of 4 x 4 pixels
    // and 66 is not a multiple of 4, so it is the encoder that refuses.
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 66, 48, file}, &source), kMediaCompressorRefused);
    // 1024 is above the widest picture of 768, so the answer is a bad argument and not a refusal
    // by the encoder.
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 1024, 48, file}, &source), kMediaBadArgument);
    // Everything but the path is valid here: the folder is not there, and the graph is expected to
    // report that and not to create it.
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 64, 48, station.Root() / "no" / "x.avi"}, &source),
              kMediaFileNotCreated);
    EXPECT_EQ(graph.Build({"Microsoft Video 1", false, 64, 48, file}, nullptr), kMediaBadArgument);
    // Checked after all the refusals, so it also shows that none of them left an empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    // No build succeeded, so there is nothing to run.
    EXPECT_EQ(graph.Run(), kMediaNotRunning);
}
