// The station's command port: the fixed port unless the station's settings name another one.
#include "programs/common/commandport/CommandPortSetting.h"

#include "platform/base/Settings.h"
#include "programs/common/commandport/CommandPortText.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandPortSetting, TheStationNamesItsPortOrKeepsTheFixedOne) {
    testing_support::TempStation station;
    EXPECT_EQ(cmdport::StationCommandPort(), cmdport::kCommandPort) << "a station without the value";
    EXPECT_FALSE(plat::Settings::KeyExists(plat::Hive::LocalMachine, cmdport::kCommandPortKey))
        << "nothing is written back";
    ASSERT_TRUE(cmdport::SetStationCommandPort(41111));
    EXPECT_EQ(cmdport::StationCommandPort(), 41111);

    struct Case {
        uint32_t stored;
        uint16_t port;
    };
    // A value that names no port leaves the fixed one.
    for (const Case c : {Case{1, 1}, Case{65535, 65535}, Case{0, cmdport::kCommandPort},
                         Case{65536, cmdport::kCommandPort}, Case{0xFFFFFFFFu, cmdport::kCommandPort}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(plat::Settings::SetDword(plat::Hive::LocalMachine, cmdport::kCommandPortKey,
                                           cmdport::kCommandPortValue, c.stored),
                  plat::kRegOk);
        EXPECT_EQ(cmdport::StationCommandPort(), c.port);
    }
    // A text in the value's place is no port either.
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, cmdport::kCommandPortKey,
                                        cmdport::kCommandPortValue, "41111"),
              plat::kRegOk);
    EXPECT_EQ(cmdport::StationCommandPort(), cmdport::kCommandPort);
}

} // namespace
