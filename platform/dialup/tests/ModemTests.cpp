// The AT dialogue: result words, dial strings, and modems told from empty ports.
#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/Modem.h"
#include "platform/dialup/testing/PtyModem.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

using namespace plat::dialup;
using dialup_testing::PtyModem;

// ResultOf takes a result word only as a whole word: "CONNECT 57600" still counts, as a space ends
// the word, while "CONNECTED" gives -1. The -1 marks a line that settles nothing, such as the
// echoed command "ATDT123", and is no error of the call.
TEST(ModemWords, EachResultWordIsItsError) {
    struct Case {
        const char* line;
        long result;
    };
    const Case cases[] = {
        {"CONNECT", kOk},
        {"CONNECT 57600", kOk},
        {"BUSY", kErrorLineBusy},
        {"NO CARRIER", kErrorNoCarrier},
        {"NO DIALTONE", kErrorNoDialTone},
        {"NO DIAL TONE", kErrorNoDialTone},
        {"NO ANSWER", kErrorNoAnswer},
        {"ERROR", kErrorHardwareFailure},
        {"ATDT123", -1},
        {"RINGING", -1},
        {"CONNECTED", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Modem::ResultOf(c.line), c.result) << c.line;
}

TEST(ModemWords, OnlyDialCharactersMakeADialString) {
    EXPECT_TRUE(Modem::IsDialString("0049 (30) 123-456"));
    EXPECT_TRUE(Modem::IsDialString("9W,*70#123P4T5!@+1"));
    EXPECT_FALSE(Modem::IsDialString(""));
    EXPECT_FALSE(Modem::IsDialString("123;ATZ"));
    // A carriage return ends an AT command line, so this text would send ATH as a command of its
    // own.
    EXPECT_FALSE(Modem::IsDialString("123\rATH"));
    EXPECT_FALSE(Modem::IsDialString("12a"));
    EXPECT_FALSE(Modem::IsDialString(std::string(65, '1')));
}

TEST(ModemList, OnlyDevicesThatAnswerAreModemsInTheirOrder) {
    testing_support::TempStation station;
    PtyModem first, silent({.answerAt = false}), second;
    ASSERT_FALSE(first.Device().empty());
    // The list mixes comma, semicolon and space as separators. The silent modem comes first and
    // the missing path sits between the two that answer, so a dropped device must not disturb the
    // order of the rest.
    const std::string list =
        silent.Device() + ", " + first.Device() + ";/dev/does-not-exist " + second.Device();
    plat::Settings::SetString(plat::Hive::LocalMachine, kSettingsKey, kModemsValue, list);
    std::vector<DeviceInfo> devices;
    ASSERT_EQ(ListDevices(devices), kOk);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, first.Device());
    EXPECT_EQ(devices[1].name, second.Device());
    EXPECT_EQ(devices[0].type, kDeviceTypeModem);
    // The probe sends one bare AT and nothing more.
    EXPECT_EQ(first.Commands(), std::vector<std::string>{"AT"});
}
