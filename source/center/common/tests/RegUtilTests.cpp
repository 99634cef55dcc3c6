/*
 * Checks the registry helper functions against the settings store of a temporary station, which
 * each test creates before its first registry call. Values go in through RegWriteString or
 * straight through Settings, and come back through the helper under test. RegReadString gives an
 * empty text for whatever it cannot deliver, so a caller cannot tell a missing value from one that
 * is too long.
 */
#include "source/center/common/RegUtil.h"

#include "platform/strings/ResString.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <string>

using plat::Hive;
using plat::Settings;

TEST(RegUtil, ReadStringFitsItsBuffer) {
    testing_support::TempStation station;
    RegWriteString(Hive::LocalMachine, "SOFTWARE\\QTX", "DIZUDEDATADIR", "D:\\QtxData\\");
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "DIZUDEDATADIR"), "D:\\QtxData\\");
    // 254 characters are returned whole, while 300 give an empty text and not a shortened one.
    RegWriteString(Hive::LocalMachine, "SOFTWARE\\QTX", "fits", std::string(254, 'a'));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "fits"), std::string(254, 'a'));
    RegWriteString(Hive::LocalMachine, "SOFTWARE\\QTX", "long", std::string(300, 'a'));
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "long"), "");
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "missing"), "");
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\Nowhere", "x"), "");
}

TEST(RegUtil, AValueWithoutBytesReadsAsAnEmptyText) {
    testing_support::TempStation station;
    // Written by another program as a binary value of no bytes: no terminator to stop at.
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, "SOFTWARE\\QTX", "empty", plat::kRegBinary, nullptr, 0),
              plat::kRegOk);
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "empty"), "");
    // Nor may a text that fills the value without its terminator run past it.
    const std::string unterminated = "abc";
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, "SOFTWARE\\QTX", "bare", plat::kRegSz,
                                 unterminated.data(), unterminated.size()),
              plat::kRegOk);
    EXPECT_EQ(RegReadString(Hive::LocalMachine, "SOFTWARE\\QTX", "bare"), "abc");
}

TEST(RegUtil, EnterpriseEditionMark) {
    testing_support::TempStation station;
    const std::string key = LoadResString(IDS_QTX_CLSID_KEY);
    ASSERT_FALSE(key.empty());
    EXPECT_FALSE(IsQtxEnterprise());
    // The mark is compared with case: "true" is refused although the value exists, and "TRUE" is
    // accepted.
    RegWriteString(Hive::ClassesRoot, key, "QTX", "true");
    EXPECT_FALSE(IsQtxEnterprise());
    RegWriteString(Hive::ClassesRoot, key, "QTX", "TRUE");
    EXPECT_TRUE(IsQtxEnterprise());
}

TEST(RegUtil, PresetTouringTimeAndSystemFamily) {
    testing_support::TempStation station;
    // The number is stored as decimal text with its sign, so it is read back here as a string.
    SavePresetTouringTime(-15);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "software\\zer4\\Settings", "PresetTouring Time"),
              "-15");
    EXPECT_TRUE(IsWindowsNT());
}
