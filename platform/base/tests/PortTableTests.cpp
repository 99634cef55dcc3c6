// The station's port table: the nine rows, and the read rule that turns an unusable stored text
// into the row's default and writes that back, while a usable one is taken and left alone.
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace plat;

namespace {

TEST(PortTable, RowsCarryTheirNamesDefaultsAndLabels) {
    struct Expected {
        PortId id;
        const char* name;
        uint16_t port;
        uint32_t label;
    };
    const Expected rows[] = {
        {PortId::MainControl, "Main_Control_Port", 8080, 65065},
        {PortId::MainVideo, "Main_Video_Port", 8081, 65066},
        {PortId::AstraUpgrade, "AstraUpgrade", 8083, 65067},
        {PortId::Corvina, "Corvina", 8084, 65068},
        {PortId::Sirenta, "Sirenta", 8085, 65069},
        {PortId::CenterBackupServer, "CenterBackupServer", 8090, 65070},
        {PortId::P2PCmd, "P2P_Cmd", 3001, 65071},
        {PortId::EmergencyConnect, "Emergency_Connect", 6911, 65073},
        {PortId::P2PAudio, "P2P_Audio", 3005, 65072},
    };
    for (const Expected& e : rows) {
        const PortRow& row = PortRowOf(e.id);
        EXPECT_STREQ(row.valueName, e.name);
        EXPECT_EQ(row.defaultPort, e.port) << e.name;
        EXPECT_EQ(row.defaultText, std::to_string(e.port)) << e.name;
        EXPECT_EQ(row.labelStringId, e.label) << e.name;
    }
}

TEST(PortTable, ReadRuleForEveryRow) {
    struct Case {
        std::optional<std::string> stored; // nullopt: the value is missing
        bool useDefault;                   // the row's default comes back and is written back
        uint16_t port;                     // otherwise the port read, the text left as it was
    };
    const Case cases[] = {
        {std::nullopt, true, 0}, {"", true, 0},         {"abc", true, 0},         {"0", true, 0},
        {"-5", true, 0},         {"70000", true, 0},    {"99999999999", true, 0}, {" 8080", false, 8080},
        {"8080x", false, 8080},  {"8085", false, 8085}, {"65535", false, 65535},  {"1", false, 1},
    };
    for (const PortRow& row : PortTable()) {
        for (const Case& c : cases) {
            testing_support::TempStation station;
            if (c.stored) {
                ASSERT_EQ(
                    Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", row.valueName, *c.stored),
                    kRegOk);
            }
            const std::string what =
                std::string(row.valueName) + " = '" + c.stored.value_or("<missing>") + "'";
            const uint16_t port = ReadPort(row.id);
            const std::string after =
                Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", row.valueName, "<missing>");
            if (c.useDefault) {
                EXPECT_EQ(port, row.defaultPort) << what;
                EXPECT_EQ(after, row.defaultText) << what;
            } else {
                EXPECT_EQ(port, c.port) << what;
                EXPECT_EQ(after, *c.stored) << what;
            }
        }
    }
}

TEST(PortTable, TextReadAndWrittenAsStored) {
    testing_support::TempStation station;
    EXPECT_EQ(ReadPortText(PortId::Corvina), "");
    ASSERT_TRUE(WritePortText(PortId::Corvina, "0"));
    EXPECT_EQ(ReadPortText(PortId::Corvina), "0");
    // The other rows are not touched by a write of one.
    EXPECT_EQ(ReadPortText(PortId::Sirenta), "");
}

TEST(PortTable, ParseTakesLeadingDigitsAfterBlanks) {
    EXPECT_EQ(ParsePortText("  42abc"), 42);
    EXPECT_EQ(ParsePortText("x42"), 0);
    EXPECT_EQ(ParsePortText("+42"), 0);
    EXPECT_GT(ParsePortText("123456789012345678901234567890"), 65535);
}

} // namespace
