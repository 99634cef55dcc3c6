// The server's settings record, its backup logs, the export's progress and the compressor list.
#include "platform/base/Settings.h"
#include "platform/media/CompressorTable.h"
#include "platform/strings/ResString.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/DizudeAviSession.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/tests/ServerTables.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using tandrel_test::ServerTables;

namespace {

// The explicit length keeps zero bytes, so padding after a password can be compared too. n must
// stay within the record.
std::string Bytes(const CServerSettings& s, size_t n) {
    return std::string(reinterpret_cast<const char*>(s.Record()), n);
}

} // namespace

// Load answers false for a missing file, yet leaves one behind: 44 zero bytes that only the owner
// can read or write.
TEST(ServerSettings, MissingFileGivesTheEmptyPasswordThatLetsNobodyIn) {
    testing_support::TempStation station;
    CServerSettings settings;
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.GetPassword(), "");
    EXPECT_FALSE(settings.HasPassword());
    // The stored password equals the one given here and is still refused, so a plain comparison of
    // the two would not be enough.
    EXPECT_FALSE(settings.CheckPassword(""));
    const auto path = CServerSettings::FilePath();
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), std::string(44, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ServerSettings, AFileThatCannotBeOpenedIsNotReplacedByAnEmptyPassword) {
    testing_support::TempStation station;
    const auto path = CServerSettings::FilePath();
    std::filesystem::create_directories(path.parent_path());
    // A link to itself: it exists, yet no open gets through it.
    std::filesystem::create_symlink(path.filename(), path);
    CServerSettings settings;
    // Opening a link that leads to itself fails, which is not the same as finding no file. Only a
    // missing file may be answered by writing the empty record.
    EXPECT_FALSE(settings.Load());
    // Both calls look at the link itself. A call that follows links would fail here and could not
    // tell whether the link was replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path), path.filename());
}

TEST(ServerSettings, AFileOthersCanReadIsMadeTheOwnersOnlyAndKeepsItsPassword) {
    testing_support::TempStation station;
    const auto path = CServerSettings::FilePath();
    std::filesystem::create_directories(path.parent_path());
    // The password stands at the start of the record, and the zeros after it end it. Byte 20 lies
    // beyond it and serves as a mark that shows any rewrite of the file.
    std::string record(44, '\0');
    record.replace(0, 5, "night");
    record[20] = 7; // a byte the server does not use
    { std::ofstream(path, std::ios::binary) << record; }
    // The mode is set outright because a new file's mode depends on the umask of whoever runs the
    // test.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    CServerSettings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_TRUE(settings.CheckPassword("night"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), record) << "read, not rewritten";
}

// The server and the client read the one file; they must agree on every length of it, also on a
// file padded far beyond its record (sparse, so it takes no disk).
TEST(ServerSettings, TheServerAndTheClientAgreeOnWhatTheFileHolds) {
    // 3 GiB is 3221225472 bytes, more than a signed 32-bit number holds (2147483647), so a reader
    // that narrowed the length would misjudge it. The 3 is made a uintmax_t before the shift
    // because 3 << 30 does not fit an int.
    const struct {
        const char* what;
        uintmax_t size;
        bool taken;
    } cases[] = {
        {"empty", 0, false},
        {"one byte short", 43, false},
        {"the record", 44, true},
        {"one byte long", 45, false},
        {"padded to 3 GiB", uintmax_t{3} << 30, false},
    };
    const ServerTables tables;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new station for each case, so no file or setting of the case before is left over.
        testing_support::TempStation station;
        const auto path = CServerSettings::FilePath();
        std::filesystem::create_directories(path.parent_path());
        { std::ofstream(path, std::ios::binary) << "night"; }
        // Cuts the file or fills it up with zeros. "night" survives in all cases but the empty
        // one, so it is the length alone that decides whether the file is taken.
        std::filesystem::resize_file(path, c.size);
        CServerSettings server;
        tagCFG_CLIENT_INFO client;
        const bool clientTook = lanmere::ReadTransferClientInfo(client) == lanmere::ClientInfoRead::kRead;
        EXPECT_EQ(server.Load(), c.taken);
        EXPECT_EQ(clientTook, c.taken);
        // Compared for refused files as well: a failed read must leave both sides with the same
        // password, not only with the same answer.
        EXPECT_EQ(server.GetPassword(), lanmere::TransferClientPassword(client));
        EXPECT_EQ(server.HasPassword(), c.taken);
        // A file not taken is named with its length, and kept as it is.
        if (!c.taken) {
            EXPECT_NE(server.LoadProblem().find("holds " + std::to_string(c.size) + " bytes"),
                      std::string::npos)
                << server.LoadProblem();
        }
        // A refused file must be neither cut to 44 bytes nor replaced by the empty record that a
        // missing file gets.
        EXPECT_EQ(std::filesystem::file_size(path), c.size);
    }
}

// What is wrong with the settings file is said in the words of the server's tables in use: each
// fault by its own text, what stands there by the tables' word for it.
TEST(ServerSettings, ASettingsFileNotReadIsNamedInTheWordsOfTheTablesInUse) {
    testing_support::TempStation station;
    // Each line is a number, a tab and a text. The texts are worded unusually, so a match proves
    // that they came from this table. The pipe takes two of them: text 63911 fills the second
    // place of text 12, giving "<path> holds the pipe".
    const std::filesystem::path tables = station.WriteFile(
        "tables/en.txt", "10\tlink at %s\n12\t%s holds %s\n14\t%s: %s of %s\n63911\tthe pipe\n");
    // The destructor puts the folder back even when an ASSERT leaves the test early, so later
    // tests do not read these tables. Being declared after the station, it lets go of the folder
    // before the station is destroyed.
    const struct TablesInUse {
        explicit TablesInUse(const std::filesystem::path& folder) { SetStringTableFolder(folder); }
        ~TablesInUse() { SetStringTableFolder({}); }
    } inUse(tables.parent_path());
    const auto path = CServerSettings::FilePath();
    // A blocking open of a named pipe waits for a writer, and none comes here, so Load has to
    // recognise the pipe without waiting on it. The short file holds the 5 bytes of "night" where
    // 44 are needed, hence "5 of 44".
    const struct {
        const char* what;
        bool (*make)(const std::filesystem::path& path);
        std::string said;
    } cases[] = {
        {"a link", [](const std::filesystem::path& p) { return ::symlink("elsewhere.cfv", p.c_str()) == 0; },
         "link at " + path.string()},
        {"a named pipe", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         path.string() + " holds the pipe"},
        {"a short file",
         [](const std::filesystem::path& p) { return static_cast<bool>(std::ofstream(p) << "night"); },
         path.string() + ": 5 of 44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away what the case before made, since symlink and mkfifo fail on a name already in
        // use. For a link it removes the link and not its target, and in the first round it finds
        // nothing, which is no error.
        std::filesystem::remove(path);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(c.make(path));
        CServerSettings server;
        EXPECT_FALSE(server.Load());
        EXPECT_EQ(server.LoadProblem(), c.said);
    }
}

TEST(ServerSettings, PasswordChangeRules) {
    testing_support::TempStation station;
    CServerSettings settings;
    // The result is not checked: there is no file yet, and the empty password this leaves is the
    // old password of the first step.
    settings.Load();
    // The steps build on each other: each starts from the password the one before left. A refused
    // change must leave the stored one alone, and an empty new password is accepted and clears it.
    const struct {
        const char* oldPassword;
        const char* newPassword;
        const char* verify;
        int result;
        const char* stored;
    } steps[] = {
        {"", "12345678", "12345678", CServerSettings::kPasswordChanged, "12345678"},
        {"wrong", "abc", "abc", CServerSettings::kOldPasswordMismatch, "12345678"},
        {"12345678", "abc", "abd", CServerSettings::kVerifyMismatch, "12345678"},
        {"12345678", "abc", "abc", CServerSettings::kPasswordChanged, "abc"},
        {"abc", "", "", CServerSettings::kPasswordChanged, ""},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(settings.ChangePassword(s.oldPassword, s.newPassword, s.verify), s.result) << s.newPassword;
        EXPECT_EQ(settings.GetPassword(), s.stored);
    }
    // The last step cleared the password, so the old one is empty again.
    ASSERT_EQ(settings.ChangePassword("", "abc", "abc"), CServerSettings::kPasswordChanged);
    // The first step had stored "12345678"; nothing of its tail "45678" may remain behind the
    // shorter password.
    EXPECT_EQ(Bytes(settings, 8), std::string("abc\0\0\0\0\0", 8)); // three characters, five zeros
    // The view is four characters long, the last a zero. A comparison that stops at the first zero
    // would accept it.
    EXPECT_FALSE(settings.CheckPassword(std::string_view("abc\0", 4)));
    EXPECT_TRUE(settings.CheckPassword("abc"));
}

TEST(ServerSettings, SavedRecordKeepsTheBytesItDoesNotUse) {
    testing_support::TempStation station;
    std::string record(44, '\0');
    std::memcpy(record.data(), "pass", 4);
    record[20] = 'k';
    const auto path = CServerSettings::FilePath();
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the whole record is
    // on disk before Load reads it.
    std::ofstream(path, std::ios::binary) << record;
    CServerSettings settings;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetPassword(), "pass");
    ASSERT_EQ(settings.ChangePassword("pass", "new", "new"), CServerSettings::kPasswordChanged);
    ASSERT_TRUE(settings.Save());
    const std::string saved = testing_support::TempStation::ReadFile(path);
    ASSERT_EQ(saved.size(), 44u);
    // "new" is shorter than "pass". If only its three letters were copied, the old last letter
    // would stay and the password would read "news".
    EXPECT_EQ(saved.substr(0, 8), std::string("new\0\0\0\0\0", 8));
    EXPECT_EQ(saved[20], 'k');
}

TEST(ServerSettings, BackupRootAndBindAddressComeFromTheStore) {
    testing_support::TempStation station;
    // With nothing stored the root is "drives" under the station's root. A relative stored value
    // is placed under that same root.
    EXPECT_EQ(CServerSettings::BackupRoot(), station.Root() / "drives");
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BackupRoot",
                              "backups");
    EXPECT_EQ(CServerSettings::BackupRoot(), station.Root() / "backups");
    // Without a BindAddress: this computer only until a password is set, then every address.
    EXPECT_EQ(CServerSettings::BindAddress(), "");
    EXPECT_EQ(CServerSettings::ListenAddress(false), "127.0.0.1");
    EXPECT_EQ(CServerSettings::ListenAddress(true), "0.0.0.0");
    // A stored address wins whether or not a password is set.
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                              "127.0.0.3");
    EXPECT_EQ(CServerSettings::ListenAddress(false), "127.0.0.3");
    EXPECT_EQ(CServerSettings::ListenAddress(true), "127.0.0.3");
}

TEST(BackupLog, RoundTripOfHeaderAndEntries) {
    testing_support::TempStation station;
    CBackupLog log;
    ASSERT_TRUE(log.Open(CBackupLog::Folder(), "10.0.0.5(site-7)", "Nightly", std::time_t{1078650300}));
    // The name is the start time in ten digits. Smaller times are padded with zeros, as
    // 0000000005._bl in the list test below.
    EXPECT_EQ(log.GetPath().filename(), "1078650300._bl");
    EXPECT_EQ(log.AddLine("Start backup"), 1);
    EXPECT_EQ(log.AddLine("C:\\vdb\\a.dat : Start copy"), 1);
    const std::string text = testing_support::TempStation::ReadFile(log.GetPath());
    // rfind with position 0 tries only the start of the text, so this checks that the file begins
    // with the header.
    EXPECT_EQ(
        text.rfind(
            "[INFORMATION]\r\nCLIENT=10.0.0.5(site-7)\r\nTITLE=Nightly\r\nTIME=1078650300\r\n\r\n[LOG]\r\n",
            0),
        0u);
    const auto header = ReadBackupLogHeader(log.GetPath());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->clientText, "10.0.0.5(site-7)");
    EXPECT_EQ(header->title, "Nightly");
    EXPECT_EQ(header->time, 1078650300);
    const auto entries = ReadBackupLogEntries(log.GetPath());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_NE((*entries)[1].find(" => C:\\vdb\\a.dat : Start copy"), std::string::npos);
    // Ten characters of date, a dash and eight of time put the separator at 19. Only its place is
    // checked, not the time itself.
    EXPECT_EQ((*entries)[1].find(" => "), 19u); // MM/DD/YYYY-hh:mm:ss
}

TEST(BackupLog, TwoLoginsInOneSecondShareAFile) {
    testing_support::TempStation station;
    CBackupLog first;
    CBackupLog second;
    ASSERT_TRUE(first.Open(CBackupLog::Folder(), "a", "A", std::time_t{100}));
    first.AddLine("one");
    // Both logs get the name 0000000100._bl. Open answers false for the second but leaves it
    // usable: its lines go into the same file, under the header of the first.
    EXPECT_FALSE(second.Open(CBackupLog::Folder(), "b", "B", std::time_t{100}));
    EXPECT_EQ(second.AddLine("two"), 1);
    const auto header = ReadBackupLogHeader(first.GetPath());
    EXPECT_EQ(header->clientText, "a");
    EXPECT_EQ(ReadBackupLogEntries(first.GetPath())->size(), 2u);
}

TEST(BackupLog, ListShowsOnlyFilesWithAHeader) {
    testing_support::TempStation station;
    CBackupLog log;
    ASSERT_TRUE(log.Open(CBackupLog::Folder(), "c", "Only header", std::time_t{5}));
    // This file has the right name and a [LOG] section but no header, so it is neither listed nor
    // read for entries. notes.txt begins like a log but has neither the name ending nor the header
    // fields.
    station.WriteFile("BackupLog/0000000009._bl", "not a log\r\n[LOG]\r\n");
    station.WriteFile("BackupLog/notes.txt", "[INFORMATION]\r\n");
    const auto items = ListBackupLogs(CBackupLog::Folder());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fileName, "0000000005._bl");
    EXPECT_EQ(items[0].header.title, "Only header");
    // An empty list means a log without entries yet; no list at all, as in the next check, means
    // the file is not a log.
    EXPECT_TRUE(ReadBackupLogEntries(log.GetPath())->empty());
    EXPECT_FALSE(ReadBackupLogEntries(station.Root() / "BackupLog" / "0000000009._bl"));
    EXPECT_FALSE(ReadBackupLogHeader(station.Root() / "missing._bl"));
}

TEST(BackupLog, ClientTextsCannotMakeLinesOfTheirOwn) {
    testing_support::TempStation station;
    CBackupLog log;
    ASSERT_TRUE(log.Open(CBackupLog::Folder(), "x\r\nline", "t\nmore", std::time_t{7}));
    log.AddLine("evil\r\n01/01/2000-00:00:00 => End backup");
    const auto header = ReadBackupLogHeader(log.GetPath());
    ASSERT_TRUE(header);
    // Each break character becomes one space, so "\r\n" leaves two. Otherwise "line" would stand
    // as a header line of its own, and the text added above would count as two entries.
    EXPECT_EQ(header->clientText, "x  line");
    EXPECT_EQ(header->title, "t more");
    EXPECT_EQ(header->time, 7);
    EXPECT_EQ(ReadBackupLogEntries(log.GetPath())->size(), 1u);
}

TEST(BackupLog, SeekFindsEitherSection) {
    testing_support::TempStation station;
    CBackupLog log;
    ASSERT_TRUE(log.Open(CBackupLog::Folder(), "c", "t", std::time_t{11}));
    log.AddLine("entry");
    std::FILE* file = std::fopen(log.GetPath().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SeekBackupLogSection(file, 2), 1);
    // Asked for after section 2 on purpose: the file position is already past section 1, so the
    // search has to begin at the start of the file each time.
    EXPECT_EQ(SeekBackupLogSection(file, 1), 1);
    EXPECT_EQ(SeekBackupLogSection(file, 3), 0);
    std::fclose(file);
}

TEST(DizudeAviSession, ProgressIsTheCamerasShareOfAllRanges) {
    testing_support::TempStation station;
    // The zeroed record leaves partMinutes at 0, which is the missing part length checked further
    // down.
    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init{};
    // 0x15 is binary 10101. Camera 3 is the second of the three set bits, hence ordinal 2 of 3.
    init.cameraMask = 0x15; // cameras 1, 3 and 5
    init.cameraNumber = 3;
    init.startDay = 731000;
    init.startCsec = 0;
    init.endDay = 731000;
    init.endCsec = 360000; // one hour
    CDizudeAviSession session;
    session.Setup(init, false, station.Root() / "avi");
    EXPECT_EQ(session.GetCameraCount(), 3);
    EXPECT_EQ(session.GetCameraOrdinal(), 2);
    EXPECT_EQ(session.GetSpan(), 3600);
    EXPECT_EQ(CDizudeAviSession::RangeMinutes(init), 60);
    // 11837 days make 1022716800 seconds, the unit in which ProgressPercent takes its time.
    const int64_t start = (731000LL - 719163LL) * 86400;
    // One camera is done and the second is halfway, 1800 of 3600 seconds: (1 + 0.5) / 3 is 50
    // percent.
    EXPECT_NEAR(session.ProgressPercent(start + 1800), 50.0, 1e-9);
    EXPECT_EQ(session.ProgressPercent(start - 1), 0.0);
    // Without a part length the maker refuses the export: frames are answered "stopped".
    EXPECT_FALSE(session.HasMaker());
    CBackupLog log;
    const std::atomic<int32_t> stop{0};
    // The stop flag is 0, so the answer comes from the missing maker and not from a request to
    // stop.
    EXPECT_EQ(session.QueueFrame({}, log, nullptr, stop), ft::kRepAviStopped);
    init.cameraNumber = 2; // not in the mask
    init.partMinutes = 5;
    // The same session is set up a second time. Camera 2 has no place among the mask's cameras, so
    // its progress stays 0 even at a time halfway through the range.
    EXPECT_TRUE(session.Setup(init, false, station.Root() / "avi"));
    EXPECT_TRUE(session.HasMaker());
    EXPECT_EQ(session.ProgressPercent(start + 1800), 0.0);
}

TEST(CompressorList, ListsOnlyWantedCompressorsWithinTheLimit) {
    // The list depends on the machine and may be empty, in which case the loop checks nothing. The
    // name parts are matched with their case.
    const auto list = plat::media::CompressorTable::ListVideoCompressors();
    EXPECT_LE(list.size(), 100u);
    for (const auto& name : list) {
        EXPECT_LT(name.size(), 256u);
        const bool wanted = name.find("MPEG") != std::string::npos || name.find("MPG") != std::string::npos ||
                            name.find("Microsoft") != std::string::npos ||
                            name.find("DivX") != std::string::npos;
        EXPECT_TRUE(wanted) << name;
    }
}
