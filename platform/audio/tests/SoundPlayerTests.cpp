// The signal sounds over the null sink and the manual clock: a tone of the asked frequency and
// length, a WAV file looped until stopped, and files that are no playable WAV refused.
#include "platform/audio/NullAudioSink.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/base/Clock.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace plat::audio;

namespace {

// Binds the manual clock to a scope, so Disable runs even when a failed ASSERT leaves the test
// early.
struct ManualClock {
    ManualClock() { plat::manual_clock::Enable(1000, std::chrono::system_clock::time_point{}); }
    ~ManualClock() { plat::manual_clock::Disable(); }
};

// Appends v low byte first, the byte order of RIFF fields, whatever the host's own order.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

// A RIFF WAVE file of the format fields and data bytes.
std::string Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    std::string fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    // For 8000 Hz mono at 8 bits this is 8000 bytes a second. The GSM case passes 0 bits, so its
    // byte rate and block size are 0.
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
    Put16(fmt, bits);
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts from WAVE on, without the 8 bytes of tag and size before it.
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayer::SinkFactory Factory() {
        return [this] {
            auto sink = std::make_unique<NullAudioSink>();
            // Keeps a borrowed pointer before ownership leaves with the return; it is valid only
            // while the player keeps that sink.
            sinks.push_back(sink.get());
            return sink;
        };
    }
    void Run(SoundPlayer& player, uint32_t ms) {
        // Steps of 10 ms match kServiceMs, the longest the output's own thread waits between
        // services.
        for (uint32_t t = 0; t < ms; t += 10) {
            plat::manual_clock::Advance(10);
            player.Service();
        }
    }

    // Declared first, so it is enabled before the station is made and disabled after it is gone.
    ManualClock clock;
    testing_support::TempStation station;
    std::vector<NullAudioSink*> sinks;
};

TEST_F(SoundPlayerTest, ToneOfFrequencyAndLength) {
    SoundPlayer player(Factory(), false);
    ASSERT_TRUE(player.PlayTone(3000, 200));
    EXPECT_TRUE(player.IsPlaying());
    Run(player, 300);
    ASSERT_EQ(sinks.size(), 1u);
    // 16000 frames a second for 0.2 s is 3200.
    EXPECT_EQ(sinks[0]->FramesTaken(), SoundPlayer::kToneRate / 5);
    EXPECT_FALSE(player.IsPlaying()) << "a tone plays once";
    // 3000 periods a second for 0.2 s: about 1200 sign changes.
    const std::vector<int16_t> samples = sinks[0]->Samples();
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(changes, 1200, 10);
    // Zero frequency, zero length and 16000 Hz, which is above the limit of kToneRate / 2 = 8000,
    // are refused.
    EXPECT_FALSE(player.PlayTone(0, 200));
    EXPECT_FALSE(player.PlayTone(3000, 0));
    EXPECT_FALSE(player.PlayTone(SoundPlayer::kToneRate, 200));
}

TEST_F(SoundPlayerTest, FileLoopsUntilStopped) {
    // 100 ms of 8-bit mono at 8000 a second.
    const auto path = station.WriteFile("WAV/alarm.wav", Wave(1, 1, 8000, 8, std::string(800, '\x90')));
    SoundPlayer player(Factory(), false);
    ASSERT_TRUE(player.PlayFile(path, true));
    Run(player, 450);
    EXPECT_TRUE(player.IsPlaying());
    // 450 ms holds four full turns of 100 ms and part of a fifth.
    EXPECT_GE(player.Turns(), 4u);
    ASSERT_FALSE(sinks.empty());
    // 8-bit WAV samples are unsigned with silence at 0x80, so 0x90 becomes 0x10 in the high byte,
    // 4096.
    EXPECT_EQ(sinks[0]->Samples().front(), static_cast<int16_t>(0x10 << 8));
    player.Stop();
    const uint32_t turns = player.Turns();
    // Three more turns' worth of time, so a loop that survived Stop would raise the count.
    Run(player, 300);
    EXPECT_EQ(player.Turns(), turns);
    EXPECT_FALSE(player.IsPlaying());

    ASSERT_TRUE(player.PlayFile(path, false));
    Run(player, 300);
    EXPECT_FALSE(player.IsPlaying()) << "played once";
}

TEST_F(SoundPlayerTest, FilesThatAreNoPlayableWave) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string pcm(400, '\0');
    std::string truncated = Wave(1, 1, 8000, 16, pcm);
    // The headers take 44 bytes, so 16 of the 400 declared data bytes are left.
    truncated.resize(60);
    const Case cases[] = {
        {"not RIFF", "hello world, this is text"},   {"GSM coding", Wave(0x31, 1, 8000, 0, pcm)},
        {"24 bits", Wave(1, 1, 8000, 24, pcm)},      {"three channels", Wave(1, 3, 8000, 16, pcm)},
        {"rate too low", Wave(1, 1, 4000, 16, pcm)}, {"data cut short", truncated},
        {"no data", Wave(1, 1, 8000, 16, "")},
    };
    SoundPlayer player(Factory(), false);
    for (const Case& c : cases) {
        const auto path = station.WriteFile("bad.wav", c.bytes);
        EXPECT_FALSE(player.PlayFile(path, true)) << c.name;
        EXPECT_FALSE(player.IsPlaying()) << c.name;
    }
    EXPECT_FALSE(player.PlayFile(station.Root() / "missing.wav", true));
}

} // namespace
