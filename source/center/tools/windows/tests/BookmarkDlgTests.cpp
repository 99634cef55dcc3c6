// The bookmark dialog against the fake site: the site's bookmarks fetched and shown, a bookmark
// added, Ok writing the file and sending it; a failed fetch starting empty and sending nothing;
// duplicates refused; Go To; Esc leaving the dialog open.
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/tools/windows/BookmarkDlg.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

class Host : public CBookmarkHost {
public:
    CServiceManager* session = nullptr;
    std::string now = "2024/03/09-12:34:00";
    std::vector<BookmarkTimeFields> gone;
    int busy = 0;
    std::string SiteFolder() override { return session->GetSiteFolder(); }
    bool DownloadBookmarks() override {
        return testing_ui::OffUiThread([&] { return FetchSiteBookmarks(session); });
    }
    bool UploadBookmarks() override {
        return testing_ui::OffUiThread([&] { return SendSiteBookmarks(session); });
    }
    std::string CurrentTimeText() override { return now; }
    void GoToTime(const BookmarkTimeFields& time) override { gone.push_back(time); }
    void ShowBusy(bool show) override { busy += show ? 1 : -1; }
    std::string ProductTitle() override { return "Orvane Station"; }
};

constexpr const char* kSiteFile = "[BOOKMARK]\r\nTIME=2024/03/09-14:05:00\r\nDESC=gate\r\n\r\n"
                                  "[BOOKMARK]\r\nTIME=2024/04/01-08:00:00\r\nDESC=april\r\n\r\n\r\n";

class BookmarkDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        ASSERT_TRUE(site.Start());
        siteFiles = station.Root() / "site-files";
        fs::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(session_test::kShortWaitMs * 5);
        contexts.SetMainWindow(&mainWindow).SetCurrentSession(&session);
        ASSERT_TRUE(testing_ui::OffUiThread(
            [&] { return session.Connect("127.0.0.1", "Depot") == 0 && session.Login("code", "pw"); }));
        host.session = &session;
        localFile = LocalFilePath(session.GetSiteFolder() + kBookmarkFileName);
        site.ClearReceived();
    }
    void TearDown() override {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        contexts.Restore();
        SetSessionWaitsForTests(0);
        site.Stop();
        testing_ui::UiTest::TearDown();
    }
    INT_PTR Run(const std::function<void(CBookmarkDlg&)>& action, int unended = IDCANCEL) {
        prompter.AnswerModal(unended, [action](CWnd& w) { action(static_cast<CBookmarkDlg&>(w)); });
        CBookmarkDlg dlg(host);
        return dlg.DoModal();
    }
    static void WriteFile(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    TempStation station;
    fakesite::FakeSite site;
    fs::path siteFiles;
    fs::path localFile;
    session_test::RecordingMainWindow mainWindow;
    CServiceManager session;
    Host host;
    session_test::ScopedSiteContexts contexts;
};

// The site's two bookmarks are shown; Add of 12:34 (earlier than both) goes to the top; a second
// Add of the same minute is refused; Go To reads another month's bookmark; Ok writes three
// bookmarks and the site receives exactly those bytes.
TEST_F(BookmarkDlgTest, SiteBookmarksAddGoToAndUpload) {
    WriteFile(siteFiles / kBookmarkFileName, kSiteFile);
    EXPECT_EQ(Run([&](CBookmarkDlg& dlg) {
                  ASSERT_EQ(dlg.GetList().GetItemCount(), 2);
                  EXPECT_EQ(dlg.GetList().GetItemText(1, 1), "april");
                  std::string text;
                  dlg.GetDlgItem(CBookmarkDlg::IDC_GOTO)->GetWindowText(text);
                  EXPECT_EQ(text, "Go To");
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CBookmarkDlg::IDC_ADD));
                  EXPECT_EQ(dlg.GetList().GetItemText(0, 0), "2024/03/09-12:34:00");
                  prompter.AnswerMessageBox(IDOK);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CBookmarkDlg::IDC_ADD));
                  EXPECT_EQ(prompter.Boxes().back().text, "Selected time has already been bookmarked.");
                  EXPECT_EQ(prompter.Boxes().back().caption, "Orvane Station") << "the skin's product title";
                  EXPECT_EQ(dlg.GetList().GetItemCount(), 3);

                  dlg.GetList().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CBookmarkDlg::IDC_GOTO));
                  ASSERT_EQ(host.gone.size(), 1u);
                  EXPECT_EQ(host.gone[0].month, 4);
                  EXPECT_EQ(host.gone[0].day, 1);
                  EXPECT_EQ(host.gone[0].hour, 8);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    const std::string expected =
        "[BOOKMARK]\r\nTIME=2024/03/09-12:34:00\r\nDESC=\r\n\r\n" + std::string(kSiteFile);
    EXPECT_EQ(TempStation::ReadFile(localFile), expected);
    fakesite::ReceivedFrame put;
    ASSERT_TRUE(site.WaitForFrame(SVC_FILE_PUT, session_test::kAnswerWaitMs, &put));
    EXPECT_EQ(std::string(put.binary.begin(), put.binary.end()), expected);
    EXPECT_EQ(TempStation::ReadFile(siteFiles / kBookmarkFileName), expected);
    EXPECT_EQ(host.busy, 0);
}

// A fetch that fails leaves no copy from before: the list starts empty, and Ok on that unchanged
// list writes and sends nothing, so the site's bookmarks stay. Esc does not close the dialog.
TEST_F(BookmarkDlgTest, AFailedFetchStartsEmptyAndDoesNotOverwrite) {
    WriteFile(localFile, kSiteFile);
    // Esc leaves the dialog open: the run ends only with what the script says.
    EXPECT_EQ(Run(
                  [&](CBookmarkDlg& dlg) {
                      testing_ui::PressKey(dlg, Qt::Key_Escape);
                      testing_ui::ProcessEvents();
                  },
                  IDABORT),
              IDABORT);
    EXPECT_EQ(Run([&](CBookmarkDlg& dlg) {
                  EXPECT_EQ(dlg.GetList().GetItemCount(), 0);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    EXPECT_FALSE(fs::exists(localFile));
    EXPECT_FALSE(site.WaitForFrame(SVC_FILE_PUT, session_test::kShortWaitMs, nullptr));
    EXPECT_FALSE(fs::exists(siteFiles / kBookmarkFileName));
}

// A changed list whose upload fails is reported; Delete removes only the first selected row.
TEST_F(BookmarkDlgTest, AFailedUploadIsReported) {
    WriteFile(siteFiles / kBookmarkFileName, kSiteFile);
    site.SetReplyMode(SVC_FILE_PUT, fakesite::ReplyMode::Drop);
    EXPECT_EQ(Run([&](CBookmarkDlg& dlg) {
                  dlg.GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                  dlg.GetList().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CBookmarkDlg::IDC_DELETE));
                  ASSERT_EQ(dlg.GetList().GetItemCount(), 1);
                  EXPECT_EQ(dlg.GetList().GetItemText(0, 1), "april");
                  prompter.AnswerMessageBox(IDOK);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    EXPECT_EQ(prompter.Boxes().back().text, "The bookmarks could not be sent to the server.");
    std::vector<BOOKMARK_ENTRY> kept;
    ASSERT_TRUE(ReadBookmarkFile(localFile, kept));
    EXPECT_EQ(kept.size(), 1u);
}

} // namespace
