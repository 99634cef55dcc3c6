// The favorites dialog by its controls: saving the sites connected to the fake site under a name,
// refusing a duplicate name and an empty set, deleting, the file written only by Close, and
// connecting a favorite through the main window's operations in the order the favorite gives.
#include "source/center/connect/windows/FavoriteNameDlg.h"
#include "source/center/connect/windows/FavoritesDlg.h"

#include "platform/base/Settings.h"
#include "platform/ui/Keys.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The main window as the dialog sees it: records what it is asked. Connecting a site opens a slot
// (a store holding the record, no session) unless the site's ID is the one set to fail.
class RecordingHost : public CFavoritesHost {
public:
    bool IsCurrentScreenOn() override { return mosaic; }
    // Works as a toggle and records the state after the click, so "mosaic off" means that the
    // mosaic was showing when the dialog asked.
    void ClickCurrentScreen() override {
        mosaic = !mosaic;
        calls.push_back(mosaic ? "mosaic on" : "mosaic off");
    }
    // Moves the shared current index as well as recording the call, so code that reads the site
    // globals afterwards sees the change.
    bool MakeSlotCurrent(int slot) override {
        calls.push_back("current " + std::to_string(slot));
        contexts.SetCurrentIndex(slot);
        return true;
    }
    void DisconnectWithoutPrompt() override { calls.push_back("disconnect"); }
    bool ConnectPresetSite(const CSiteInfo& site) override {
        // The length is bounded by the field, as an ID that fills it would have no terminating
        // zero.
        const std::string id(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID));
        calls.push_back("connect " + id);
        // A failing site is recorded but opens no slot, so the next site that connects takes the
        // slot it would have had.
        if (id == failing)
            return false;
        const int top = g_nSiteTop + 1;
        contexts.SetTop(top).SetCurrentIndex(top);
        return true;
    }
    // Only presses are recorded. A release leaves no trace, so a list of expected calls cannot
    // show one.
    void SetCameraButton(bool on, int camera) override {
        if (on)
            calls.push_back("camera " + std::to_string(camera));
    }

    bool mosaic = false;
    std::string failing;
    std::vector<std::string> calls;
    // The site stack the window's slots stand in, given back when the test ends.
    session_test::ScopedSiteContexts contexts;
};

class FavoritesDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // With the stack emptied, the top is -1 and the first slot a test opens is slot 0.
        host.contexts.Empty();
    }
    void TearDown() override {
        // The sessions are closed and destroyed off the user-interface thread, and before the site
        // stops, so each one ends its link while the other side is still there.
        testing_ui::RunOffUiThread([&] {
            for (auto& s : sessions)
                s->CloseConnect();
            sessions.clear();
        });
        site.Stop();
        UiTest::TearDown();
    }

    // A session connected to the fake site in the next slot, its store holding the site's record.
    void ConnectSlot(const char* id, const char* address, uint16_t cameras, uint16_t cells) {
        // The first slot starts the site and publishes its ports in the settings, which has to
        // happen before the session connects. Later slots share the same site. A failed ASSERT
        // leaves only this helper, not the test that called it.
        if (sessions.empty()) {
            ASSERT_TRUE(site.Start());
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                      std::to_string(site.ControlPort()));
            plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                      std::to_string(site.VideoPort()));
        }
        auto session = std::make_unique<CServiceManager>();
        ASSERT_EQ(testing_ui::OffUiThread([&] { return session->Connect("127.0.0.1", id); }), 0);
        auto store = std::make_unique<CSiteSetupStore>();
        store->m_pSiteInfo = std::make_unique<CSiteInfo>();
        std::memset(store->m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        store->m_pSiteInfo->wPort = 8080;
        std::strncpy(store->m_pSiteInfo->szSiteID, id, sizeof store->m_pSiteInfo->szSiteID - 1);
        std::strncpy(store->m_pSiteInfo->szAddress, address, sizeof store->m_pSiteInfo->szAddress - 1);
        // The first mask ends up in a favorite's awCameraMask and the second in its awMosaicMask,
        // as the saving test reads them back.
        store->m_wCameraMask1 = cameras;
        store->m_wCameraMask2 = cells;
        const int slot = g_nSiteTop + 1;
        // The stack is given plain pointers. Moving the owners into the vectors below does not
        // move the objects, so those pointers stay good.
        host.contexts.SetTop(slot).Put(slot, session.get(), store.get()).SetCurrentIndex(slot);
        sessions.push_back(std::move(session));
        stores.push_back(std::move(store));
    }

    std::filesystem::path Path() const { return station.Root() / "data" / "Favorites.dat"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(Path()); }
    static CListCtrl& List(CWnd& dlg) {
        return *static_cast<CListCtrl*>(dlg.GetDlgItem(CFavoritesDlg::IDC_LIST));
    }
    static bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Clicks the middle of the row as a mouse would, so the selection changes through the list's
    // own handling. If the row does not exist, the ASSERT returns before any click.
    static void ClickRow(CWnd& dlg, int row) {
        CRect rc;
        ASSERT_TRUE(List(dlg).GetItemRect(row, &rc, LVIR_BOUNDS));
        testing_ui::Click(List(dlg), rc.CenterPoint());
    }
    // The name dialog's answer: the name typed, then OK.
    void AnswerName(const std::string& name) {
        // Only queues the answer, so it must be called before the click that opens the name
        // dialog. The name is captured by value because the action runs after this method has
        // returned.
        prompter.AnswerModal(IDCANCEL, [name](CWnd& dlg) {
            std::string label;
            dlg.GetDlgItem(CFavoriteNameDlg::IDC_NAME_LABEL)->GetWindowText(label);
            EXPECT_EQ(label, "Favorites &Name");
            testing_ui::TypeText(*dlg.GetDlgItem(CFavoriteNameDlg::IDC_NAME), name);
            ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
        });
    }
    // The action runs inside DoModal, once the dialog is open, and may queue answers for the
    // dialogs it opens in turn. If it leaves the dialog open, the run ends with the value of
    // unended.
    INT_PTR Run(const std::function<void(CFavoritesDlg&)>& action, int unended = IDCANCEL) {
        prompter.AnswerModal(unended, [action](CWnd& w) { action(static_cast<CFavoritesDlg&>(w)); });
        CFavoritesDlg dlg(host);
        return dlg.DoModal();
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    std::vector<std::unique_ptr<CServiceManager>> sessions;
    std::vector<std::unique_ptr<CSiteSetupStore>> stores;
    // Declared last and so destroyed first: its contexts give the site stack back while the stores
    // placed in it still exist.
    RecordingHost host;
};

TEST_F(FavoritesDlgTest, SavingTheConnectedSitesAndClosingWritesTheFile) {
    ConnectSlot("S0", "127.0.0.1", 0x0003, 0x0003);
    ConnectSlot("S1", "localhost", 0x0010, 0x0004);
    EXPECT_EQ(Run([&](CFavoritesDlg& dlg) {
                  std::string text;
                  dlg.GetDlgItem(CFavoritesDlg::IDC_SAVE_CURRENT)->GetWindowText(text);
                  EXPECT_EQ(text, "&Save current connect");
                  dlg.GetWindowText(text);
                  EXPECT_EQ(text, "Add Media");
                  EXPECT_EQ(List(dlg).GetItemCount(), 0);
                  EXPECT_EQ(dlg.GetSelectedNumber(), -1);
                  EXPECT_FALSE(Enabled(dlg, CFavoritesDlg::IDC_CONNECT));
                  EXPECT_FALSE(Enabled(dlg, CFavoritesDlg::IDC_DELETE));

                  AnswerName("Office");
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SAVE_CURRENT));
                  ASSERT_EQ(List(dlg).GetItemCount(), 1);
                  EXPECT_EQ(List(dlg).GetItemText(0, 0), "1");
                  EXPECT_EQ(List(dlg).GetItemText(0, 1), "Office");
                  EXPECT_FALSE(std::filesystem::exists(Path())) << "only Close writes";

                  AnswerName("Office");
                  // One click uses up both queued answers: the name dialog takes the first, and
                  // the refusal that follows takes the message box's.
                  prompter.AnswerMessageBox(IDOK);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SAVE_CURRENT));
                  ASSERT_FALSE(prompter.Boxes().empty());
                  EXPECT_EQ(prompter.Boxes().back().text, "Do not use exist favorites name.");
                  EXPECT_EQ(List(dlg).GetItemCount(), 1);

                  AnswerName("Yard");
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SAVE_CURRENT));
                  // Numbers in the list count from 1 while rows count from 0, so row 1 shows "2".
                  EXPECT_EQ(List(dlg).GetItemText(1, 0), "2");
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SHOW_AFTER));
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);

    const std::string bytes = Bytes();
    // The exact size pins the file's layout for two favorites; a change to the record's fields
    // would show here.
    ASSERT_EQ(bytes.size(), 3972u);
    CFavoritesFile file;
    ASSERT_EQ(file.Load(Path()), CFavoritesFile::kOk);
    ASSERT_EQ(file.Count(), 2u);
    EXPECT_TRUE(file.GetShowAfterConnect());
    const tagFAVORITE_RECORD& office = file.Entries()[0];
    EXPECT_EQ(CFavoritesFile::NameOf(office), "Office");
    EXPECT_STREQ(office.aSite[0].szSiteID, "S0");
    EXPECT_STREQ(office.aSite[1].szAddress, "localhost");
    EXPECT_EQ(office.awCameraMask[1], 0x0010);
    EXPECT_EQ(office.awMosaicMask[0], 0x0003);
    // ConnectSlot makes each new slot current, so the second one, slot 1, is the current site.
    // nSiteTop is the highest slot's index, not a count: two sites give 1.
    EXPECT_EQ(office.nCurSite, 1);
    EXPECT_EQ(office.nSiteTop, 1);
    EXPECT_EQ(office.aSite[2].szSiteID[0], '\0');
}

TEST_F(FavoritesDlgTest, DeletingAndEscapeLeaveTheFileAsItWas) {
    ConnectSlot("S0", "127.0.0.1", 1, 1);
    CFavoritesFile file;
    for (const char* name : {"One", "Two", "Three"}) {
        tagFAVORITE_RECORD record{};
        // FillRecord answers how many sites it took, here the single connected slot.
        ASSERT_EQ(CFavoriteNameDlg::FillRecord(name, record), 1);
        file.Add(record);
    }
    ASSERT_EQ(file.Save(Path()), CFavoritesFile::kOk);
    const std::string before = Bytes();

    Run([&](CFavoritesDlg& dlg) {
        EXPECT_EQ(dlg.GetSelectedNumber(), 1) << "the first row is selected at the start";
        EXPECT_TRUE(Enabled(dlg, CFavoritesDlg::IDC_CONNECT));
        ClickRow(dlg, 2);
        EXPECT_EQ(dlg.GetSelectedNumber(), 3);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_DELETE));
        ASSERT_EQ(List(dlg).GetItemCount(), 2);
        EXPECT_EQ(List(dlg).GetItemText(1, 1), "Two");
        EXPECT_EQ(dlg.GetSelectedNumber(), 1);
        // After a deletion the selection returns to the first row, so repeated clicks empty the
        // list without selecting again. When no row is left, the number is -1 and both buttons are
        // disabled.
        for (int left = 2; left > 0; --left)
            ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_DELETE));
        EXPECT_EQ(List(dlg).GetItemCount(), 0);
        EXPECT_EQ(dlg.GetSelectedNumber(), -1);
        EXPECT_FALSE(Enabled(dlg, CFavoritesDlg::IDC_CONNECT));
        EXPECT_FALSE(Enabled(dlg, CFavoritesDlg::IDC_DELETE));
        testing_ui::PressKey(dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(Bytes(), before) << "Escape drops the deletions";
}

TEST_F(FavoritesDlgTest, NoConnectedSiteAddsNothing) {
    ConnectSlot("S0", "127.0.0.1", 1, 1);
    // The slot and its record stay on the stack and only the link is closed, so a saved site has
    // to be a connected one, not merely one with a slot.
    testing_ui::RunOffUiThread([&] { sessions[0]->CloseConnect(); });
    Run([&](CFavoritesDlg& dlg) {
        AnswerName("Empty");
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_SAVE_CURRENT));
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, "Can't add current setting");
        EXPECT_EQ(List(dlg).GetItemCount(), 0);
    });
    tagFAVORITE_RECORD record{};
    EXPECT_EQ(CFavoriteNameDlg::FillRecord("", record), 0) << "an empty name takes no sites";
}

TEST_F(FavoritesDlgTest, ConnectingAFavoriteConnectsItsFilledEntriesInOrder) {
    tagFAVORITE_RECORD record{};
    CFavoritesFile::SetName(record, "Three");
    const char* ids[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(record.aSite[i].szSiteID, ids[i]);
        std::strcpy(record.aSite[i].szAddress, "127.0.0.1");
    }
    // Bit n stands for camera n: 0x0005 presses cameras 0 and 2, and 0x0002 presses camera 1.
    // 0x8000 would press camera 15, but its site is the one set to fail.
    record.awCameraMask[0] = 0x0005;
    record.awCameraMask[1] = 0x8000;
    record.awCameraMask[2] = 0x0002;
    record.nCurSite = 1;
    record.nSiteTop = 0x7FFFFFF0; // a hostile top slot: only the filled entries count
    CFavoritesFile file;
    file.Add(record);
    file.SetShowAfterConnect(true);
    ASSERT_EQ(file.Save(Path()), CFavoritesFile::kOk);

    // The mosaic is showing and the favorite asks to show it afterwards, so the run has to leave
    // it before the first connect and come back to it as the last step.
    host.mosaic = true;
    host.failing = "B";
    Run([&](CFavoritesDlg& dlg) { ASSERT_TRUE(testing_ui::ClickControl(dlg, CFavoritesDlg::IDC_CONNECT)); });
    // A opens slot 0, B opens none, and C opens slot 1, which is the slot made current at the end.
    // Comparing the whole list checks the order too: each site's cameras are pressed before the
    // next site connects, and one failure does not stop the rest.
    const std::vector<std::string> expected = {
        "mosaic off", "connect A", "camera 0",  "camera 2",  "connect B", // B fails: no cameras
        "connect C",  "camera 1",  "current 1", "mosaic on",
    };
    EXPECT_EQ(host.calls, expected);
}

} // namespace
