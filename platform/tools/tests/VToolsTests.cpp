// CVTools::SetRegValue writes through the settings store.
#include "platform/tools/VTools.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

TEST(VTools, SetRegValueCreatesTheKeyAndWritesTheString) {
    // Declared first, so it outlives every settings call in the test.
    testing_support::TempStation station;
    using plat::Hive;
    // The key must be missing beforehand, or the check after the write would not prove that
    // SetRegValue creates it.
    EXPECT_FALSE(plat::Settings::KeyExists(Hive::LocalMachine, "software\\zer4\\Settings"));
    EXPECT_EQ(CVTools::SetRegValue(Hive::LocalMachine, "software\\zer4\\Settings", "Pentrix Dizude Version",
                                   "V5.01"),
              plat::kRegOk);
    EXPECT_TRUE(plat::Settings::KeyExists(Hive::LocalMachine, "software\\zer4\\Settings"));
    EXPECT_EQ(
        plat::Settings::GetString(Hive::LocalMachine, "software\\zer4\\Settings", "Pentrix Dizude Version"),
        "V5.01");
    // Key paths compare ignoring case, as the registry's do.
    EXPECT_EQ(
        plat::Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\SETTINGS", "Pentrix Dizude Version"),
        "V5.01");

    // A second name in the same key. Overwriting the first value afterwards must replace its text
    // and leave this one at "15".
    EXPECT_EQ(
        CVTools::SetRegValue(Hive::LocalMachine, "software\\zer4\\Settings", "PresetTouring Time", "15"),
        plat::kRegOk);
    EXPECT_EQ(CVTools::SetRegValue(Hive::LocalMachine, "software\\zer4\\Settings", "Pentrix Dizude Version",
                                   "V5.02"),
              plat::kRegOk);
    EXPECT_EQ(
        plat::Settings::GetString(Hive::LocalMachine, "software\\zer4\\Settings", "Pentrix Dizude Version"),
        "V5.02");
    EXPECT_EQ(plat::Settings::GetString(Hive::LocalMachine, "software\\zer4\\Settings", "PresetTouring Time"),
              "15");

    plat::RegValue value;
    ASSERT_EQ(plat::Settings::QueryValue(Hive::LocalMachine, "software\\zer4\\Settings", "PresetTouring Time",
                                         value),
              plat::kRegOk);
    EXPECT_EQ(value.type, plat::kRegSz);
    // The stored string includes its terminating zero, as registry strings do, so "15" takes three
    // bytes. The type and raw data are checked because GetString would not show a missing
    // terminator.
    EXPECT_EQ(value.data, (std::vector<uint8_t>{'1', '5', 0}));
}
