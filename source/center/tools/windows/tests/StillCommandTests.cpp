// The Save and Print commands end to end over a scripted backup dialog: the selected cell's live
// picture from the fake site saved as a watermarked still on a mapped drive, named from its time
// text, in the format the site asks for; the questions on the way; a still on a CD-ROM drive
// written to its disc; and printing into a PDF.
#include "platform/base/DriveMap.h"
#include "platform/base/Settings.h"
#include "platform/disc/DiscDrive.h"
#include "platform/imaging/WaterMark.h"
#include "platform/strings/ResString.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/tools/StillSave.h"
#include "source/center/tools/backup/SiteBackupWatch.h"
#include "source/center/tools/windows/StillCommand.h"
#include "testing/ListedRecordedIndex.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/ui/UiTest.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// The backup dialog's stand-in: answers as scripted and records what it was given.
class ScriptedBackupDialog : public CBackupDialogLink {
public:
    struct Script {
        INT_PTR answer = IDOK;
        int type = kStill;
        char drive = 'E';
        int offered = -1; // what DoModal was offered
        int dizudeSite = -1;
        int serverAvi = -1;
        int runs = 0;
        std::string serverPassword = "secret"; // the station's backup server's
        lanmere::ClientInfoRead serverSettings = lanmere::ClientInfoRead::kRead; // how its file read
        CVTime start{2024, 5, 6, 12, 0, 0, 0};                                   // the period chosen
        CVTime end{2024, 5, 6, 12, 1, 0, 0};
    };
    explicit ScriptedBackupDialog(Script& script) : m_script(script) {
        m_schedule.Media[0].szDrive[0] = 'E';
        script.start.GetTime(m_schedule.lStartDay, m_schedule.lStartCsec);
        script.end.GetTime(m_schedule.lEndDay, m_schedule.lEndCsec);
    }
    void SetCameraNames(const std::array<std::string, 16>&) override {}
    void SetDizudeSite(int connected) override { m_script.dizudeSite = connected; }
    void SetServerAviOption(int on) override { m_script.serverAvi = on; }
    INT_PTR DoModal(int offered) override {
        m_script.offered = offered;
        ++m_script.runs;
        return m_script.answer;
    }
    int GetBackupType() const override { return m_script.type; }
    char GetDriveLetter() const override { return m_script.drive; }
    const BACKUP_SCHEDULE3& GetSchedule() const override { return m_schedule; }
    std::string ReadTransferClientInfo(lanmere::ClientInfoRead& read) const override {
        read = m_script.serverSettings;
        return m_script.serverPassword;
    }

private:
    Script& m_script;
    BACKUP_SCHEDULE3 m_schedule{};
};

class StillHost : public CStillHost {
public:
    bool popup = false;
    int cell = 2;
    int source = still::kSourceRemote;
    CServiceManager* session = nullptr;
    ScriptedBackupDialog::Script dialog;
    std::vector<bool> panels;
    int localBackups = 0;
    bool freeSpace = true;
    bool hasPicture = true;
    bool stopped = true;
    bool serverRunning = true;
    std::vector<std::string> told; // what the window was to tell of a site's own backup
    recorded::IRecordedIndex* index = nullptr;
    TIME_ZONE_INFORMATION zone{}; // the played site's clock: no daylight saving

    bool IsPopupMode() override { return popup; }
    int SelectedCell() override { return cell; }
    bool TakePicture(int n, STILL_PICTURE& picture) override {
        if (n != cell || !hasPicture)
            return false;
        // The cell shows camera 4's live picture of the fake site.
        picture.camera = 4;
        picture.timeText = " 2024/03/09-14:05:07";
        picture.caption = "C05[Gate]";
        if (popup) {
            picture.packedYuv = false;
            picture.width = 352;
            picture.height = 240;
            picture.pixels.assign(3 * 352 * 240, 90);
        } else {
            picture.packedYuv = true;
            picture.width = 720;
            picture.height = 240;
            picture.pixels = fakesite::CameraPicture(720, 240, 4);
        }
        return true;
    }
    int SourceKind() override { return source; }
    bool IsPossibleTimeChange() override { return stopped; }
    bool IsBackupRunning() override { return false; }
    void StopBackup() override {}
    CServiceManager* ConnectedSession() override { return session; }
    void RunSessionCall(const std::function<void()>& call) override { testing_ui::RunOffUiThread(call); }
    std::array<std::string, 16> CameraNames() override { return {}; }
    std::unique_ptr<CBackupDialogLink> MakeBackupDialog() override {
        return std::make_unique<ScriptedBackupDialog>(dialog);
    }
    bool CheckFreeSpace(char, const std::filesystem::path&) override { return freeSpace; }
    void EnablePanels(bool enable) override { panels.push_back(enable); }
    bool RunsFromCd() override { return false; }
    void StartLocalBackup(const BACKUP_SCHEDULE3&, int) override { ++localBackups; }
    bool IsBackupServerRunning() override { return serverRunning; }
    void SiteBackupRefused(const std::string& site, const std::string& why) override {
        told.push_back("refused " + site + ": " + why);
    }
    void SiteBackupStarted(const std::string& site, char drive, const std::string& setFolder,
                           bool queued) override {
        told.push_back(std::string(queued ? "queued " : "started ") + site + " " + drive + " " + setFolder);
    }
    recorded::IRecordedIndex* RecordedIndex() override { return index; }
    const TIME_ZONE_INFORMATION* PlayedZone() override { return &zone; }
    std::string SiteText() override { return "depot"; }
    std::string SiteLocation() override { return "north gate"; }
};

class StillCommandTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        drive = station.Root() / "mapped-e";
        fs::create_directories(drive);
        ASSERT_TRUE(plat::SetDriveFolder('E', drive));
    }
    void TearDown() override {
        if (site) {
            testing_ui::RunOffUiThread([&] { session.reset(); });
            contexts.Restore();
            SetSessionWaitsForTests(0);
            site->Stop();
        }
        testing_ui::UiTest::TearDown();
    }
    // A session logged in to the fake site, whose system file asks for JPEG or not.
    void Connect(bool jpeg) {
        site = std::make_unique<fakesite::FakeSite>();
        ASSERT_TRUE(site->Start());
        const fs::path files = station.Root() / "site-files";
        fs::create_directories(files);
        std::string sysInfo(still::kSysInfoSize, '\0');
        sysInfo[still::kSysInfoJpegFlag] = jpeg ? 1 : 0;
        std::ofstream(files / "SysInfo.dat", std::ios::binary) << sysInfo;
        site->UpdateState([&](fakesite::SiteState& s) { s.filesFolder = files; });
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site->ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site->VideoPort()));
        SetSessionWaitsForTests(session_test::kAnswerWaitMs);
        contexts.SetMainWindow(&mainWindow);
        session = std::make_unique<CServiceManager>();
        contexts.SetCurrentSession(session.get());
        const bool connected = testing_ui::OffUiThread(
            [&] { return session->Connect("127.0.0.1", "Depot") == 0 && session->Login("code", "pw"); });
        ASSERT_TRUE(connected);
        host.session = session.get();
    }
    std::string Read(const fs::path& path) { return TempStation::ReadFile(path); }

    TempStation station;
    fs::path drive;
    StillHost host;
    CStillCommand command{host};
    session_test::RecordingMainWindow mainWindow;
    std::unique_ptr<fakesite::FakeSite> site;
    session_test::ScopedSiteContexts contexts;
    std::unique_ptr<CServiceManager> session;
};

// A connected site whose system file says BMP: the still of the selected cell lands on the mapped
// drive under the name its time text makes, 680 wide, stamped with a mark the checker proves; the
// temporary file is gone; the dialog was offered a still, the encrypted backup and AVI. The
// station has no checker program, so nobody is asked to include one; the one message names where
// the still went.
TEST_F(StillCommandTest, SavesAWatermarkedBmpOnTheMappedDrive) {
    Connect(false);
    prompter.AnswerMessageBox(IDOK); // where the still went
    command.OnSave();
    EXPECT_EQ(host.dialog.offered, still::kTypeStill | still::kTypeEncrypted | still::kTypeAvi);
    EXPECT_EQ(host.dialog.dizudeSite, 1);
    EXPECT_EQ(host.dialog.serverAvi, 1);
    EXPECT_EQ(host.panels, (std::vector<bool>{false, true}));
    const fs::path still = drive / "20240309-03-14050704.bmp";
    ASSERT_TRUE(fs::exists(still));
    const std::string bytes = Read(still);
    const size_t bmpSize = 54 + 680 * 3 * 240;
    ASSERT_EQ(bytes.size(), bmpSize + 16);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    CWaterMark checker;
    EXPECT_TRUE(checker.ChkWaterMark_Image(reinterpret_cast<const BYTE*>(bytes.data()),
                                           static_cast<long>(bmpSize),
                                           reinterpret_cast<const BYTE*>(bytes.data() + bmpSize)));
    EXPECT_TRUE(fs::is_empty(LocalFilePath(GetAppDirectory() + "\\tempData")));
    EXPECT_FALSE(command.IsSaving());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "The still was saved as " + still.string() + ".");
    EXPECT_FALSE(fs::exists(drive / "Tildor.exe"));
}

// Local playback saves JPEG; an existing file is kept when the operator answers No to
// "Continue?", and replaced on Yes; the checker is copied beside it on Yes.
TEST_F(StillCommandTest, LocalPlaybackSavesJpegAndAsksBeforeReplacing) {
    host.source = still::kSourceLocalCache;
    station.WriteFile("Tildor.exe", "checker");
    const fs::path still = drive / "20240309-03-14050704.jpg";
    std::ofstream(still, std::ios::binary) << "old still";

    prompter.AnswerMessageBox(IDYES); // checker copy
    prompter.AnswerMessageBox(IDNO);  // Continue? No
    command.OnSave();
    EXPECT_EQ(host.dialog.offered, 7);
    EXPECT_EQ(host.dialog.dizudeSite, 0);
    EXPECT_EQ(Read(still), "old still");
    EXPECT_EQ(Read(drive / "Tildor.exe"), "checker");
    ASSERT_GE(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, "Exist same file.\nContinue?");

    prompter.AnswerMessageBox(IDNO);  // checker copy: there already
    prompter.AnswerMessageBox(IDYES); // Continue? Yes
    prompter.AnswerMessageBox(IDOK);  // where the still went
    command.OnSave();
    EXPECT_EQ(prompter.Boxes().back().text, "The still was saved as " + still.string() + ".");
    const std::string bytes = Read(still);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8); // a JPEG, then its mark
    CWaterMark checker;
    EXPECT_TRUE(checker.ChkWaterMark_Image(reinterpret_cast<const BYTE*>(bytes.data()),
                                           static_cast<long>(bytes.size() - 16),
                                           reinterpret_cast<const BYTE*>(bytes.data() + bytes.size() - 16)));
}

// A refused stamp (the station's key is there but empty) leaves the existing file as it was and
// tells the operator; the popup viewers' 24-bit picture takes the same path.
TEST_F(StillCommandTest, ARefusedStampLeavesTheFileAsItWas) {
    host.source = still::kSourceLocalCache;
    host.popup = true;
    ASSERT_EQ(
        plat::Settings::SetString(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName, ""),
        plat::kRegOk);
    const fs::path still = drive / "20240309-03-14050704.jpg";
    std::ofstream(still, std::ios::binary) << "old still";
    prompter.AnswerMessageBox(IDYES); // Continue? Yes
    prompter.AnswerMessageBox(IDOK);  // not watermarked
    command.OnSave();
    EXPECT_EQ(Read(still), "old still");
    EXPECT_EQ(prompter.Boxes().back().text, LoadResString(CStillCommand::IDS_NOT_WATERMARKED));
}

// Nothing offered, a cancelled dialog and no picture in the cell write nothing; an encrypted
// backup of local data goes to the backup thread.
TEST_F(StillCommandTest, RefusalsAndLocalBackup) {
    // Remote data of a site whose version is not known to take backups, no cell: no dialog.
    host.cell = -1;
    command.OnSave();
    EXPECT_EQ(host.dialog.runs, 0);
    host.cell = 2;
    host.dialog.answer = IDCANCEL;
    command.OnSave();
    EXPECT_EQ(host.dialog.offered, still::kTypeStill);
    host.dialog.answer = IDOK;
    host.hasPicture = false;
    command.OnSave();
    EXPECT_TRUE(fs::is_empty(drive));
    host.source = still::kSourceBackupDrive;
    host.dialog.type = CBackupDialogLink::kAvi;
    command.OnSave();
    EXPECT_EQ(host.dialog.offered, still::kTypeStill | still::kTypeAvi);
    EXPECT_EQ(host.localBackups, 1);
    EXPECT_FALSE(command.IsSaving());
}

// A connected site's own backup: accepted, the folders for what it sends are made on the chosen
// drive; queued or refused, the operator is told, naming the site by its ID, not its address.
TEST_F(StillCommandTest, ASitesOwnBackupIsRequested) {
    Connect(false);
    session->SetSiteId("127.0.0.1"); // the address the connect procedure leaves
    host.cell = -1;
    host.dialog.type = CBackupDialogLink::kEncrypted;
    command.OnSave();
    EXPECT_EQ(host.dialog.offered, still::kTypeEncrypted | still::kTypeAvi);
    EXPECT_TRUE(fs::is_directory(drive / "vdb" / "backup"));
    EXPECT_EQ(std::distance(fs::directory_iterator(drive / "vdb" / "backup"), fs::directory_iterator()), 1);
    GUID suid{};
    session->GetSiteSuid(suid);
    const std::string set = CVUtil::SUIDToString(&suid);
    EXPECT_EQ(host.told, std::vector<std::string>{"started Depot E " + set});
    for (const auto& [result, text, told] :
         {std::tuple{2, CStillCommand::IDS_BACKUP_SCHEDULED, "queued Depot E " + set},
          std::tuple{
              5, CStillCommand::IDS_CANNOT_BACK_UP,
              std::string("refused Depot: Depot refused the backup without saying why (its answer: 5).")}}) {
        site->UpdateState([&](fakesite::SiteState& s) { s.backupResult = result; });
        prompter.AnswerMessageBox(IDOK);
        command.OnSave();
        EXPECT_EQ(prompter.Boxes().back().text.rfind(LoadResString(text), 0), 0u) << result;
        EXPECT_EQ(host.told.back(), told) << result;
    }
    EXPECT_EQ(host.localBackups, 0);
}

using ListedIndex = testing_support::ListedRecordedIndex;

// A site's refusal is told with its reason: what the site's index says of the period (nothing
// recorded between the two times, with the nearest recording when there is one), a refusal of a
// recorded period, no answer in time, or a connection lost on the way; always under the words
// "You cannot back up.", and in the window's top bar.
TEST_F(StillCommandTest, ARefusedBackupSaysWhy) {
    Connect(false);
    host.cell = -1;
    host.dialog.type = CBackupDialogLink::kEncrypted;
    site->UpdateState([&](fakesite::SiteState& s) { s.backupResult = 0; });
    ListedIndex recordedAtTen;
    for (int m = 0; m < 3; ++m)
        recordedAtTen.frames.push_back(CVTime(2024, 5, 6, 10, m, 30, 0));
    ListedIndex nothing;
    const std::string cannot = LoadResString(CStillCommand::IDS_CANNOT_BACK_UP) + "\n";
    struct Case {
        const char* what;
        recorded::IRecordedIndex* index;
        CVTime start, end;
        std::string says;
    } cases[] = {
        {"an empty period beside a recording", &recordedAtTen, CVTime(2024, 5, 6, 12, 0, 0, 0),
         CVTime(2024, 5, 6, 12, 1, 0, 0),
         "Nothing was recorded on Depot between 2024/05/06 12:00 and 12:01.\n"
         "The nearest recording runs from 2024/05/06 10:00 to 10:03."},
        {"a period over midnight", &recordedAtTen, CVTime(2024, 5, 6, 23, 30, 0, 0),
         CVTime(2024, 5, 7, 0, 30, 0, 0),
         "Nothing was recorded on Depot between 2024/05/06 23:30 and 2024/05/07 00:30.\n"
         "The nearest recording runs from 2024/05/06 10:00 to 10:03."},
        {"a site with no recording at all", &nothing, CVTime(2024, 5, 6, 12, 0, 0, 0),
         CVTime(2024, 5, 6, 12, 1, 0, 0),
         "Nothing was recorded on Depot between 2024/05/06 12:00 and 12:01."},
        {"a recorded period", &recordedAtTen, CVTime(2024, 5, 6, 10, 1, 0, 0),
         CVTime(2024, 5, 6, 10, 2, 0, 0), "Depot refused the backup without saying why (its answer: 0)."},
        {"no index to ask", nullptr, CVTime(2024, 5, 6, 12, 0, 0, 0), CVTime(2024, 5, 6, 12, 1, 0, 0),
         "Depot refused the backup without saying why (its answer: 0)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.index = c.index;
        host.dialog.start = c.start;
        host.dialog.end = c.end;
        prompter.AnswerMessageBox(IDOK);
        command.OnSave();
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, cannot + c.says);
        EXPECT_EQ(host.told.back(), "refused Depot: " + c.says);
    }

    // A site that keeps silent, then one that drops the connection on the request.
    host.index = &recordedAtTen;
    SetSessionWaitsForTests(300);
    site->SetHandler(SVC_SITE_BACKUP_REQ, [](fakesite::SiteConnection&, const fakesite::ReceivedFrame&) {});
    prompter.AnswerMessageBox(IDOK);
    command.OnSave();
    EXPECT_EQ(prompter.Boxes().back().text, cannot + "Depot did not answer the backup request within 1 s.");
    site->SetHandler(SVC_SITE_BACKUP_REQ,
                     [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) { link.Shutdown(); });
    prompter.AnswerMessageBox(IDOK);
    command.OnSave();
    EXPECT_EQ(prompter.Boxes().back().text,
              cannot + "The connection to Depot was lost before it answered the backup request.");
}

// A backup that could not arrive is not asked of the site: this station's backup server lets
// nobody in without a password, and takes nothing while it is not running; a link in the place of
// its settings file gives no password, to the server or here. The operator is told what to do, in
// a box and in the window, the link by the file's name; the site never hears of it.
TEST_F(StillCommandTest, ASitesBackupThatCouldNotArriveIsNotRequested) {
    Connect(false);
    host.cell = -1;
    host.dialog.type = CBackupDialogLink::kEncrypted;
    std::atomic<int> requests{0};
    for (const int32_t code : {SVC_SITE_BACKUP_REQ, SVC_SITE_BACKUP_REQ_EX})
        site->SetHandler(code,
                         [&](fakesite::SiteConnection&, const fakesite::ReceivedFrame&) { ++requests; });
    const std::string link = "The station's backup server's settings file " +
                             lanmere::TransferClientInfoPath().string() +
                             " is a link, not a file: neither the server nor this program reads a password "
                             "through it. Set the password again (Backup Server, Menu, Change Password).";
    struct Case {
        const char* what;
        const char* password;
        lanmere::ClientInfoRead read;
        bool running;
        std::string says;
    } cases[] = {
        {"no password", "", lanmere::ClientInfoRead::kMissing, true,
         "The station's backup server refuses: set its password (Menu, Change Password)."},
        {"no server", "secret", lanmere::ClientInfoRead::kRead, false,
         "The station's backup server is not running: start it (Backup Server) and back up again."},
        {"a link in the place of the server's settings file", "", lanmere::ClientInfoRead::kLink, true, link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.dialog.serverPassword = c.password;
        host.dialog.serverSettings = c.read;
        host.serverRunning = c.running;
        prompter.AnswerMessageBox(IDOK);
        command.OnSave();
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, c.says);
        EXPECT_EQ(host.told.back(), std::string("refused Depot: ") + c.says);
    }
    EXPECT_EQ(requests.load(), 0);
    EXPECT_FALSE(fs::exists(drive / "vdb"));
}

// A still saved on a CD-ROM drive is written on to the disc in its burner (here a pseudo-drive on a
// file): the image carries the still's bytes. Without the burner the operator is told, and the
// still stays in the drive's folder for the next disc.
TEST_F(StillCommandTest, AStillOnACdDriveGoesToTheDisc) {
    host.source = still::kSourceLocalCache;
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::CdRom));
    const fs::path disc = station.Root() / "disc.iso";
    const fs::path still = drive / "20240309-03-14050704.jpg";
    struct Case {
        const char* what;
        fs::path burner;
        const char* says; // empty: written
    } cases[] = {
        {"no burner", station.Root() / "gone" / "disc.iso",
         "Copy error!\nPlease insert CD or install Roxio software"},
        {"a blank disc", disc, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::disc::SetDiscDevice('E', "stdio:" + c.burner.string()));
        fs::remove(still);
        const size_t before = prompter.Boxes().size();
        if (*c.says)
            prompter.AnswerMessageBox(IDOK);
        prompter.AnswerMessageBox(IDOK); // where the still went
        command.OnSave();
        const std::string bytes = Read(still);
        ASSERT_GT(bytes.size(), 16u);
        if (*c.says) {
            ASSERT_EQ(prompter.Boxes().size(), before + 2);
            EXPECT_EQ(prompter.Boxes()[before].text, c.says);
            EXPECT_FALSE(fs::exists(c.burner));
        } else {
            EXPECT_EQ(prompter.Boxes().size(), before + 1);
            const std::string image = Read(disc);
            EXPECT_EQ(image.compare(32769, 5, "CD001"), 0);
            EXPECT_NE(image.find(bytes), std::string::npos);
        }
    }
}

// Printing the selected cell gives a one-page PDF, and the person is told which file; a cancelled
// print dialog prints nothing and says nothing.
TEST_F(StillCommandTest, PrintsTheSelectedCell) {
    const std::string pdf = (station.Root() / "print.pdf").string();
    prompter.AnswerPrint(IDOK, pdf);
    prompter.AnswerMessageBox(IDOK);
    EXPECT_TRUE(command.OnPrint());
    EXPECT_GT(fs::file_size(pdf), 1000u);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "The page was printed to the file " + pdf + ".");
    prompter.AnswerPrint(IDCANCEL);
    EXPECT_FALSE(command.OnPrint());
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// A print that is given no file of its own (no printer on the station) goes to the station's prints
// folder, each under a new name, and each file is named to the person.
TEST_F(StillCommandTest, PrintsWithoutAFileGoToTheStationsPrintsFolder) {
    const fs::path prints = station.Root() / "prints";
    for (const char* name : {"Printing Image.pdf", "Printing Image-2.pdf"}) {
        SCOPED_TRACE(name);
        prompter.AnswerPrint(IDOK, "");
        prompter.AnswerMessageBox(IDOK);
        EXPECT_TRUE(command.OnPrint());
        ASSERT_TRUE(fs::exists(prints / name));
        EXPECT_GT(fs::file_size(prints / name), 1000u);
        EXPECT_EQ(prompter.Boxes().back().text,
                  "The page was printed to the file " + (prints / name).string() + ".");
    }
}

// Print with nothing to print says what is missing, and prints nothing.
TEST_F(StillCommandTest, PrintSaysWhyItCannotPrint) {
    struct Case {
        const char* what;
        bool stopped;
        int cell;
        bool hasPicture;
        const char* says;
    };
    const Case cases[] = {
        {"playing", false, 2, true, "Stop the playback first"},
        {"no cell chosen", true, -1, true, "Choose the picture to print first"},
        {"a cell without a picture", true, 2, false, "The chosen cell shows no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.stopped = c.stopped;
        host.cell = c.cell;
        host.hasPicture = c.hasPicture;
        const size_t before = prompter.Boxes().size();
        prompter.AnswerMessageBox(IDOK);
        EXPECT_FALSE(command.OnPrint());
        ASSERT_EQ(prompter.Boxes().size(), before + 1);
        EXPECT_EQ(prompter.Boxes().back().text.rfind(c.says, 0), 0u) << prompter.Boxes().back().text;
    }
}

} // namespace
