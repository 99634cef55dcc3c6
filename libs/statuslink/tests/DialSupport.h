// A station whose dial-up goes through a pseudo-terminal modem and the stand-in pppd, with the
// manual clock on so that the pauses around hang-ups pass at once.
#pragma once

#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace statuslink_test {

struct DialStation : ::testing::Test {
    testing_support::TempStation station;
    ScopedClock clock{1600000000};
    // Gates a modem script can name; they outlive the modems.
    plat::Event holdDial{true, false};
    plat::Event holdLogin{true, false};
    std::vector<std::unique_ptr<dialup_testing::PtyModem>> modems;

    // Adds a modem; the settings list every modem added so far, in order.
    dialup_testing::PtyModem& AddModem(dialup_testing::ModemScript script = {}) {
        modems.push_back(std::make_unique<dialup_testing::PtyModem>(std::move(script)));
        std::string list;
        for (const auto& modem : modems)
            list += modem->Device() + " ";
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kModemsValue, list);
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
        return *modems.back();
    }
    // A station without modems.
    void NoModem() {
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kModemsValue, (station.Root() / "no-modem").string());
    }
    // A phone book without entries, as on a station that never dialled.
    static void ForgetEntries() {
        std::error_code ignored;
        std::filesystem::remove(plat::dialup::DefaultPhoneBook(), ignored);
    }
    static size_t ActiveLinks() {
        std::vector<plat::dialup::ActiveConnection> active;
        plat::dialup::EnumConnections(active);
        return active.size();
    }
};

} // namespace statuslink_test
