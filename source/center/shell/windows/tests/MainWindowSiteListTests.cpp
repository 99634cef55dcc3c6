// The main window's address book: the older lists converted at its start, the site list view 4254
// filled from the list of the connection type and sorted by the sort order, and the text-data site
// ids pruned to the listed sites, stored for the connected site and looked up.
#include "SkinWindowFixture.h"

#include "platform/base/LocalMessage.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Messages.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/connect/SiteListFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace skin_test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const CSiteItemList& list) {
    return std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(CSiteItem));
}
std::string Bytes(const CSiteInfo& info) {
    return std::string(reinterpret_cast<const char*>(&info), sizeof info);
}
std::string IdRecord(const std::string& site, const std::string& id) {
    std::string r(29, '\0');
    r.replace(0, site.size(), site);
    r.replace(8, id.size(), id);
    return r;
}
// The files as the client spells their paths ("data" and "Data" may be two folders).
fs::path AppFile(const char* path) {
    return LocalFilePath(GetAppDirectory() + path);
}

class MainWindowSiteListTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        // The start's pauses (the automatic links) turn the window loop on the manual clock, as
        // the application installs it.
        InstallWindowMessagePump();
        WriteSkinFiles();
    }
    void TearDown() override {
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }
    CListCtrl& View() { return static_cast<CListCtrl&>(Control(IDC_SITE_LIST)); }
    // The rows as the view shows them: first column, then "=" and the item data.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < View().GetItemCount(); ++row)
            rows.push_back(View().GetItemText(row, 0) + "=" + std::to_string(View().GetItemData(row)));
        return rows;
    }
    // Whether the band of the view's first row, below its heading, holds pixels of another colour
    // than the view's empty background (sampled low in the view, where no row is): drawn text.
    bool FirstRowDrawn() {
        const QImage image = testing_ui::Grab(View()).convertToFormat(QImage::Format_RGB32);
        CRect heading;
        View().GetHeaderCtrl()->GetWindowRect(&heading);
        const int top = heading.Height();
        const QRgb background = image.pixel(4, image.height() - 30);
        for (int y = top; y < std::min(image.height() - 30, top + 16); ++y)
            for (int x = 0; x < image.width() - 20; ++x)
                if (image.pixel(x, y) != background)
                    return true;
        return false;
    }
};

TEST_F(MainWindowSiteListTest, TheStartConvertsTheOlderListsAndShowsTheLanSites) {
    SetLanConnection();
    CSiteInfo lobby = CSiteListFile::MakeSite("1234567", "Lobby", "10.0.0.7", 8080, 9157).SiteInfo;
    CSiteInfo dock = CSiteListFile::MakeSite("7654321", "Dock", "10.0.0.8", 8080, 1).SiteInfo;
    station.WriteFile("Data/SiteInfo.dat", Bytes(lobby) + Bytes(dock));
    // The text-data ids of a listed site and of one that is not.
    station.WriteFile("Data/qtxid.dat", IdRecord("7654321", "ATM-7") + IdRecord("GONE", "POS-9"));

    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(station.ReadFile(AppFile(CSiteListFile::kConvertedFile)), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(dlg->SiteList().Sites().size(), 3u) << "the group Server and its two sites";
    // Sort order 0 of the station's account: the first column ascending.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1234567 (Lobby)=1", "7654321 (Dock)=2"}));
    EXPECT_EQ(View().GetItemText(0, 1), "1");
    EXPECT_TRUE(FirstRowDrawn());
    EXPECT_EQ(station.ReadFile(AppFile(CQtxSiteIds::kQtxIdFile)), IdRecord("7654321", "ATM-7"))
        << "pruned at the start";
    std::string site;
    site = dlg->SiteList().QtxSiteIds().FindSiteId("ATM-7");
    EXPECT_EQ(site, "7654321");
}

TEST_F(MainWindowSiteListTest, AConversionThatFailsIsReportedAndTheStartGoesOn) {
    const fs::path siteInfo = station.WriteFile("Data/SiteInfo.dat", "");
    fs::resize_file(siteInfo, (CSiteListFile::kMaxEntries + 1) * sizeof(CSiteInfo));
    prompter.AnswerMessageBox(IDOK);
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Failed convert to connection list.\nPlease restart windows.");
    EXPECT_EQ(CSiteListFile::IsConverted(), 0);
    EXPECT_EQ(View().GetItemCount(), 0);
}

TEST_F(MainWindowSiteListTest, TheViewShowsTheSitesOfTheListFileInTheSortOrder) {
    station.WriteFile("data/cflist.dat", std::string("\x01\0\0\0", 4));
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);

    // The 192-byte list: a group, then site 1234567 "Lobby".
    CSiteItemList two{CSiteListFile::MakeGroup("Server"),
                      CSiteListFile::MakeSite("1234567", "Lobby", "555 0100", 0, 7)};
    station.WriteFile("data/PSiteCInfo.dat", Bytes(two));
    contexts.SetLanMode(false);
    ASSERT_EQ(dlg->SiteList().Load(), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1234567 (Lobby)=1"}));
    EXPECT_EQ(View().GetItemText(0, 1), "1");
    EXPECT_EQ(dlg->SiteList().Sites().size(), 2u);
    EXPECT_EQ(dlg->SiteList().Sites()[0].nKind, 0);

    // The LAN list: sites in two groups, an entry of a third kind shown nowhere.
    CSiteItem odd = CSiteListFile::MakeSite("ODD", "Odd", "1.1.1.1", 1, 1);
    odd.nKind = 5;
    CSiteItemList lan{CSiteListFile::MakeGroup("Server"),
                      CSiteListFile::MakeSite("B2", "Bee", "1.1.1.2", 1, 1),
                      CSiteListFile::MakeGroup("East"),
                      odd,
                      CSiteListFile::MakeSite("A1", "Ay", "1.1.1.3", 1, 1),
                      CSiteListFile::MakeSite("C3", "Cee", "1.1.1.4", 1, 1)};
    station.WriteFile("data/LSiteCInfo.dat", Bytes(lan));
    contexts.SetLanMode(true);
    struct Case {
        int sortOrder;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {"A1 (Ay)=4", "B2 (Bee)=1", "C3 (Cee)=5"}},
        {1, {"C3 (Cee)=5", "B2 (Bee)=1", "A1 (Ay)=4"}},
        {2, {"B2 (Bee)=1", "A1 (Ay)=4", "C3 (Cee)=5"}},
        {7, {"B2 (Bee)=1", "A1 (Ay)=4", "C3 (Cee)=5"}},
    };
    for (const Case& c : cases) {
        dlg->m_nSiteSortOrder = c.sortOrder;
        ASSERT_EQ(dlg->SiteList().Load(), 0);
        EXPECT_EQ(Rows(), c.rows) << "sort order " << c.sortOrder;
        EXPECT_EQ(dlg->SiteList().Sites().size(), 6u);
        EXPECT_EQ(View().GetHeaderCtrl()->GetItemCount(), 2) << "the columns are rebuilt, not added";
    }

    // A 95-byte list: nothing, and the view empty under its heading.
    station.WriteFile("data/LSiteCInfo.dat", Bytes(lan).substr(0, 95));
    EXPECT_EQ(dlg->SiteList().Load(), -1);
    EXPECT_EQ(View().GetItemCount(), 0);
    EXPECT_TRUE(dlg->SiteList().Sites().empty());
    EXPECT_FALSE(FirstRowDrawn());
    EXPECT_EQ(View().GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(station.ReadFile(AppFile(CSiteListFile::kLanListFile)), Bytes(lan).substr(0, 95))
        << "the file stays";
}

// The view is as narrow as its place in the layout: a site's ID and name that the window's face
// would cut take a smaller size of it that shows them whole, short ones keep the window's face, and
// no row goes below the smallest size that is read at a glance.
TEST_F(MainWindowSiteListTest, ARowTheViewWouldCutTakesASmallerSizeThatShowsItWhole) {
    SetLanConnection();
    station.WriteFile("data/cflist.dat", std::string("\x01\0\0\0", 4));
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);
    LOGFONT windowFace{};
    ASSERT_TRUE(View().GetFont() && View().GetFont()->GetLogFont(&windowFace));
    const auto pixels = [&] {
        LOGFONT face{};
        View().GetFont()->GetLogFont(&face);
        return std::abs(static_cast<int>(face.lfHeight));
    };
    struct Case {
        const char* name;
        bool smaller;
        bool whole;
    };
    for (const Case& c : {Case{"Dock", false, true}, Case{"Demo recorder", true, true},
                          Case{"A recorder with a name far longer than the column", true, false}}) {
        SCOPED_TRACE(c.name);
        CSiteItemList lan{CSiteListFile::MakeGroup("Demo"),
                          CSiteListFile::MakeSite("DEMO01", c.name, "127.0.0.1", 8080, 1)};
        station.WriteFile("data/LSiteCInfo.dat", Bytes(lan));
        ASSERT_EQ(dlg->SiteList().Load(), 0);
        const std::string row = "DEMO01 (" + std::string(c.name) + ")";
        ASSERT_EQ(View().GetItemText(0, 0), row);
        CRect client;
        View().GetClientRect(&client);
        EXPECT_EQ(View().GetStringWidth(row.c_str()) + 8 <= client.Width(), c.whole);
        EXPECT_EQ(pixels() < std::abs(static_cast<int>(windowFace.lfHeight)), c.smaller);
        EXPECT_GE(pixels(), 9);
    }
}

TEST_F(MainWindowSiteListTest, TheConnectedSitesTextDataIdIsStoredWhileItIsListed) {
    SetLanConnection();
    station.WriteFile("data/cflist.dat", std::string("\x01\0\0\0", 4));
    CSiteItemList lan{CSiteListFile::MakeGroup("Server"),
                      CSiteListFile::MakeSite("SiteA", "A", "127.0.0.1", 1, 1)};
    station.WriteFile("data/LSiteCInfo.dat", Bytes(lan));
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);

    dlg->SaveQtxSiteId("POS-1");
    EXPECT_FALSE(fs::exists(AppFile(CQtxSiteIds::kQtxIdFile))) << "no site is connected";

    ConnectSession("A");
    session->SetSiteId(" SiteA ");
    dlg->SaveQtxSiteId(" POS-1 ");
    EXPECT_EQ(station.ReadFile(AppFile(CQtxSiteIds::kQtxIdFile)), IdRecord("SiteA", "POS-1"));
    std::string site;
    site = dlg->SiteList().QtxSiteIds().FindSiteId("POS-1");
    EXPECT_EQ(site, "SiteA") << "the save reloads the table";
    dlg->SaveQtxSiteId(std::string(21, 'Q'));
    EXPECT_EQ(station.ReadFile(AppFile(CQtxSiteIds::kQtxIdFile)), IdRecord("SiteA", "POS-1"))
        << "21 characters are refused";

    // A site that is not listed gets its record, which the reload drops again.
    session->SetSiteId("Other");
    dlg->SaveQtxSiteId("ATM-2");
    EXPECT_EQ(station.ReadFile(AppFile(CQtxSiteIds::kQtxIdFile)), IdRecord("SiteA", "POS-1"));
    site = dlg->SiteList().QtxSiteIds().FindSiteId("ATM-2");
    EXPECT_EQ(site, "");
}

TEST_F(MainWindowSiteListTest, TheTextDataManagersWindowIsAskedToClose) {
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);
    plat::LocalMessageListener manager("QTX Data Manager - [IOPC]");
    ASSERT_TRUE(manager.Open());
    EXPECT_EQ(dlg->SiteList().QtxManagerTitle(4), "QTX Data Manager - [IOPC]");
    EXPECT_TRUE(dlg->SiteList().CloseQtxManager(4));
    plat::LocalMessage message;
    ASSERT_TRUE(manager.Receive(message, 0));
    EXPECT_EQ(message.message, WM_SYSCOMMAND);
    EXPECT_EQ(message.wParam, SC_CLOSE);
    EXPECT_FALSE(dlg->SiteList().CloseQtxManager(1)) << "no POS manager runs";
    EXPECT_FALSE(manager.Receive(message, 0));

    // The program's end asks every kind's manager, POS first.
    plat::LocalMessageListener pos("QTX Data Manager - [POS]");
    ASSERT_TRUE(pos.Open());
    prompter.AnswerMessageBox(IDYES);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->m_hWnd);
    for (plat::LocalMessageListener* listener : {&pos, &manager}) {
        ASSERT_TRUE(listener->Receive(message, 0)) << listener->Title();
        EXPECT_EQ(message.message, WM_SYSCOMMAND);
        EXPECT_EQ(message.wParam, SC_CLOSE);
    }
}

} // namespace
} // namespace skin_test
