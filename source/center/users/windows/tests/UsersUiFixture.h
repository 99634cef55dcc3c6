// Window tests of the users' windows against the fake site: a station root, a fake site on
// 127.0.0.1 serving files from a folder and keeping uploads there, and a session logged in to it
// as the current site (slot 0), whose site folder the windows read and write.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/UiTest.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace users_ui_test {

inline constexpr uint32_t kAnswerWaitMs = 5000;

// The login answer's clock block: time value, year, month, day, hour, minute, second.
inline std::array<uint8_t, 16> ClockBlock(uint32_t value, int year, int month, int day, int hour, int minute,
                                          int second) {
    std::array<uint8_t, 16> block{};
    for (int i = 0; i < 4; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    block[4] = static_cast<uint8_t>(year & 0xFF);
    block[5] = static_cast<uint8_t>(year >> 8);
    block[6] = static_cast<uint8_t>(month);
    block[7] = static_cast<uint8_t>(day);
    block[8] = static_cast<uint8_t>(hour);
    block[9] = static_cast<uint8_t>(minute);
    block[10] = static_cast<uint8_t>(second);
    return block;
}

class SiteWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(kAnswerWaitMs);
        siteFiles = station.Root() / "site-files";
        std::filesystem::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = siteFiles; });
    }
    void TearDown() override {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        SetSessionWaitsForTests(0);
        site.Stop();
        UiTest::TearDown();
    }
    // Logs in as slot 0, the current site; the site's clock block when given.
    void Connect(std::optional<std::array<uint8_t, 16>> clock = std::nullopt) {
        fakesite::LoginScript login;
        login.timeZone = clock;
        site.SetLogin(login);
        int connected = -1;
        bool loggedIn = false;
        testing_ui::RunOffUiThread([&] {
            connected = session.Connect("127.0.0.1", "Depot");
            if (connected == 0)
                loggedIn = session.Login("code", fakesite::kSitePassword);
        });
        ASSERT_EQ(connected, 0);
        ASSERT_TRUE(loggedIn);
        contexts.Put(0, &session, nullptr).SetTop(0).MakeCurrent(0);
        siteFolder = LocalFilePath(session.GetSiteFolder());
        std::filesystem::create_directories(siteFolder);
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    std::filesystem::path siteFolder;
    std::filesystem::path siteFiles; // what the site serves and where its uploads land
    session_test::ScopedSiteContexts contexts;
};

} // namespace users_ui_test
