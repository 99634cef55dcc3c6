// The backup server's dialogs: the password change with its rules (the settings file stays its
// owner's, the password shows nowhere), and the backup-log list and view over logs the server
// wrote, with the deletion of a log.
#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/base/Clock.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/window/BackupLogListDlg.h"
#include "programs/backupserver/window/BackupLogViewDlg.h"
#include "programs/backupserver/window/ChangePasswordDlg.h"
#include "programs/backupserver/window/tests/ServerWindowFixture.h"

#include <QImage>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

using namespace tandrel_window_test;

namespace {

// Gives the file name expected for a log started at that time, so a test can find its row in the
// list. The precision pads with zeros to at least ten digits: 1000 gives "0000001000._bl".
std::string LogFileName(std::time_t time) {
    char name[32];
    std::snprintf(name, sizeof name, "%.10lld._bl", static_cast<long long>(time));
    return name;
}

std::time_t NowTime() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

// Every byte the server wrote below the station root.
std::string EverythingWritten(const std::filesystem::path& root) {
    std::string all;
    // The walk includes subfolders and its order is not fixed, so the joined text suits substring
    // searches but not a comparison as a whole.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            all += testing_support::TempStation::ReadFile(entry.path());
    return all;
}

class ServerDialogTest : public ServerWindowTest {
protected:
    // Runs the password dialog on the window's server: the three texts are typed, OK is pressed,
    // and a refused change is then cancelled. Answers the dialog's result.
    int ChangePassword(const char* oldPassword, const char* newPassword, const char* verify,
                       const char* refusal) {
        CChangePasswordDlg dialog(*window->GetServer(), window.get());
        // The script is handed over before DoModal, which returns only when the dialog has ended.
        // A closing button clicked in the script decides the result: an accepted change gives IDOK
        // although IDCANCEL is passed here.
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            const int ids[] = {CChangePasswordDlg::IDC_OLD_PASSWORD, CChangePasswordDlg::IDC_NEW_PASSWORD,
                               CChangePasswordDlg::IDC_VERIFY_PASSWORD};
            const char* texts[] = {oldPassword, newPassword, verify};
            for (int i = 0; i < 3; ++i) {
                CWnd* edit = w.GetDlgItem(ids[i]);
                // A fatal assertion in this lambda leaves only the lambda, so a missing control
                // skips the rest of the script while the caller's own checks still run.
                ASSERT_NE(edit, nullptr);
                auto* line = qobject_cast<QLineEdit*>(edit->GetWidget());
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->echoMode(), QLineEdit::Password) << "a password is never shown";
                testing_ui::TypeText(*edit, texts[i]);
            }
            // The prompter keeps the boxes of earlier calls in the same test, so a refusal is
            // recognised by the count growing by one.
            const size_t asked = prompter.Boxes().size();
            if (refusal)
                prompter.AnswerMessageBox(IDOK);
            // The answer has to be queued before this click, since the message box opens and is
            // answered while the click is handled.
            testing_ui::ClickControl(w, IDOK);
            if (refusal) {
                ASSERT_EQ(prompter.Boxes().size(), asked + 1);
                EXPECT_EQ(prompter.Boxes().back().text, refusal);
                EXPECT_EQ(prompter.Boxes().back().type, static_cast<UINT>(MB_OK));
                EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "the dialog stays";
                // A refused dialog is still open, so the script has to end it; that is why a
                // refused change answers IDCANCEL.
                testing_ui::ClickControl(w, IDCANCEL);
            }
        });
        return static_cast<int>(dialog.DoModal());
    }
};

TEST_F(ServerDialogTest, PasswordChangeFollowsItsRulesAndIsSavedForItsOwnerOnly) {
    // The rows run in order on one server, and each old password is the one left by the rows
    // before it. A refused row repeats the earlier stored value, which shows that a refusal leaves
    // the field alone. Moving a row means adjusting its neighbours.
    const struct {
        const char* oldPassword;
        const char* newPassword;
        const char* verify;
        const char* refusal; // the message, or null when the change is stored
        // Values padded with zeros are built with an explicit length, because a plain literal
        // would end at its first zero byte. In UTF-8 "passwodö" takes 7 + 2 = 9 bytes and loses
        // its last letter, while "pässwö" takes 1 + 2 + 3 + 2 = 8 and fills the field with no
        // terminator.
        std::string stored;  // the 8 bytes of the password field afterwards
    } cases[] = {
        {"", "abcdefghij", "abcdefghij", nullptr, "abcdefgh"}, // 8 characters at most are typed
        {"wrong", "new", "new", "Missmatch old password", "abcdefgh"},
        {"abcdefgh", "new", "newer", "Missmatch verify password", "abcdefgh"},
        {"abcdefgh", "new", "new", nullptr, std::string("new\0\0\0\0\0", 8)},
        {"new", "", "", nullptr, std::string(8, '\0')},
        // The field holds 8 bytes: the text stops at the last whole character within them, so it
        // can be typed again as the old password.
        {"", "passwodö", "passwodö", nullptr, std::string("passwod\0", 8)},
        {"passwod", "pässwö", "pässwö", nullptr, "pässwö"},
        {"pässwö", "pw3", "pw3", nullptr, std::string("pw3\0\0\0\0\0", 8)},
    };
    const auto file = CServerSettings::FilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + " -> " + c.newPassword);
        EXPECT_EQ(ChangePassword(c.oldPassword, c.newPassword, c.verify, c.refusal),
                  c.refusal ? IDCANCEL : IDOK);
        const std::string record = testing_support::TempStation::ReadFile(file);
        ASSERT_EQ(record.size(), CServerSettings::kRecordSize);
        EXPECT_EQ(record.substr(0, 8), c.stored);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask drops the file type and leaves the permissions: read and write for the owner,
        // nothing for group or others. A refused row must leave them like this too.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // A client that sends the new password is let in; the password shows in no log and on no
    // line of the window.
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    // This has to be the new password of the last row above, and the searches below look for the
    // same text.
    EXPECT_TRUE(Login(client, "pw3", "Nightly"));
    testing_ui::ProcessEvents();
    EXPECT_EQ(Clients().GetItemCount(), 1);
    std::string shown = window->GetDlgItemText(CBackupServerDlg::IDC_LOG);
    for (const auto& row : Rows())
        for (const auto& text : row)
            shown += text;
    EXPECT_EQ(shown.find("pw3"), std::string::npos);
    const std::string logs = EverythingWritten(CBackupLog::Folder());
    // Shows that the logs were really written and read; on empty text the check that the password
    // is absent would pass without testing anything.
    EXPECT_NE(logs.find("Start backup"), std::string::npos);
    EXPECT_EQ(logs.find("pw3"), std::string::npos);
}

TEST_F(ServerDialogTest, WithoutAPasswordTheLogBoxSaysWhyNobodyGetsInAndThePasswordDialogOpensIt) {
    // The window as installed: no password, no address in the settings.
    window->DestroyWindow();
    // The old window and its server must be gone first, because the new window is given the same
    // held port.
    window.reset();
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress", "");
    // The port held on every address: the password below moves the server to all of them on it.
    window = std::make_unique<WatchedServerDlg>(heldPort.Port());
    ASSERT_TRUE(window->Create());
    // Connect uses this member, so it has to be read again whenever a test replaces the window.
    port = window->GetServer()->GetPort();
    testing_ui::ProcessEvents();
    EXPECT_EQ(window->GetServer()->GetBindAddress(), "127.0.0.1");
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"No password is set: every client is refused and only this "
                                       "computer can connect. Set a password with Menu, Change "
                                       "Password."});
    // The line is drawn: dark text on the box's light ground along its top.
    QWidget* box = window->GetDlgItem(CBackupServerDlg::IDC_LOG)->GetWidget();
    const QImage grab = box->grab().toImage();
    int dark = 0;
    // Only the top 24 rows of pixels are counted, fewer if the box is lower. Gray runs from 0 to
    // 255 and below 100 counts as dark; the threshold of 50 keeps a few stray pixels from passing
    // for text.
    for (int y = 0; y < std::min(grab.height(), 24); ++y)
        for (int x = 0; x < grab.width(); ++x)
            dark += qGray(grab.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 50) << "the log box shows its line";
    tandrel_test::RawClient refused;
    ASSERT_TRUE(Connect(refused));
    EXPECT_FALSE(Login(refused, "", "Nightly"));

    // The password dialog of the menu sets one: the server opens to every address on its port.
    ASSERT_EQ(ChangePassword("", "pw1", "pw1", nullptr), IDOK);
    testing_ui::ProcessEvents();
    EXPECT_EQ(window->GetServer()->GetBindAddress(), "0.0.0.0");
    EXPECT_EQ(LogLines().back(), "Listening for clients on all addresses, port " + std::to_string(port));
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    EXPECT_TRUE(Login(client, "pw1", "Nightly"));
}

TEST_F(ServerDialogTest, APasswordWhoseServerCannotListenEverywhereSaysSoAndIsKept) {
    // The window as installed, listening on this computer only, while another program holds the
    // same port on another address.
    window->DestroyWindow();
    window.reset();
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress", "");
    // Port 0 lets the system choose. The fixture's held port would not do, since the test itself
    // must take the same port on a second address.
    window = std::make_unique<WatchedServerDlg>(uint16_t{0});
    ASSERT_TRUE(window->Create());
    port = window->GetServer()->GetPort();
    plat::net::TcpListener other;
    ASSERT_EQ(other.Listen("127.0.0.2", port, 5), plat::net::kNetOk);

    // The ChangePassword helper does not fit here: it expects the dialog to stay open after its
    // message, while this one shows a message and still closes with IDOK.
    CChangePasswordDlg dialog(*window->GetServer(), window.get());
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        const int ids[] = {CChangePasswordDlg::IDC_NEW_PASSWORD, CChangePasswordDlg::IDC_VERIFY_PASSWORD};
        for (int id : ids)
            testing_ui::TypeText(*w.GetDlgItem(id), "pw1");
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the password is changed";
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text,
              "The new password is saved, but another program holds the server's port on an address: "
              "the server listens only where the log says.");
    testing_ui::ProcessEvents();
    const std::string last = LogLines().back();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the text after the port number is left open.
    EXPECT_EQ(last.rfind("Another program holds port " + std::to_string(port), 0), 0u) << last;
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    EXPECT_TRUE(Login(client, "pw1", "Nightly"));
}

TEST_F(ServerDialogTest, APasswordThatCannotBeSavedIsNotTakenOn) {
    // A folder where the settings file should be: the record cannot be replaced.
    const auto file = CServerSettings::FilePath();
    // The file has to go before a folder can take its name. The child makes that folder non-empty,
    // so neither a rename over it nor a plain remove can clear the way.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    EXPECT_EQ(ChangePassword("", "secret", "secret",
                             "The new password could not be saved; the old password stays in force."),
              IDCANCEL);
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    EXPECT_FALSE(Login(client, "secret", "Nightly")) << "the old (empty) password is still the one in force";
}

TEST_F(ServerDialogTest, MenuOpensThePasswordDialog) {
    prompter.AnswerModal(IDCANCEL, [](CWnd& w) { EXPECT_EQ(w.GetWindowText(), "Change Password"); });
    ChooseMenuItem("Change &Password");
    // Without this count the test would pass even if the menu item opened nothing, as the title
    // check runs only inside the dialog.
    EXPECT_EQ(prompter.ModalRuns(), 1);
}

TEST_F(ServerDialogTest, LogListAndViewShowTheLogsTheServerWrote) {
    GivePassword();
    const std::time_t loginTime = NowTime();
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    ASSERT_TRUE(Login(client, tandrel_test::kPassword, "Nightly"));
    // A log that holds only its header, and a file that is no log at all.
    CBackupLog headerOnly;
    // An hour earlier gives this log a file name of its own. Open alone writes the header, and
    // nothing is added to the body.
    ASSERT_TRUE(headerOnly.Open(CBackupLog::Folder(), "10.1.1.1(other)", "Weekly", loginTime - 3600));
    station.WriteFile(std::filesystem::path(CBackupLog::kFolderName) / "0000000001._bl", "not a log\r\n");

    const std::string serverLog = LogFileName(loginTime);
    const std::string otherLog = LogFileName(loginTime - 3600);
    const std::string stamp = CVFileTransUtil::GetCTimeToCString(loginTime);
    const std::string otherStamp = CVFileTransUtil::GetCTimeToCString(loginTime - 3600);
    prompter.AnswerModal(IDOK, [&](CWnd& dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "Backup log");
        auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(CBackupLogListDlg::IDC_LOG_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2) << "the file without a header is left out";
        // The rows are found by file name, so the test depends on no order. If both rows had the
        // server's name, the other index would stay -1 and fail the check below.
        int server = -1, other = -1;
        for (int item = 0; item < 2; ++item) {
            const std::string file = list->GetItemText(item, CBackupLogListDlg::kFileColumn);
            (file == serverLog ? server : other) = item;
        }
        ASSERT_GE(server, 0);
        ASSERT_GE(other, 0);
        EXPECT_EQ(list->GetItemText(server, CBackupLogListDlg::kClientColumn), "127.0.0.1(raw)");
        EXPECT_EQ(list->GetItemText(server, CBackupLogListDlg::kTitleColumn), "Nightly");
        EXPECT_EQ(list->GetItemText(server, CBackupLogListDlg::kTimeColumn), stamp);
        EXPECT_EQ(list->GetItemText(other, CBackupLogListDlg::kFileColumn), otherLog);

        // "View log" on the server's log.
        list->SetItemState(server, LVIS_SELECTED, LVIS_SELECTED);
        // This handler is for the dialog opened from inside the running one, so it is queued just
        // before the click that opens it.
        prompter.AnswerModal(IDOK, [&](CWnd& view) {
            EXPECT_EQ(view.GetWindowText(), "Log content");
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_CLIENT_INFO), "127.0.0.1(raw)");
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_BACKUP_INFO), "Nightly");
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_START_TIME), stamp);
            EXPECT_EQ(Lines(view.GetDlgItemText(CBackupLogViewDlg::IDC_LOG_CONTENT)),
                      std::vector<std::string>{stamp + " => Start backup"});
        });
        testing_ui::ClickControl(dialog, CBackupLogListDlg::IDC_VIEW_LOG);

        // A double click on the log that holds only its header.
        prompter.AnswerModal(IDOK, [&](CWnd& view) {
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_CLIENT_INFO), "10.1.1.1(other)");
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_BACKUP_INFO), "Weekly");
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_START_TIME), otherStamp);
            EXPECT_EQ(view.GetDlgItemText(CBackupLogViewDlg::IDC_LOG_CONTENT), "");
        });
        CRect row;
        ASSERT_TRUE(list->GetItemRect(other, &row, LVIR_BOUNDS));
        testing_ui::DoubleClick(*list, row.CenterPoint());
        testing_ui::ProcessEvents();
    });
    ChooseMenuItem("Backup &log");
    // The list and the two views opened from it make three. A click that opened no view would show
    // up only here, because the checks inside the view would not run.
    EXPECT_EQ(prompter.ModalRuns(), 3);
}

TEST_F(ServerDialogTest, LogViewOfAFileWithoutHeaderStaysEmpty) {
    // The broken file has a client line and a log section but no title or start time, and its body
    // line must not be shown either. The second path below names a file that does not exist.
    const auto path = station.WriteFile("elsewhere/broken._bl", "CLIENT=x\r\n[LOG]\r\nline\r\n");
    for (const auto& file : {path, path.parent_path() / "missing._bl"}) {
        CBackupLogViewDlg view(file, window.get());
        prompter.AnswerModal(IDOK, [](CWnd& w) {
            for (int id : {CBackupLogViewDlg::IDC_CLIENT_INFO, CBackupLogViewDlg::IDC_BACKUP_INFO,
                           CBackupLogViewDlg::IDC_START_TIME, CBackupLogViewDlg::IDC_LOG_CONTENT})
                EXPECT_EQ(w.GetDlgItemText(id), "") << id;
        });
        EXPECT_EQ(view.DoModal(), IDOK);
    }
}

TEST_F(ServerDialogTest, DeletingALogAsksFirstAndKeepsTheRowOfAFileAlreadyGone) {
    const std::filesystem::path folder = CBackupLog::Folder();
    // The files become 0000001000._bl and 0000002000._bl. Each log object ends with its turn of
    // the loop, before the dialog lists or deletes anything.
    for (std::time_t time : {std::time_t{1000}, std::time_t{2000}}) {
        CBackupLog log;
        ASSERT_TRUE(log.Open(folder, "10.0.0.1(a)", "T", time));
    }
    CBackupLogListDlg dialog(folder, window.get());
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto* list = dynamic_cast<CListCtrl*>(w.GetDlgItem(CBackupLogListDlg::IDC_LOG_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        testing_ui::ClickControl(w, CBackupLogListDlg::IDC_DELETE_LOG);
        EXPECT_TRUE(prompter.Boxes().empty()) << "nothing selected, nothing asked";

        const std::string first = list->GetItemText(0, CBackupLogListDlg::kFileColumn);
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        prompter.AnswerMessageBox(IDNO);
        testing_ui::ClickControl(w, CBackupLogListDlg::IDC_DELETE_LOG);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, "Are you sure you want to delete log?");
        EXPECT_EQ(prompter.Boxes()[0].caption, "Confirm Log Delete");
        EXPECT_EQ(prompter.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_TRUE(std::filesystem::exists(folder / first));
        EXPECT_EQ(list->GetItemCount(), 2);

        // Row 0 is not selected again: declining leaves the selection as it was, and the second
        // click works on the same log.
        prompter.AnswerMessageBox(IDYES);
        testing_ui::ClickControl(w, CBackupLogListDlg::IDC_DELETE_LOG);
        EXPECT_FALSE(std::filesystem::exists(folder / first));
        ASSERT_EQ(list->GetItemCount(), 1);

        const std::string second = list->GetItemText(0, CBackupLogListDlg::kFileColumn);
        // The file goes behind the dialog's back, so the row still names it when the deletion is
        // confirmed.
        std::filesystem::remove(folder / second);
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        prompter.AnswerMessageBox(IDYES);
        testing_ui::ClickControl(w, CBackupLogListDlg::IDC_DELETE_LOG);
        EXPECT_EQ(list->GetItemCount(), 1) << "the row of a file already gone stays";
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

} // namespace
