// The remote setup sheet's windows for the layout check: the sheet, its pages and their dialogs,
// the analytics pages and the users' windows. The pages are opened in the sheet as an operator
// with only that page's right meets them, against a fake site serving a whole set of setup files.
#include "platform/base/DriveMap.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Resources.h"
#include "source/center/app/tests/LayoutRows.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/SetupSheetTabs.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/setup/windows/AdvancedSetupDlg.h"
#include "source/center/setup/windows/BackupScheduleDlg.h"
#include "source/center/setup/windows/CounterLogDlg.h"
#include "source/center/setup/windows/KeypadPasswordDlg.h"
#include "source/center/setup/windows/SetupPageTable.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "source/center/users/windows/ChangeAccountDlg.h"
#include "source/center/users/windows/LoginDlg.h"
#include "source/center/users/windows/NewAccountDlg.h"
#include "source/center/users/windows/ViewLogDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dizude_layout {
namespace {

using testing_ui::RowVisit;

// The main window's answers, with the station's artwork folder for the sheet's skin.
struct ArtHost : setup_test::FakeHost {
    std::string GetImageFolder() override { return (ui::ArtworkFolder() / "image").string(); }
};

// A station logged in to a fake site on loopback as the current site; the site serves a whole
// set of setup files and answers that it has text overlay.
class SetupSite {
public:
    explicit SetupSite(const std::string& version = "4.120 Patch6", bool olderFiles = false) {
        siteFiles = station.Root() / "sitefiles";
        std::filesystem::create_directories(siteFiles);
        sitesetup::SiteSetupFixture files(0xFFFF);
        files.olderSite = olderFiles;
        std::string error;
        EXPECT_TRUE(files.Write(siteFiles, error)) << error;
        CTextOverlayConfig display;
        display.m_strFileName = (siteFiles / "display.dat").string();
        EXPECT_EQ(display.Save(), 1);
        site.UpdateState([&](fakesite::SiteState& s) {
            s.filesFolder = siteFiles;
            s.textOverlay = "TRUE";
            s.liveWidth = 320;
            s.liveHeight = 240;
        });
        EXPECT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(5000);
        g_pSetupHost = &host;
        contexts.SetCurrentStore(&store);
        g_pLayoutTable = &layout;
        host.camState = 0xFFFF;

        fakesite::LoginScript login;
        login.siteVersion = version;
        site.SetLogin(login);
        bool loggedIn = false;
        testing_ui::RunOffUiThread([&] {
            loggedIn =
                session.Connect("127.0.0.1", "Depot") == 0 && session.Login("code", fakesite::kSitePassword);
        });
        EXPECT_TRUE(loggedIn);
        contexts.SetCurrentSession(&session).SetSession(0, &session).SetCurrentIndex(0).SetTop(0);
        std::filesystem::create_directories(LocalFilePath(session.GetSiteFolder()));
        // The main window has the site's hardware record: cameras 1..16 in use, with names.
        store.m_bHwLoaded = 1;
        for (int c = 0; c < 16; ++c) {
            store.m_abHwSetup[c] = 1;
            std::snprintf(reinterpret_cast<char*>(store.m_abHwSetup) + 16 + 14 * c, 14, "Camera %d", c + 1);
        }
        bool overlay = false;
        testing_ui::RunOffUiThread([&] { overlay = session.QueryTextOverlay(); });
        EXPECT_TRUE(overlay);
    }
    SetupSite(const SetupSite&) = delete;
    SetupSite& operator=(const SetupSite&) = delete;
    ~SetupSite() {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        contexts.Restore();
        g_pSetupHost = nullptr;
        g_pLayoutTable = nullptr;
        SetSessionWaitsForTests(0);
        site.Stop();
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    CSiteSetupStore store;
    ArtHost host;
    CLayoutTable layout;
    std::filesystem::path siteFiles;
    session_test::ScopedSiteContexts contexts;
};

constexpr int kPsa1Ptz = 0x0004; // the user's PTZ right, which the zone page reads

// How a page with a tab is reached: as an operator with only the rights its row in the page table
// asks (the Other page comes with every right), on the kind of link and with a site of the version
// that gives the sheet that page.
void OpenPage(RowVisit& v, const SetupPageDesc& p) {
    // A page only older sites have is opened against a site of an older version, with older files.
    const bool older = p.needs.belowVersion != nullptr;
    SetupSite s(older ? "4.100" : "4.120 Patch6", older);
    s.host.psa = p.needs.psa;
    s.host.psa1 = p.needs.psa1;
    // The zone page's PTZ controls are enabled by the user's PTZ right.
    if (p.kind == SetupPageKind::Zone)
        s.host.psa1 |= kPsa1Ptz;
    s.host.lan = !p.needs.dialUp;
    v.prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& sheet = static_cast<CDizudeSetupSheet&>(w);
        const std::vector<SetupTab>& tabs = sheet.GetTabs();
        for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
            if (tabs[static_cast<size_t>(i)].kind != p.kind)
                continue;
            EXPECT_TRUE(sheet.SetActivePage(i));
            testing_ui::ProcessEvents();
            if (CPropertyPage* page = sheet.GetPage(i); page && page->m_hWnd)
                v.look(*page);
            break;
        }
        sheet.CloseSheet();
    });
    CDizudeSetupLauncher launcher;
    launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
}

// A page the sheet builds but never gives a tab, in a sheet of its own.
void OpenLonePage(RowVisit& v, const SetupPageDesc& p) {
    SetupSite s;
    std::unique_ptr<CPropertyPage> page(p.make(CurrentSiteHandle()));
    CPropertySheet sheet(p.title.text, nullptr, 0);
    sheet.AddPage(page.get());
    v.prompter.AnswerModal(IDCANCEL, [&](CWnd&) { v.look(*page); });
    sheet.DoModal();
}

template <class Dlg> void OpenDialog(RowVisit& v, Dlg& dlg) {
    v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
    dlg.DoModal();
}

// The keypad keys of the DVR password page are cells of one keypad picture, whose columns the
// layout table places one to three pixels over each other: the shared pixels are the same picture.
constexpr testing_ui::AllowedOverlap kKeypadCells[] = {
    {1327, 1328, "keypad cells cut from one picture, columns 1 and 2"},
    {1328, 1329, "keypad cells cut from one picture, columns 2 and 3"},
    {1330, 1331, "keypad cells cut from one picture, columns 1 and 2"},
    {1331, 1332, "keypad cells cut from one picture, columns 2 and 3"},
    {1333, 1334, "keypad cells cut from one picture, columns 1 and 2"},
    {1334, 1335, "keypad cells cut from one picture, columns 2 and 3"},
    {1342, 1343, "keypad cells cut from one picture, columns 1 and 2"},
    {1343, 1341, "keypad cells cut from one picture, columns 2 and 3"},
};

// A row for every page of the sheet's page table, in its order, named by the page's class and its
// source file.
std::vector<testing_ui::WindowRow> PageRows() {
    static const std::vector<std::string> sources = [] {
        std::vector<std::string> files;
        for (const SetupPageDesc& p : SetupPages())
            files.push_back(std::string("source/center/setup/windows/") + (p.className + 1) + ".cpp");
        return files;
    }();
    std::vector<testing_ui::WindowRow> rows;
    for (size_t i = 0; i < SetupPages().size(); ++i) {
        const SetupPageDesc& p = SetupPages()[i];
        if (p.needs.tab)
            rows.push_back({p.className, sources[i].c_str(), [&p](RowVisit& v) { OpenPage(v, p); }});
        else
            rows.push_back({p.className, sources[i].c_str(), [&p](RowVisit& v) { OpenLonePage(v, p); },
                            p.kind == SetupPageKind::DvrPassword
                                ? std::span(kKeypadCells)
                                : std::span<const testing_ui::AllowedOverlap>()});
    }
    return rows;
}

} // namespace

std::vector<testing_ui::WindowRow> SetupRows() {
    std::vector<testing_ui::WindowRow> rows = {
        {"CDizudeSetupSheet", "source/center/setup/windows/DizudeSetupSheet.cpp",
         [](RowVisit& v) {
             SetupSite s;
             s.host.psa = 0xFFFF;
             s.host.psa1 = 0xFFFF;
             v.prompter.AnswerModal(IDOK, [&](CWnd& w) {
                 auto& sheet = static_cast<CDizudeSetupSheet&>(w);
                 EXPECT_TRUE(sheet.SetActivePage(0));
                 testing_ui::ProcessEvents();
                 v.look(sheet);
                 sheet.CloseSheet();
             });
             CDizudeSetupLauncher launcher;
             launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
         }},
        {"CAdvancedSetupDlg", "source/center/setup/windows/AdvancedSetupDlg.cpp",
         [](RowVisit& v) {
             tagWTIME_SETUP schedule{};
             tagCAPTURE_SETUP capture{};
             tagADJUST_EXT adjust{};
             for (int n = 0; n < 16; ++n) {
                 adjust.anImageSizeX[n] = 320;
                 adjust.anImageSizeY[n] = 240;
                 adjust.abRecQuality[n] = 1;
                 adjust.abTrsQuality[n] = 2;
                 adjust.anEmergencyFps[n] = 5;
                 schedule.anFrameRate[n] = 10;
             }
             capture.nWidth = 320;
             capture.nHeight = 240;
             capture.bRecQuality = 1;
             capture.bTrsQuality = 2;
             CAdvancedSetupDlg dlg;
             dlg.Init(&schedule, &capture, &adjust);
             dlg.SetSite(0xFFFF, CaptureUnits{}, false);
             OpenDialog(v, dlg);
         }},
        {"CBackupScheduleDlg", "source/center/setup/windows/BackupScheduleDlg.cpp",
         [](RowVisit& v) {
             SetupSite s;
             s.session.GetVIFManager()->GetVIFInfo()->lZentaro1GMTTime =
                 CVIFManager::GetStandard_Zentaro1_GMTTime();
             CBackupScheduleDlg dlg(CurrentSiteHandle());
             OpenDialog(v, dlg);
         }},
        {"CKeypadPasswordDlg", "source/center/setup/windows/KeypadPasswordDlg.cpp",
         [](RowVisit& v) {
             SetupSite s;
             CKeypadPasswordDlg dlg(CurrentSiteHandle());
             OpenDialog(v, dlg);
         }},
        {"CCounterLogDlg", "source/center/setup/windows/CounterLogDlg.cpp",
         [](RowVisit& v) {
             testing_support::ScopedTimeZone tz{"UTC"};
             testing_support::TempStation station;
             CSiteSetupStore store;
             std::memcpy(store.m_abHwSetup + 16, "Lobby", 5);
             session_test::ScopedSiteContexts contexts;
             contexts.SetCurrentStore(&store);
             for (char d : {'c', 'd'})
                 std::filesystem::create_directories(plat::DriveFolder(d));
             CCounterLog old;
             CCounterLog2 daily;
             EXPECT_TRUE(daily.CreateFolders());
             for (int i = 0; i < 5; ++i)
                 daily.Add("Door", 0, i + 1);
             CCounterLogDlg dlg(CurrentSiteHandle(), &old, &daily);
             OpenDialog(v, dlg);
         }},
        {"CLoginDlg", "source/center/users/windows/LoginDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CLoginDlg dlg;
             OpenDialog(v, dlg);
         }},
        {"CNewAccountDlg", "source/center/users/windows/NewAccountDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CNewAccountDlg dlg;
             OpenDialog(v, dlg);
         }},
        {"CChangeAccountDlg", "source/center/users/windows/ChangeAccountDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CChangeAccountDlg dlg;
             OpenDialog(v, dlg);
         }},
        {"CViewLogDlg", "source/center/users/windows/ViewLogDlg.cpp",
         [](RowVisit& v) {
             SetupSite s;
             // The layout only: the keyboard is never asked for.
             struct : CViewLogDlg::Keyboard {
                 void Show(CWnd*) override { ADD_FAILURE() << "keyboard shown"; }
                 void Hide() override {}
             } keyboard;
             CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
             OpenDialog(v, dlg);
         }},
    };
    // The pages follow the sheet.
    const std::vector<testing_ui::WindowRow> pages = PageRows();
    rows.insert(rows.begin() + 1, pages.begin(), pages.end());
    return rows;
}

} // namespace dizude_layout
