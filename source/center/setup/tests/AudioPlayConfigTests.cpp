// The station's audio-output record: read whole or not at all, defaults saved when missing, and
// written without losing the old file on a failure.
#include "source/center/setup/AudioPlayConfig.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using testing_support::TempStation;

// The fill goes over the whole record before the two named fields are set, so every other byte has
// a known value and tests can compare files byte for byte.
std::string RecordBytes(uint32_t on, uint32_t second, uint8_t fill) {
    AUDIO_PLAY_CONFIG record;
    std::memset(&record, fill, sizeof record);
    record.dwAudioOn = on;
    record.dwSecond = second;
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

TEST(AudioPlayConfig, LoadsAWholeRecordOnly) {
    TempStation station;
    struct Case {
        const char* name;
        const char* file; // null: no file
        std::string bytes;
        int loaded;
        uint32_t on; // field 0 after Load (the record started as 7)
    };
    // Only the first record's worth of bytes counts: the trailing "tail" is ignored, while 43
    // bytes fall short of a record and are refused like an empty file.
    const Case cases[] = {
        {"missing", nullptr, {}, 0, 7},
        {"whole", "data/audioplaycfg.dat", RecordBytes(0, 10, 0), 1, 0},
        {"spelt as the client does", "Data/AudioPlayCfg.Dat", RecordBytes(1, 3, 0), 1, 1},
        {"longer file: first record", "Data/AudioPlayCfg.Dat", RecordBytes(0, 3, 0) + "tail", 1, 0},
        {"short file", "Data/AudioPlayCfg.Dat", RecordBytes(0, 3, 0).substr(0, 43), 0, 7},
        {"empty file", "Data/AudioPlayCfg.Dat", {}, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings go, since on a case-sensitive file system they are two folders and an
        // earlier case's file could otherwise be found by a later one.
        std::filesystem::remove_all(station.Root() / "data");
        std::filesystem::remove_all(station.Root() / "Data");
        if (c.file)
            station.WriteFile(c.file, c.bytes);
        CAudioPlayConfig config;
        // 7 is a value no case's file holds, so reading it back after a load that returns 0 shows
        // the record was left untouched.
        config.SetAudioOn(7);
        EXPECT_EQ(config.Load(), c.loaded);
        EXPECT_EQ(config.IsAudioOn(), c.on);
    }
}

TEST(AudioPlayConfig, MissingFileGetsTheDefaultsSaved) {
    TempStation station;
    CAudioPlayConfig config;
    EXPECT_EQ(config.IsAudioOn(), 0u) << "zeroed by the constructor";
    EXPECT_EQ(config.LoadOrDefaults(), 1);
    EXPECT_EQ(config.IsAudioOn(), 1u);
    EXPECT_EQ(config.GetConfig()->dwSecond, 10u);
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Data" / "AudioPlayCfg.Dat"), RecordBytes(1, 10, 0));

    // A present file is taken as it stands, never replaced by the defaults.
    station.WriteFile("Data/AudioPlayCfg.Dat", RecordBytes(0, 4, 0));
    // The file's 0 and 4 differ from the defaults 1 and 10, so a wrongly applied default would
    // show in the field or in the file.
    CAudioPlayConfig again;
    EXPECT_EQ(again.LoadOrDefaults(), 1);
    EXPECT_EQ(again.IsAudioOn(), 0u);
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Data" / "AudioPlayCfg.Dat"), RecordBytes(0, 4, 0));
}

// Save with a record also makes it the one held in memory. The 0x5A fill shows that bytes outside
// the two named fields are carried along, both to the file and into the later save without an
// argument.
TEST(AudioPlayConfig, SaveWritesTheGivenRecordWhole) {
    TempStation station;
    CAudioPlayConfig config;
    AUDIO_PLAY_CONFIG source;
    std::memset(&source, 0x5A, sizeof source);
    source.dwAudioOn = 0;
    source.dwSecond = 10;
    ASSERT_EQ(config.Save(&source), 1);
    EXPECT_EQ(config.IsAudioOn(), 0u);
    const std::string written = TempStation::ReadFile(station.Root() / "Data" / "AudioPlayCfg.Dat");
    EXPECT_EQ(written, RecordBytes(0, 10, 0x5A));

    // Changes in memory stay there until saved.
    config.SetAudioOn(1);
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Data" / "AudioPlayCfg.Dat"), written);
    ASSERT_EQ(config.Save(), 1);
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Data" / "AudioPlayCfg.Dat"), RecordBytes(1, 10, 0x5A));
}

} // namespace
