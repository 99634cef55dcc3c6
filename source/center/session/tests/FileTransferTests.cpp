/*
 * Runs file transfers between a logged-in session and a fake site that serves a folder of the
 * test. A test puts files into that folder, calls the session, and then checks the call's result,
 * the request the site received and the files left on disk. Setup files land in the session's site
 * folder, QTX files below the QTX folder, and logs in the folder the caller names. Taking a
 * request with Expect also clears what the site has recorded, so requests must be checked in the
 * order they were made. Changes to the site's replies, faults or waits last for the rest of a
 * test, which is why the failure steps tend to come last.
 */
#include "SessionTestSupport.h"

#include "source/center/common/AppUtil.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "testing/NoticeRecorder.h"
#include "testing/fakesite/ZipPackage.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <future>

namespace {

using namespace session_test;
namespace fs = std::filesystem;

// Byte i is (31 * i + seed) mod 256, so seed 1 starts 1, 32, 63. The run repeats only after 256
// bytes, which makes shifted or cut data show, and another seed gives other bytes, which tells a
// new file from an old one.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + size_t(seed)) & 0xFF);
    return bytes;
}

// Names are relative, with forward slashes, and include folders as entries of their own. They are
// sorted because the iteration order is unspecified. With the error code, a folder that does not
// exist gives an empty list instead of an exception, so "empty" can also mean "never created".
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// A session logged in to the fake site, whose files come from a folder of the test.
class FileTransfer : public SiteFixture {
protected:
    // The base goes first because the station and site it provides are used right below. The site
    // folder is asked for after the login, and the frames of the login are then cleared so that
    // Expect sees only what the test itself causes.
    void SetUp() override {
        SiteFixture::SetUp();
        siteFiles = station.Root() / "site-files";
        fs::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        contexts.SetCurrentSession(&session);
        ASSERT_EQ(session.Connect("127.0.0.1", "Depot"), 0);
        ASSERT_TRUE(session.Login("code", "pw"));
        // The session names folders in Windows form; LocalFilePath turns that into a path the test
        // can open.
        siteFolder = LocalFilePath(session.GetSiteFolder());
        site.ClearReceived();
    }
    void TearDown() override {
        // Closed while the base fixture is still up, in reverse of SetUp.
        session.CloseConnect();
        SiteFixture::TearDown();
    }
    void SiteHas(const std::string& name, const std::string& bytes) { Write(siteFiles / name, bytes); }
    // Creates missing parent folders, so names such as "Zones/Area.dat" work, and replaces an
    // existing file. The stream is a temporary: it is closed at the end of the statement, so the
    // bytes are there for the next step.
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const fs::path& path) { return testing_support::TempStation::ReadFile(path); }
    // Clears everything received, not just the frame it returns. A second frame of the same
    // exchange must therefore be waited for beforehand with WaitForFrame. On a timeout the test is
    // marked failed but goes on with an empty frame.
    fakesite::ReceivedFrame Expect(int32_t code) {
        fakesite::ReceivedFrame frame;
        EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs, &frame)) << "code " << code;
        site.ClearReceived();
        return frame;
    }
    // File names travel as the binary part, closed by a NUL: "a.log" is 6 bytes.
    static std::vector<uint8_t> NameBody(const std::string& name) {
        std::vector<uint8_t> body(name.begin(), name.end());
        body.push_back(0);
        return body;
    }
    fs::path QtxFolder() const { return LocalFilePath("C:\\QTX\\DIZUDE\\QTX-0001"); }

    fs::path siteFiles;
    fs::path siteFolder;
    CServiceManager session;
};

TEST_F(FileTransfer, DownloadASetupFile) {
    SiteHas("HWSetup.dat", Pattern(1444, 1));
    ASSERT_TRUE(session.DownloadSetupFile("HWSetup.dat", FILE_KIND_SETUP));
    const auto request = Expect(SVC_FILE_GET);
    EXPECT_FALSE(request.video);
    EXPECT_EQ(request.binary, NameBody("HWSetup.dat"));
    EXPECT_EQ(Read(siteFolder / "HWSetup.dat"), Pattern(1444, 1));
    struct stat st {};
    ASSERT_EQ(::stat((siteFolder / "HWSetup.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // setup files may name users and passwords
    // The whole-file kind asks with 405.
    ASSERT_TRUE(session.DownloadSetupFile("HWSetup.dat", FILE_KIND_WHOLE));
    // The wait itself is the check: it fails if the request went out under the other code.
    Expect(SVC_FILE_GET_EX);
}

TEST_F(FileTransfer, TheSystemFileIsKeptBehindItsHeader) {
    SiteHas("SSYSTEM.DAT", Pattern(420, 2));
    ASSERT_TRUE(session.DownloadSetupFile("sSystem.dat", FILE_KIND_SETUP));
    const std::string image = Read(siteFolder / "sSystem.dat");
    // A 44-byte header and the 420 bytes from the site. The header is a 32-byte text field, a
    // 4-byte number at 32 and 8 zero bytes at 36.
    ASSERT_EQ(image.size(), 464u);
    EXPECT_EQ(std::string(image.c_str()), "Varnell System Setup File Ver.2");
    int32_t format = 0;
    std::memcpy(&format, image.data() + 32, 4);
    EXPECT_EQ(format, 8192);
    EXPECT_EQ(image.substr(36, 8), std::string(8, '\0'));
    EXPECT_EQ(image.substr(44), Pattern(420, 2));
    // A shorter body is padded with zeros.
    SiteHas("SSYSTEM.DAT", Pattern(100, 3));
    // Asked for in capitals this time, yet the file already on disk as "sSystem.dat" is the one
    // rewritten.
    ASSERT_TRUE(session.DownloadSetupFile("SSYSTEM.DAT", FILE_KIND_SETUP));
    // 100 bytes from the site and 320 zeros make up the fixed 420.
    EXPECT_EQ(Read(siteFolder / "sSystem.dat").substr(44), Pattern(100, 3) + std::string(320, '\0'));
    // The whole file as the site keeps it.
    SiteHas("SSYSTEM.DAT", Pattern(420, 4));
    ASSERT_TRUE(session.DownloadSetupFile("sSystem.dat", FILE_KIND_WHOLE));
    // The whole-file kind adds no header and no padding: 420 bytes replace the 464 from before.
    EXPECT_EQ(Read(siteFolder / "sSystem.dat"), Pattern(420, 4));
}

TEST_F(FileTransfer, Uploads) {
    const std::string local = Pattern(464, 5);
    Write(siteFolder / "sSystem.dat", local);
    ASSERT_TRUE(session.UploadSetupFile(session.GetSiteFolder(), "sSystem.dat", FILE_KIND_SETUP));
    auto request = Expect(SVC_FILE_PUT);
    // The 28 characters of the text and its closing NUL. The name goes out as the caller spelled
    // it.
    EXPECT_EQ(request.text, std::string("Version \"1\" FN \"sSystem.dat\"", 28) + '\0');
    // The local header is left out, and of the 420 bytes behind it only the first 32 are sent:
    // offsets 44 to 75.
    EXPECT_EQ(request.binary, std::vector<uint8_t>(local.begin() + 44, local.begin() + 76)); // 32 bytes
    EXPECT_EQ(Read(siteFiles / "sSystem.dat"), local.substr(44, 32));

    // The local file is called "sSystem.dat" and is found under another spelling. This kind sends
    // it from its first byte, header included, hence 464.
    ASSERT_TRUE(session.UploadSetupFile(session.GetSiteFolder(), "SSYSTEM.DAT", FILE_KIND_WHOLE));
    request = Expect(SVC_FILE_PUT_RAW);
    EXPECT_EQ(request.binary.size(), 464u);

    Write(siteFolder / "HWSetup.dat", Pattern(1444, 6));
    ASSERT_TRUE(session.UploadSetupFile(session.GetSiteFolder(), "HWSetup.dat", FILE_KIND_SETUP));
    // Only the system file has a header to leave out; any other setup file goes whole.
    EXPECT_EQ(Expect(SVC_FILE_PUT).binary.size(), 1444u);
    EXPECT_EQ(Read(siteFiles / "HWSetup.dat"), Pattern(1444, 6));

    // A system file too short for its body part, and a missing file, send nothing.
    Write(siteFolder / "SSYSTEM.DAT", Pattern(60, 7));
    // 60 bytes leave 16 behind the header where 32 are needed. Where the file system tells case
    // apart, the good "sSystem.dat" still lies beside it, so the failure also shows that an exact
    // name is preferred to one differing in case.
    EXPECT_FALSE(session.UploadSetupFile(session.GetSiteFolder(), "SSYSTEM.DAT", FILE_KIND_SETUP));
    EXPECT_FALSE(session.UploadSetupFile(session.GetSiteFolder(), "Missing.dat", FILE_KIND_SETUP));
    // Without the site's acceptance the upload fails once its wait runs out.
    SetSessionWaitForTests(SessionWait::SetupFile, kShortWaitMs);
    // The site gets the request but stays silent, so the failure comes from the wait, shortened
    // above to keep the test quick.
    site.SetReplyMode(SVC_FILE_PUT, fakesite::ReplyMode::Drop);
    EXPECT_FALSE(session.UploadSetupFile(session.GetSiteFolder(), "HWSetup.dat", FILE_KIND_SETUP));
}

// A failed download leaves no copy of the file from before: nothing reads it as the site's word.
TEST_F(FileTransfer, AFailedDownloadLeavesNoPreviousFile) {
    // Shortened for the silent case, which ends only when this wait does.
    SetSessionWaitForTests(SessionWait::SetupFile, kShortWaitMs);
    // The site refuses, stays silent, or the link breaks in the middle of the file.
    struct Case {
        const char* what;
        // The steps build on each other and must keep their order. "refused" relies on the site
        // not having the file yet, the second step adds it and silences the site, and the third
        // needs that file and a site that answers again. The broken link comes last because it
        // costs the session its connection.
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"refused", [] {}},
        {"no answer",
         [&] {
             SiteHas("CCSetup.dat", Pattern(600, 8));
             site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Drop);
         }},
        {"link broken mid-file",
         [&] {
             site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Answer);
             site.SetFault(fakesite::Fault::CloseMidFrame);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spelled differently from the name asked for, so the old copy is removed only if it is
        // looked up without regard to case.
        Write(siteFolder / "ccsetup.DAT", "old copy");
        c.fail();
        EXPECT_FALSE(session.DownloadSetupFile("CCSetup.dat", FILE_KIND_SETUP));
        EXPECT_TRUE(Listing(siteFolder).empty()) << "no old copy and no temporary file left";
    }
}

TEST_F(FileTransfer, ANameIsMatchedWithoutRegardToCase) {
    Write(siteFolder / "Etc.dat", "old etc");
    SiteHas("etc.dat", Pattern(100, 9));
    ASSERT_TRUE(session.DownloadSetupFile("etc.dat", FILE_KIND_SETUP));
    // The new bytes go into the file already there, under its old spelling; a second file
    // "etc.dat" would make later lookups ambiguous.
    EXPECT_EQ(Listing(siteFolder), std::vector<std::string>{"Etc.dat"});
    EXPECT_EQ(Read(siteFolder / "Etc.dat"), Pattern(100, 9));
}

TEST_F(FileTransfer, NamesThatLeaveTheirFolderAreRefused) {
    const fs::path outside = station.Root() / "outside.dat";
    // Parent steps with either separator, an absolute path, a drive prefix, no name at all, and
    // the parent folder itself. Each is tried for download, log and upload.
    for (const char* name : {"..\\outside.dat", "../outside.dat", "/etc/passwd", "C:x.dat", "", ".."}) {
        EXPECT_FALSE(session.DownloadSetupFile(name, FILE_KIND_SETUP)) << name;
        EXPECT_FALSE(session.FetchLogFile(name, session.GetSiteFolder())) << name;
        EXPECT_FALSE(session.UploadSetupFile(session.GetSiteFolder(), name, FILE_KIND_WHOLE)) << name;
    }
    // A round trip on the same session: once its answer is back, a file request sent earlier would
    // already be in the site's list, so its absence below means something.
    EXPECT_EQ(session.Query1910(), 7); // everything sent before has arrived
    for (const auto& f : site.Received())
        EXPECT_NE(f.code, SVC_FILE_GET);
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(FileTransfer, PtzSpecificationAndCameraLevels) {
    ASSERT_TRUE(session.DownloadPtzSpec());
    // The request names no single camera: both bytes of its number are 0xFF.
    EXPECT_EQ(Expect(SVC_PTZ_SPEC_REQ).binary, (std::vector<uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(fs::file_size(siteFolder / "Ptzspec.dat"), 2432u);

    site.UpdateState([](fakesite::SiteState& s) { s.cameraLevels = {4, 1, 314, 9}; });
    ASSERT_TRUE(session.GetFileTransfer().QueryCameraLevels(2));
    // The camera number is two bytes, low byte first: 2 gives 2, 0. Of the four values the site
    // holds, the window is told the first three; the 9 stays out.
    EXPECT_EQ(Expect(SVC_PTZ_LEVELS_REQ).binary, (std::vector<uint8_t>{2, 0}));
    main.Read([&] { EXPECT_EQ(main.levels, (std::vector<std::array<int32_t, 3>>{{4, 1, 314}})); });

    EXPECT_TRUE(session.StepCameraLevelA(3, true));
    // Two bytes of camera, then the priority 25 as four bytes, low byte first.
    EXPECT_EQ(Expect(SVC_PTZ_LEVEL_A_UP).binary, (std::vector<uint8_t>{3, 0, 25, 0, 0, 0}));
    // Switched in the middle of a session and in force for the next step: the body then ends after
    // the camera's two bytes.
    main.sendsPriority = false; // the variant that sends no priority
    EXPECT_TRUE(session.StepCameraLevelB(3, false));
    EXPECT_EQ(Expect(SVC_PTZ_LEVEL_B_DOWN).binary, (std::vector<uint8_t>{3, 0}));
}

TEST_F(FileTransfer, LogsAndTexts) {
    SiteHas("LogList.txt", "a.log\nb.log\n");
    SiteHas("a.log", Pattern(3000, 10));
    // Given in the session's Windows form, as a caller would; the check below converts it before
    // reading.
    const std::string folder = GetAppDirectory() + "\\Logs\\Depot";
    ASSERT_TRUE(session.FetchLogList("LogList.txt", folder));
    Expect(SVC_FILE_LOG_LIST_GET);
    ASSERT_TRUE(session.FetchLogFile("a.log", folder));
    Expect(SVC_FILE_LOG_GET);
    EXPECT_EQ(Read(LocalFilePath(folder) / "a.log"), Pattern(3000, 10));
    // The site has no such file, so the fetch fails although the folder and the session are in
    // order.
    EXPECT_FALSE(session.FetchLogFile("c.log", folder));

    // 11 characters, a NUL and 4 more bytes. The text handed back must stop at the NUL.
    SiteHas("Version.txt", std::string("4.2 build 7\0junk", 16));
    std::string text;
    ASSERT_TRUE(session.QueryDizudeText(text, "Version.txt"));
    EXPECT_EQ(text, "4.2 build 7");
    EXPECT_EQ(Expect(SVC_FILE_TEXT_QUERY).binary, NameBody("Version.txt"));
    EXPECT_FALSE(session.QueryDizudeText(text, "Missing.txt")); // 424
}

TEST_F(FileTransfer, AClosingSessionEndsAWaitWithoutLimit) {
    // This query has no wait of its own to run out, so a silent site would hold it for good.
    site.SetReplyMode(SVC_FILE_TEXT_QUERY, fakesite::ReplyMode::Drop);
    // The launch policy matters: without it the call could be deferred until get(), and there
    // would be no wait to interrupt.
    auto waiting = std::async(std::launch::async, [this] {
        std::string text;
        return session.QueryDizudeText(text, "Slow.txt");
    });
    // Makes sure the query is under way before the close; otherwise the close could come first and
    // the test would show nothing about a wait.
    ASSERT_TRUE(site.WaitForFrame(SVC_FILE_TEXT_QUERY, kAnswerWaitMs));
    session.CloseConnect();
    // Checked before get(), which would block without limit if the close had not ended the query.
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kAnswerWaitMs)), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
}

TEST_F(FileTransfer, QtxPackageIsUnpackedInPlace) {
    // The package has the same name as the file it delivers; inside, that file carries a 1 before
    // its extension: "Pos1.dat" for "Pos.dat".
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat",
                                         {{"Pos1.dat", Pattern(5000, 11)}, {"doc/readme.txt", "read me"}}));
    ASSERT_TRUE(session.FetchQtxPackage("Pos.dat", "ignored"));
    // WaitForFrame and not Expect, which would clear the list and might lose the package request
    // that follows.
    EXPECT_TRUE(site.WaitForFrame(SVC_FILE_QTX_ID_REQ, kAnswerWaitMs)); // the QTX ID is asked for first
    EXPECT_EQ(Expect(SVC_FILE_QTX_PACKAGE_GET).binary, NameBody("Pos.dat"));
    // "Pos1.dat" is gone because it has become "Pos.dat". The contents checked next are those of
    // the entry, so the zip of the same name has been replaced.
    EXPECT_EQ(Listing(QtxFolder()), (std::vector<std::string>{"Pos.dat", "doc", "doc/readme.txt"}));
    EXPECT_EQ(Read(QtxFolder() / "Pos.dat"), Pattern(5000, 11));
    // The entry's date comes with it.
    struct stat st {};
    ASSERT_EQ(::stat((QtxFolder() / "doc/readme.txt").c_str(), &st), 0);
    std::tm when{};
    const time_t mtime = st.st_mtime;
    // Zip entries store a date without a time zone, so it is compared in local time. tm_year
    // counts from 1900 and tm_mon from 0, giving 15 June 2024.
    localtime_r(&mtime, &when);
    EXPECT_EQ(when.tm_year + 1900, 2024);
    EXPECT_EQ(when.tm_mon + 1, 6);
    EXPECT_EQ(when.tm_mday, 15);
}

TEST_F(FileTransfer, AHostilePackageIsRefusedWhole) {
    for (const char* hostile :
         {"../evil.dat", "/tmp/evil.dat", "doc/../../evil.dat", "C:evil.dat", "doc\\..\\..\\evil.dat"}) {
        // A good entry stands before the bad one, so unpacking entry by entry and stopping at the
        // bad name would leave "Pos1.dat" behind and fail the listing below.
        ASSERT_TRUE(
            fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Pos1.dat", "good"}, {hostile, "evil"}}));
        EXPECT_FALSE(session.FetchQtxPackage("Pos.dat", "")) << hostile;
        EXPECT_EQ(Listing(QtxFolder()), std::vector<std::string>{}) << hostile; // nothing, not even the zip
    }
    // Where "../evil.dat" and "doc/../../evil.dat" would end up when followed from the QTX folder.
    EXPECT_FALSE(fs::exists(QtxFolder().parent_path() / "evil.dat"));
    EXPECT_FALSE(fs::exists("/tmp/evil.dat"));
    // An archive that is no archive, and one without the file it is fetched for.
    SiteHas("Pos.dat", "not a zip");
    EXPECT_FALSE(session.FetchQtxPackage("Pos.dat", ""));
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Other.dat", "x"}}));
    // A sound archive, but without "Pos1.dat" there is nothing to put in the place of "Pos.dat".
    EXPECT_FALSE(session.FetchQtxPackage("Pos.dat", ""));
}

TEST_F(FileTransfer, APackageWhoseFileIsAFolderDeliversNothing) {
    // "Pos1.dat" arrives as a folder: it never takes the place of "Pos.dat", fresh or already there.
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Pos1.dat/inner.dat", "x"}}));
    EXPECT_FALSE(session.FetchQtxPackage("Pos.dat", ""));
    EXPECT_FALSE(fs::exists(QtxFolder() / "Pos.dat"));
    // Without this the folder "Pos1.dat" would stand where the next package has to unpack its file
    // of that name.
    fs::remove_all(QtxFolder() / "Pos1.dat"); // what the refused package unpacked

    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Pos1.dat", "good"}}));
    ASSERT_TRUE(session.FetchQtxPackage("Pos.dat", ""));
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Pos.dat", {{"Pos1.dat/inner.dat", "x"}}));
    EXPECT_FALSE(session.FetchQtxPackage("Pos.dat", ""));
    // The file from the good package outlives the failed fetch, unlike setup files, whose old copy
    // goes when a download fails.
    EXPECT_EQ(Read(QtxFolder() / "Pos.dat"), "good");
}

TEST_F(FileTransfer, QtxDatabasesGoToTheirModuleFolders) {
    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "CA" / "Counts.mdb", {{"Counts1.mdb", "counts"}}));
    // The last argument picks the module folder. For 3 it is "CA", and it appears both in the name
    // asked for and in the local path.
    ASSERT_TRUE(session.FetchQtxDatabases("Counts.mdb", "", 3));
    EXPECT_EQ(Expect(SVC_FILE_DATA_GET).binary, NameBody("CA\\Counts.mdb"));
    EXPECT_EQ(Read(QtxFolder() / "CA" / "Counts.mdb"), "counts");

    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "Sales.mdb", {{"Sales1.mdb", "sales"}}));
    // Here the two differ: the file is kept under "POS" although the request does not name that
    // folder.
    ASSERT_TRUE(session.FetchQtxDatabases("Sales.mdb", "", 1)); // POS: the plain name is asked for
    EXPECT_EQ(Expect(SVC_FILE_DATA_GET).binary, NameBody("Sales.mdb"));
    EXPECT_EQ(Read(QtxFolder() / "POS" / "Sales.mdb"), "sales");

    ASSERT_TRUE(fakesite::MakeZipPackage(siteFiles / "ReportingDb.mdb", {{"ReportingDb1.mdb", "report"}}));
    ASSERT_TRUE(session.FetchQtxDatabases("ReportingDb.mdb", "", 5)); // in the QTX folder itself
    EXPECT_EQ(Expect(SVC_FILE_DATA_GET).binary, NameBody("ReportingDb.mdb"));
    EXPECT_EQ(Read(QtxFolder() / "ReportingDb.mdb"), "report");
    EXPECT_FALSE(session.FetchQtxDatabases("Missing.mdb", "", 4)); // 424
}

TEST_F(FileTransfer, QtxFiles) {
    SiteHas("TrackingSetup.mdb", "tracking");
    SiteHas("Area.dat", "area");
    SiteHas("Zones/Area.dat", "zone area");
    ASSERT_TRUE(session.FetchQtxFile("TrackingSetup.mdb", ""));
    ASSERT_TRUE(session.FetchQtxFile("Area.dat", ""));
    // A folder in the name is kept below "IOPC", so the two files called "Area.dat" do not
    // overwrite each other. "TrackingSetup.mdb" alone goes straight into the QTX folder.
    ASSERT_TRUE(session.FetchQtxFile("Zones\\Area.dat", ""));
    EXPECT_EQ(Read(QtxFolder() / "TrackingSetup.mdb"), "tracking");
    EXPECT_EQ(Read(QtxFolder() / "IOPC" / "Area.dat"), "area");
    EXPECT_EQ(Read(QtxFolder() / "IOPC" / "Zones" / "Area.dat"), "zone area");
    EXPECT_FALSE(session.FetchQtxFile("..\\Area.dat", ""));
}

TEST_F(FileTransfer, AQtxIdThatIsNoFolderNameIsRefused) {
    // The site does have the file, so a failed fetch can only come from the ID.
    SiteHas("TrackingSetup.mdb", "tracking");
    testing_support::NoticeRecorder notices;
    for (const char* id : {"", "..", "..\\..\\up", "a/b"}) {
        // The ID is asked for again at each fetch, so a change on the site takes effect without a
        // new login.
        site.UpdateState([&](fakesite::SiteState& s) { s.qtxId = id; });
        EXPECT_FALSE(session.FetchQtxFile("TrackingSetup.mdb", "")) << id;
    }
    // One notice for each of the four refused IDs: the user is told each time, not just once per
    // session.
    EXPECT_EQ(notices.Notices().size(), 4u);
    // The ID would become a folder name, so it has to be refused before any folder is created;
    // even an empty one would be listed here.
    EXPECT_EQ(Listing(LocalFilePath("C:\\QTX")), std::vector<std::string>{});
}

} // namespace
