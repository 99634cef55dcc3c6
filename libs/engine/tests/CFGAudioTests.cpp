/*
 * Checks how the audio save settings are read, converted, written and edited. Each file test works
 * in a temporary station folder, writes a file in one form, reads it through CCFGAudio and then
 * compares the held record, the camera mask and the file length. Reading can also write: a file in
 * the older form or of another length is replaced by the 48-byte record. Reads and writes answer 1
 * on success and 0 on failure.
 */
#include "libs/engine/CFGAudio.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string OldFile(int32_t save, int32_t camera, uint8_t mode) {
    stAUDIO_SAVE_CONFIG_OLD old;
    // The fill has to come before the three fields, which it would otherwise overwrite.
    std::memset(&old, 0x7E, sizeof(old)); // bytes not read by the conversion
    old.nAudioSave = save;
    old.nCamera = camera;
    old.byMode = mode;
    // The length is passed because the record contains zero bytes, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(&old), sizeof(old));
}

} // namespace

TEST(AudioSaveSettings, OlderFormIsConvertedAndRewritten) {
    testing_support::TempStation station;
    const auto path = station.WriteFile("site/AudioSaveCfg.Dat", OldFile(1, 3, 1));
    CCFGAudio cfg;
    ASSERT_EQ(cfg.ReadCFGAudio(path.c_str()), 1);
    EXPECT_EQ(cfg.IsAudioSave(), 1);
    // Camera number 3 becomes bit 3 of the mask: 1 << 3 = 0x0008.
    EXPECT_EQ(cfg.GetMaskAudioSave(), 0x0008);
    EXPECT_EQ(cfg.GetConfig().wSize, 48);
    EXPECT_EQ(cfg.GetConfig().wVersion, 1);
    EXPECT_EQ(cfg.GetConfig().byMode, 1);
    EXPECT_EQ(std::filesystem::file_size(path), 48u);
    // The second read finds the rewritten 48-byte form and must yield the same record byte for
    // byte.
    CCFGAudio again;
    ASSERT_EQ(again.ReadCFGAudio(path.c_str()), 1);
    EXPECT_EQ(std::memcmp(&again.GetConfig(), &cfg.GetConfig(), 48), 0);
}

TEST(AudioSaveSettings, OlderCameraNumbersOutsideTheMaskAddNoBit) {
    testing_support::TempStation station;
    // The mask has bits 0 to 15, so 16 is the first number past its end.
    for (int32_t camera : {16, -1, 1000}) {
        const auto path = station.WriteFile("old.dat", OldFile(1, camera, 0));
        CCFGAudio cfg;
        ASSERT_EQ(cfg.ReadCFGAudio(path.c_str()), 1) << camera;
        EXPECT_EQ(cfg.GetMaskAudioSave(), 0) << camera;
    }
}

TEST(AudioSaveSettings, FileOfAnotherLengthIsOverwrittenByTheHeldRecord) {
    testing_support::TempStation station;
    const auto path = station.WriteFile("short.dat", std::string(12, '\x55'));
    CCFGAudio cfg;
    ASSERT_EQ(cfg.ReadCFGAudio(path.c_str()), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 48u);
    EXPECT_EQ(cfg.GetConfig().wVersion, 1);
    EXPECT_EQ(cfg.IsAudioSave(), 0);
    EXPECT_EQ(cfg.ReadCFGAudio((station.Root() / "missing.dat").c_str()), 0);
}

TEST(AudioSaveSettings, WriteAndReadBack) {
    testing_support::TempStation station;
    const std::string path = (station.Root() / "AudioSaveCfg.Dat").string();
    stAUDIO_SAVE_CONFIG r{};
    r.nAudioSave = 1;
    // Bits 0 and 15 test both ends of the mask. The version is left at 0 here and still reads back
    // as 1.
    r.wCameraMask = 0x8001;
    r.wSize = 48;
    CCFGAudio cfg;
    ASSERT_EQ(cfg.WriteCFGAudio(path.c_str(), &r), 1);
    CCFGAudio back;
    ASSERT_EQ(back.ReadCFGAudio(path.c_str()), 1);
    EXPECT_EQ(back.GetMaskAudioSave(), 0x8001);
    EXPECT_EQ(back.GetConfig().wVersion, 1);
    EXPECT_EQ(cfg.WriteCFGAudio((station.Root() / "no/such/folder/x.dat").c_str(), nullptr), 0);
}

TEST(AudioSaveSettings, CameraBits) {
    CCFGAudio cfg;
    cfg.SetSaveCamera(2, 1);
    cfg.SetSaveCamera(7, 1);
    // Bits 2 and 7 together: 0x04 + 0x80 = 0x84.
    EXPECT_EQ(cfg.GetMaskAudioSave(), 0x0084);
    EXPECT_EQ(cfg.IsSaveCamera(7), 1);
    // 39 modulo 32 is 7, and that bit is set.
    EXPECT_EQ(cfg.IsSaveCamera(39), 1); // taken modulo 32
    cfg.SetSaveCamera(2, 0);
    EXPECT_EQ(cfg.GetMaskAudioSave(), 0x0080);
    cfg.SetSaveCamera(-1, 1); // only empties the mask
    EXPECT_EQ(cfg.GetMaskAudioSave(), 0);
    cfg.SetSaveCamera(1, 1);
    // In this mode a newly set camera replaces the others: bit 1 goes and only 1 << 5 = 0x0020
    // remains.
    cfg.SetMode(CCFGAudio::kModeOneCamera);
    cfg.SetSaveCamera(5, 1);
    EXPECT_EQ(cfg.GetMaskAudioSave(), 0x0020);
}
