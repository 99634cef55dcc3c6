// A station with a pseudo-terminal modem, the stand-in pppd and a phone-book entry on that modem,
// and a notifier that records what a dial reports.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace dialup_test {

struct Report {
    uint32_t state;
    uint32_t error;
};

// Keeps the reports of a dial for the test to read from its own thread. The notifier holds a
// pointer to this object, so it must outlive the dial that reports to it.
class Reports {
public:
    plat::dialup::DialNotifier Notifier() {
        return [this](uint32_t state, uint32_t error, uint32_t) {
            {
                std::lock_guard guard(m_lock);
                // Stored before m_final is set, so whoever WaitFinal wakes finds the deciding
                // report in the list.
                m_reports.push_back({state, error});
            }
            if (error != 0 || state == plat::dialup::kStateConnected ||
                state == plat::dialup::kStateDisconnected)
                m_final.Set();
        };
    }
    // Waits (bounded) for an error, the connected state or the disconnected state.
    bool WaitFinal(uint32_t ms = 15000) { return m_final.Wait(ms) == plat::kWaitObject0; }
    // The event stays set after the first final report; without this a later WaitFinal would
    // return at once.
    void Rearm() { m_final.Reset(); }
    std::vector<Report> All() const {
        std::lock_guard guard(m_lock);
        return m_reports;
    }
    // The steps reached, in order; reports that carry an error are left out.
    std::vector<uint32_t> States() const {
        std::vector<uint32_t> states;
        for (const Report& r : All())
            if (r.error == 0)
                states.push_back(r.state);
        return states;
    }
    // The error of the newest report only: 0 when there is none, or when a clean report followed a
    // failed one.
    uint32_t LastError() const {
        const std::vector<Report> all = All();
        return all.empty() ? 0 : all.back().error;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Report> m_reports;
    plat::Event m_final{true, false};
};

// Members go in reverse order, reports first and then the modem, so no dial may still be reporting
// when a test returns.
struct DialFixture : ::testing::Test {
    testing_support::TempStation station;
    std::unique_ptr<dialup_testing::PtyModem> modem;
    Reports reports;

    // May be called again within a test: the new modem replaces the old one, and the settings and
    // the entry follow to its device. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void UseModem(dialup_testing::PtyModem::Script script = {}) {
        modem = std::make_unique<dialup_testing::PtyModem>(std::move(script));
        ASSERT_FALSE(modem->Device().empty());
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kModemsValue, modem->Device());
        plat::dialup::Entry entry;
        entry.name = "V Network";
        entry.deviceType = plat::dialup::kDeviceTypeModem;
        entry.deviceName = modem->Device();
        entry.netProtocols = plat::dialup::kNetProtocolIp;
        entry.framingProtocol = plat::dialup::kFramingPpp;
        entry.options = 0x4E18;
        ASSERT_EQ(plat::dialup::SetEntry(entry), plat::dialup::kOk);
    }

    // The account and holder are the ones the tests look for at the far end and in the connection
    // list; the number can be replaced to try a bad one.
    plat::dialup::DialParams Params(const char* number = "5551234") const {
        plat::dialup::DialParams params;
        params.entryName = "V Network";
        params.phoneNumber = number;
        params.userName = "Guest";
        params.password = "9157";
        params.holder = 7;
        return params;
    }
};

} // namespace dialup_test
