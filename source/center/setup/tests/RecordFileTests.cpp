/*
 * These tests run the record file helpers and CAcSetupFile against real files in a temporary
 * folder. Each test builds its own TempStation, so no file passes from one test to the next. Where
 * a call may fill only part of a buffer, the buffer is first filled with a known byte, and a byte
 * that still holds it afterwards was not written. The helpers answer 1 for success and 0 for
 * failure.
 */
#include "source/center/setup/AcSetupFile.h"
#include "source/center/setup/RecordFile.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::TempStation;

TEST(RecordFile, ShortFileKeepsTheTailAndMissingFileLeavesTheBuffer) {
    TempStation station;
    station.WriteFile("site/HWSetup.Dat", std::string("\x01\x02\x03", 3));
    uint8_t buffer[8];
    std::memset(buffer, 0, sizeof buffer);
    // Spelt another way: the lookup finds the one file.
    const std::string folder = (station.Root() / "site").string() + "\\";
    // The folder ends in a backslash and the name differs in case from the file on disk, yet both
    // must resolve. Three bytes for an eight-byte buffer still count as success.
    EXPECT_EQ(ReadRecordFile(JoinSiteFile(folder, "HWSetup.dat"), buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[2], 3);
    // This zero comes from the memset, as the file ended at index 2.
    EXPECT_EQ(buffer[3], 0);
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(ReadRecordFile(JoinSiteFile(folder, "missing.dat"), buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 0x5A);
}

TEST(RecordFile, WriteReplacesWholeAndFailureKeepsTheOldFile) {
    TempStation station;
    const std::filesystem::path old = station.WriteFile("site/ACSetup.Dat", "old bytes");
    const std::string folder = (station.Root() / "site").string();
    const char data[4] = {'n', 'e', 'w', 0};
    EXPECT_EQ(WriteRecordFile(JoinSiteFile(folder, "ACSetup.dat"), data, sizeof data), 1);
    // Reading through the old path proves that the new bytes landed under the existing spelling.
    // The length is passed because the data ends in a zero byte that must be compared too.
    EXPECT_EQ(TempStation::ReadFile(old), std::string(data, 4));
    // A second file in the caller's spelling would leave two candidates for later lookups.
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "site" / "ACSetup.dat"));
    // A folder that does not exist: refused.
    EXPECT_EQ(WriteRecordFile(JoinSiteFile(folder + "/none", "x.dat"), data, sizeof data), 0);
    // An owner-only file.
    EXPECT_EQ(WriteRecordFile(JoinSiteFile(folder, "ModemCfg.Dat"), data, sizeof data, true), 1);
    struct stat st {};
    ASSERT_EQ(::stat((station.Root() / "site" / "ModemCfg.Dat").c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RecordFile, TwoPartReadAndWrite) {
    TempStation station;
    const std::string path = (station.Root() / "sSystem.dat").string();
    const char head[4] = {'H', 'E', 'A', 'D'};
    const char body[6] = {'b', 'o', 'd', 'y', '!', '?'};
    ASSERT_EQ(WriteTwoPartRecordFile(path, head, 4, body, 6), 1);
    char h[4] = {}, b[8];
    // The body on disk is 6 bytes but 8 are asked for, so the last two dashes must survive a read
    // that still succeeds.
    std::memset(b, '-', sizeof b);
    ASSERT_EQ(ReadTwoPartRecordFile(path, h, 4, b, 8), 1);
    EXPECT_EQ(std::memcmp(h, head, 4), 0);
    EXPECT_EQ(std::memcmp(b, body, 6), 0);
    EXPECT_EQ(b[6], '-');
}

TEST(AcSetupFile, ResetLoadAndSave) {
    TempStation station;
    CAcSetupFile file;
    // The fill shows how far Reset reaches, since it clears chosen fields and not the whole
    // record.
    std::memset(&file.m_Setup, 0x33, sizeof file.m_Setup);
    file.Reset();
    EXPECT_EQ(file.m_Setup.abUse[7], 0);
    EXPECT_EQ(file.m_Setup.anWorkTime[7], 0);
    EXPECT_EQ(file.m_Setup.aszName[0][1], 0x33); // only the first byte of a name
    EXPECT_EQ(file.m_Setup.abUse[8], 0x33);      // outputs 9..16 untouched
    EXPECT_EQ(file.m_Setup.abOption[1], 0);
    EXPECT_EQ(file.m_Setup.abReserved[0], 0x33);

    // A 300-byte file loads; bytes from 300 on stay as they were.
    station.WriteFile("ACSetup.dat", std::string(300, '\x01'));
    CAcSetupFile loaded;
    std::memset(&loaded.m_Setup, 0x44, sizeof loaded.m_Setup);
    EXPECT_EQ(loaded.Load((station.Root() / "ACSetup.dat").string()), 1);
    EXPECT_TRUE(loaded.m_bLoaded);
    // Viewed as bytes, index 299 is the last one the file supplies and index 300 the first it does
    // not.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&loaded.m_Setup);
    EXPECT_EQ(bytes[299], 1);
    EXPECT_EQ(bytes[300], 0x44);
    EXPECT_EQ(loaded.Load((station.Root() / "none.dat").string()), 0);

    // Save needs no Load before it: it writes the full 500-byte record and marks the object as
    // loaded.
    CAcSetupFile saved;
    EXPECT_EQ(saved.Save((station.Root() / "out.dat").string()), 1);
    EXPECT_TRUE(saved.m_bLoaded);
    EXPECT_EQ(std::filesystem::file_size(station.Root() / "out.dat"), 500u);
}

} // namespace
