// Test support of the users tests: a station root with a fake site on 127.0.0.1, and a session
// logged in to it whose site folder holds the user files the tests write.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace users_test {

inline constexpr uint32_t kAnswerWaitMs = 5000;

class SiteSessionFixture : public ::testing::Test {
protected:
    // Starts the site; the test may script its login before Connect.
    void SetUp() override {
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(kAnswerWaitMs);
    }
    void TearDown() override {
        session.CloseConnect();
        SetSessionWaitsForTests(0);
        site.Stop();
    }
    // Connects and logs in as slot 0, the current site.
    void Connect() {
        ASSERT_EQ(session.Connect("127.0.0.1", "Depot"), 0);
        ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
        contexts.Put(0, &session, nullptr).MakeCurrent(0);
        siteFolder = LocalFilePath(session.GetSiteFolder());
        std::filesystem::create_directories(siteFolder);
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    std::filesystem::path siteFolder;
    session_test::ScopedSiteContexts contexts;
};

} // namespace users_test
