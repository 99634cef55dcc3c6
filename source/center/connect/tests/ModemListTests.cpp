// The modem page's questions: the station's modems by index and name, their port and speed, the
// initialisation string, and the modem of the phone-book entry "V Network".
#include "source/center/connect/ModemList.h"
#include "source/center/connect/RasDialer.h"

#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

namespace {

using dialup_testing::PtyModem;

void PointDialUpAt(const std::string& devices) {
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kModemsValue, devices);
}

TEST(ModemList, NoModemInstalled) {
    testing_support::TempStation station;
    PointDialUpAt("/dev/does-not-exist");
    CModemList modems;
    EXPECT_EQ(modems.GetCount(), 0);
    EXPECT_EQ(modems.GetFirstModem(), "");
    EXPECT_EQ(modems.FindModem(""), -1);
    EXPECT_EQ(modems.FindModem("/dev/does-not-exist"), -1);
    EXPECT_EQ(modems.GetPortName(0), "");
    EXPECT_EQ(modems.GetBaudRate("x"), 0);
    EXPECT_EQ(modems.BuildInitString(""), "AT<cr>");
}

TEST(ModemList, ModemsThatAnswerByIndexAndName) {
    testing_support::TempStation station;
    PtyModem first, silent({.answerAt = false}), second;
    ASSERT_FALSE(first.Device().empty());
    PointDialUpAt(silent.Device() + " " + first.Device() + " " + second.Device());
    CModemList modems;
    EXPECT_EQ(modems.GetCount(), 2);
    EXPECT_EQ(modems.GetFirstModem(), first.Device());
    EXPECT_EQ(modems.FindModem(second.Device()), 1);
    std::string upper = second.Device();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(modems.FindModem(upper), 1);
    EXPECT_EQ(modems.GetPortName(1), second.Device());
    EXPECT_EQ(modems.GetPortName(2), "");
    EXPECT_EQ(modems.GetBaudRate(first.Device()), 115200);
    EXPECT_EQ(modems.BuildInitString(first.Device()), "AT<cr>");
    // The lines were probed once for all these questions.
    EXPECT_EQ(first.Commands(), std::vector<std::string>{"AT"});
}

TEST(RasDialer, TheModemOfTheEntry) {
    testing_support::TempStation station;
    CRasDialer dialer;
    EXPECT_EQ(dialer.GetEntryDeviceName(), "");
    plat::dialup::Entry entry;
    entry.name = "v network";
    entry.deviceType = "modem";
    entry.deviceName = "/dev/ttyUSB3";
    ASSERT_EQ(plat::dialup::CreateEntry(entry), plat::dialup::kOk);
    EXPECT_EQ(dialer.GetEntryDeviceName(), "/dev/ttyUSB3");
}

} // namespace
