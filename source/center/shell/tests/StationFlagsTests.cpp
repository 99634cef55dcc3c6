/*
 * Checks how the three station flag readers turn registry values under software\zer4 into ints.
 * Each test stores values through Settings within a TempStation and then calls the readers, which
 * take no arguments, so the store is the only link between the two. The table covers the value
 * mapping; the other tests cover a missing key, data of the wrong kind and a value changed between
 * calls.
 */
#include "source/center/shell/StationFlags.h"

#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using plat::Hive;
using plat::Settings;

namespace {

struct FlagCase {
    const char* value;              // value name under software\zer4
    std::optional<uint32_t> stored; // nothing: the value is absent
    // Must read the value named in the same row; with a mismatch, rows expecting 0 would still
    // pass.
    int (*reader)();
    int expected;
};

} // namespace

TEST(StationFlags, EachFlagMapsItsStoredValue) {
    // 200 and 205 sit just outside the accepted codes 201 to 204. A 2 separates the other flags:
    // CLiteType reads it as 1, CentralStation as 0.
    const FlagCase cases[] = {
        {"COemType", std::nullopt, GetOemType, 0},
        {"COemType", 0, GetOemType, 0},
        {"COemType", 201, GetOemType, 201},
        {"COemType", 202, GetOemType, 202},
        {"COemType", 203, GetOemType, 203},
        {"COemType", 204, GetOemType, 204},
        {"COemType", 200, GetOemType, 0},
        {"COemType", 205, GetOemType, 0},
        {"COemType", 0xFFFFFFFFu, GetOemType, 0},
        {"CLiteType", std::nullopt, IsLiteType, 0},
        {"CLiteType", 0, IsLiteType, 0},
        {"CLiteType", 1, IsLiteType, 1},
        {"CLiteType", 2, IsLiteType, 1},
        {"CentralStation", std::nullopt, IsCentralStation, 0},
        {"CentralStation", 0, IsCentralStation, 0},
        {"CentralStation", 1, IsCentralStation, 1},
        {"CentralStation", 2, IsCentralStation, 0},
    };
    for (const FlagCase& c : cases) {
        testing_support::TempStation station;
        if (c.stored) {
            // Upper case here, lower case in the other tests: the key is found either way.
            ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "SOFTWARE\\ZER4", c.value, *c.stored),
                      plat::kRegOk);
        }
        EXPECT_EQ(c.reader(), c.expected)
            << c.value << " = " << (c.stored ? std::to_string(*c.stored) : "absent");
    }
}

TEST(StationFlags, AMissingKeyIsCreatedEmptyAndEveryFlagReadsZero) {
    testing_support::TempStation station;
    ASSERT_FALSE(Settings::KeyExists(Hive::LocalMachine, "software\\zer4"));
    // This first read creates the key, so the absence check has to come before it.
    EXPECT_EQ(GetOemType(), 0);
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "software\\zer4"));
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "software\\zer4", names), plat::kRegOk);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(IsLiteType(), 0);
    EXPECT_EQ(IsCentralStation(), 0);
}

TEST(StationFlags, AValueThatIsNotA32BitNumberReadsZero) {
    testing_support::TempStation station;
    // The text spells an accepted code, so 0 shows that strings aren't parsed.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "software\\zer4", "COemType", "202"), plat::kRegOk);
    const uint8_t two[2] = {1, 0};
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, "software\\zer4", "CLiteType", plat::kRegBinary, two,
                                 sizeof two),
              plat::kRegOk);
    EXPECT_EQ(GetOemType(), 0);
    EXPECT_EQ(IsLiteType(), 0);
}

TEST(StationFlags, EveryCallReadsTheStoreAfresh) {
    testing_support::TempStation station;
    EXPECT_EQ(GetOemType(), 0);
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "software\\zer4", "COemType", 203), plat::kRegOk);
    EXPECT_EQ(GetOemType(), 203);
    // 7 is no accepted code: the result falls back to 0, not to the earlier 203.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "software\\zer4", "COemType", 7), plat::kRegOk);
    EXPECT_EQ(GetOemType(), 0);
}
