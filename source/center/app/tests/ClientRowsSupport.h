// What the client's windows need around them in the layout rows and the grabbed-image tests: the
// main window as the local options sheet sees it, a station for that sheet, and a station on the
// program's artwork for the skinned main window (no site connected).
#pragma once

#include "platform/base/DriveMap.h"
#include "platform/base/Settings.h"
#include "platform/ui/Resources.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/LanguageName.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/LocalOptionsHost.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "testing/TempStation.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace dizude_layout {

// The main window as the local options sheet's pages see it.
class OptionsHost : public CLocalOptionsHost {
public:
    CClientConfig config;
    CClientConfig& GetClientConfig() override { return config; }
    int GetSiteSortOrder() override { return 0; }
    void SetSiteSortOrder(int) override {}
    int GetStartWithPassword() override { return 0; }
    void SetStartWithPassword(int) override {}
    void GetUnknownSound(std::string& path, int& seconds) override {
        path.clear();
        seconds = 5;
    }
    void SetUnknownSound(const std::string&, int) override {}
    void DestroyViewers() override {}
    void CreateViewers() override {}
    void LoadSiteList() override {}
    void SetLanMode(bool) override {}
    void ShowLiveLayout() override {}
    std::string GetDialEntryDeviceName() override { return {}; }
    int GetClockFormat() override { return 0; }
    void SetClockFormat(int) override {}
};

// A station with its drives and skin for the local options sheet.
struct OptionsStation {
    testing_support::TempStation station;
    std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(0);
    OptionsHost host;
    OptionsStation() {
        g_pSkinInfo = skin.get();
        for (char letter : {'C', 'D'})
            std::filesystem::create_directories(plat::DriveFolder(letter));
        plat::SetDriveKind('D', plat::DriveKind::CdRom);
        // No modem lines: the pages never wait on a serial device.
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\DialUp", "Modems",
                                  "/dev/no-modem");
    }
    ~OptionsStation() { g_pSkinInfo = nullptr; }
};

// The globals the skinned main window reads, set as the program's start sets them, on a fresh
// station whose local account asks for no password; put back when it ends.
struct MainWindowStation {
    testing_support::TempStation station;
    std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(0);
    CLayoutTable layouts;
    CSiteSetupStore store;
    session_test::ScopedSiteContexts contexts;
    MainWindowStation() {
        InstallWindowMessagePump();
        g_strLanguage = "English";
        contexts.SetLanMode(false);
        g_bCommandLineConnect = 0;
        g_strImageDir = (ui::ArtworkFolder() / "image").string();
        g_pSkinInfo = skin.get();
        g_pLayoutTable = &layouts;
        store.m_pSiteInfo = std::make_unique<CSiteInfo>();
        std::memset(store.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        contexts.SetCurrentStore(&store).SetCurrentSession(nullptr);
        station.WriteFile("data/A.dat", "account\nFALSE\n0\n");
    }
    ~MainWindowStation() {
        contexts.Restore();
        g_pLayoutTable = nullptr;
        g_pSkinInfo = nullptr;
        g_MosaicState.LeaveSearchLayout();
    }
};

} // namespace dizude_layout
