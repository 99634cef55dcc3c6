// Test support of the setup windows: a station root, a fake site serving a folder of setup files
// on 127.0.0.1, a session logged in to it as the current site, the current site store, and a
// stand-in main window (CSetupHost) whose answers each test sets.
#pragma once

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/TextParams.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/SetupHost.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace setup_test {

class FakeHost : public CSetupHost {
public:
    int psa = -1, psa1 = -1, camState = -1, oem = 0;
    bool emergency = false, lite = false, central = false, lan = true;
    bool sheetOpen = false;
    int busyOpened = 0, busyClosed = 0;
    uint8_t watermark12[12] = {}, watermark16[16] = {};

    int GetSitePsa() override { return psa; }
    int GetSitePsa1() override { return psa1; }
    int GetSiteCamState() override { return camState; }
    bool IsCameraAllowed(int camera) override { return camState == -1 || ((camState >> camera) & 1); }
    bool IsEmergencySite() override { return emergency; }
    int GetOemType() override { return oem; }
    bool IsLiteType() override { return lite; }
    bool IsCentralStation() override { return central; }
    bool IsLanMode() override { return lan; }
    bool ShowBusyDialog(CWnd*, const std::string&) override {
        ++busyOpened;
        return true;
    }
    void CloseBusyDialog() override { ++busyClosed; }
    void ShowCameraButtons(bool, uint16_t, uint16_t) override {}
    uint8_t* GetWatermark12() override { return watermark12; }
    uint8_t* GetWatermark16() override { return watermark16; }
    int GetPresetDwellTime() override { return 5; }
    std::string GetProductTitle() override { return "zq8"; }
    std::string GetImageFolder() override { return {}; }
    void SetSetupSheetOpen(bool open) override { sheetOpen = open; }
    std::string GetLoginUserName() override { return loginUser; }
    std::string loginUser;
};

// The titles of the tabs an operator with every right gets on a LAN, from a site of today's version
// with text overlay and a camera in use.
inline const std::vector<std::string> kLanTabs = {"Hardware Setup",      "Motion Setup",
                                                  "Schedule Setup",      "Screen Division",
                                                  "Communication Setup", "Server Information",
                                                  "Password Setup",      "Audio Setup",
                                                  "System Setup",        "Astra-Guard",
                                                  "Text Overlay",        "Virtual Ruler",
                                                  "Astra-Zone",          "Other"};

// The sheet's tabs less the Other page, which every variant but 202 shows without a right; it
// comes last, so the page a test asks for stays first.
inline int TabsBesidesOther(const CDizudeSetupSheet& sheet) {
    int n = 0;
    for (const SetupTab& tab : sheet.GetTabs())
        if (tab.kind != SetupPageKind::Etc)
            ++n;
    return n;
}

class SetupWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        siteFiles = station.Root() / "sitefiles";
        std::filesystem::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(5000);
        g_pSetupHost = &host;
        contexts.SetCurrentStore(&store);
    }
    void TearDown() override {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        contexts.Restore();
        g_pSetupHost = nullptr;
        SetSessionWaitsForTests(0);
        site.Stop();
        UiTest::TearDown();
    }
    // Logs in as the current site (the site's version from its login script).
    void Connect(const std::string& version = "4.120 Patch6") {
        fakesite::LoginScript login;
        login.siteVersion = version;
        site.SetLogin(login);
        testing_ui::RunOffUiThread([&] {
            ASSERT_EQ(session.Connect("127.0.0.1", "Depot"), 0);
            ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
        });
        contexts.SetCurrentSession(&session).SetCurrentIndex(0);
        siteFolder = LocalFilePath(session.GetSiteFolder());
        std::filesystem::create_directories(siteFolder);
    }
    // Opens the sheet, which the test's rights and site give exactly one page of class Page (and
    // the Other page after it), runs action on it and closes the sheet.
    template <class Page> void RunOnlyPage(const std::function<void(CDizudeSetupSheet&, Page&)>& action) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            ASSERT_EQ(TabsBesidesOther(sheet), 1);
            auto* page = static_cast<Page*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            action(sheet, *page);
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    void SiteFile(const std::string& name, const void* bytes, size_t size) {
        std::ofstream(siteFiles / name, std::ios::binary)
            .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    std::string SiteBytes(const std::string& name) const {
        return testing_support::TempStation::ReadFile(siteFiles / name);
    }
    // Uploads the site received since the last clear.
    int Uploads() const {
        int n = 0;
        for (const auto& frame : site.Received())
            if (frame.code == 403 || frame.code == 406)
                ++n;
        return n;
    }

    // The names of the files uploaded since the last clear, in order.
    std::vector<std::string> UploadedNames() const {
        std::vector<std::string> names;
        for (const auto& frame : site.Received())
            if (frame.code == 403 || frame.code == 406) {
                CTextParams params;
                params.FromText(frame.text.substr(0, frame.text.find('\0')));
                std::string name;
                params.GetValue("FN", name);
                names.push_back(name);
            }
        return names;
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    CSiteSetupStore store;
    FakeHost host;
    std::filesystem::path siteFiles;
    std::filesystem::path siteFolder;
    session_test::ScopedSiteContexts contexts;
};

} // namespace setup_test
