// The transfer client against the backup server on 127.0.0.1: logins, drive lists and disk space,
// uploads with their folders and log lines, the compressor list and AVI exports.
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/tests/ServerFixture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace tandrel_test;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    return testing_support::TempStation::ReadFile(path);
}

// The seed shifts a run of values that repeats every 251 bytes: with seed 0, index 35 gives 245
// and index 36 gives 252 % 251 = 1. 251 does not divide the 4096-byte block, so blocks swapped or
// written twice change the content. The same seed makes a shorter pattern the exact start of a
// longer one, and size 0 gives an empty string.
std::string Pattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

constexpr uint64_t kMb = 1048576;

// Every drive reports the space the test gives it, whatever else the machine writes meanwhile.
class FixedDriveSpace {
public:
    // Each pair holds the free bytes first and the total second, so {400 MB, 1000 MB} stands for
    // 600 MB used. The lambda keeps its own copy of the map, and a drive that is not in it gets no
    // figures at all rather than zeros.
    explicit FixedDriveSpace(std::map<char, plat::DriveSpace> drives) {
        plat::SetDriveSpaceSource([drives](char letter) -> std::optional<plat::DriveSpace> {
            const auto it = drives.find(letter);
            if (it == drives.end())
                return std::nullopt;
            return it->second;
        });
    }
    // The source is set for the whole process, so it is cleared here; otherwise the figures would
    // outlive the test that chose them.
    ~FixedDriveSpace() { plat::SetDriveSpaceSource({}); }
    // A copy would clear the source in its own destructor while the first object still counts on
    // it.
    FixedDriveSpace(const FixedDriveSpace&) = delete;
    FixedDriveSpace& operator=(const FixedDriveSpace&) = delete;
};

// Joins the entries of all logs in the order ListBackupLogs gives them and cuts each one after its
// " => ", so that what stands before it, which differs from run to run, stays out of comparisons.
// A log that cannot be read adds nothing, which a caller notices as missing entries.
std::vector<std::string> LogEntriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> all;
    for (const auto& item : ListBackupLogs(folder)) {
        const auto entries = ReadBackupLogEntries(folder / item.fileName);
        if (entries)
            for (const auto& e : *entries)
                all.push_back(e.substr(e.find(" => ") + 4));
    }
    return all;
}

} // namespace

TEST_F(ServerTest, RightPasswordIsAcceptedWithTheServerVersion) {
    SetPassword("secret");
    TestClient client;
    client.Connect("secret");
    const auto answer = client.Next();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->id, VFTMSG_LOGIN_ACCEPTED);
    // param2 carries the handle that later requests must name; 0 is what the other tests take as a
    // failed login.
    EXPECT_NE(answer->param2, 0u);
    // The size is asserted before the data is read as a C string, so a short or empty answer ends
    // the test here instead of being read past its end.
    ASSERT_EQ(answer->data.size(), sizeof(tagVFT_SERVER_INFO));
    EXPECT_STREQ(reinterpret_cast<const char*>(answer->data.data()), "1.008");
    // The view is told from the server's side and may lag behind the answer the client already
    // holds, so its rows are waited for, not looked up once.
    EXPECT_TRUE(m_view.WaitFor("127.0.0.1 : Connected"));
    EXPECT_TRUE(m_view.WaitFor("add 127.0.0.1(site-7) Nightly"));
}

TEST_F(ServerTest, WrongPasswordIsRefusedAndTheClientSendsNothingMore) {
    SetPassword("secret");
    TestClient client;
    client.Connect("wrong");
    const auto answer = client.Next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, VFTMSG_LOGIN_REFUSED);
    client.Request(VFTMSG_DRIVE_LIST, answer->param2); // refused: the request is not sent
    EXPECT_TRUE(m_view.WaitFor("127.0.0.1 : Connected"));
    EXPECT_EQ(m_server->GetActiveBackups(), 0);
    // rfind with position 0 can match only at the start of a row, so this asks whether the row
    // begins with "add ". The wait for the Connected row above makes sure that the view has heard
    // of this connection before its rows are searched.
    for (const auto& row : m_view.Rows())
        EXPECT_EQ(row.rfind("add ", 0), std::string::npos) << row; // no row for a refused login
}

TEST_F(ServerTest, SessionWithoutAGoodLoginGetsNoCommandHandled) {
    SetPassword("secret");
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    // Before any login, and after a wrong one: neither the drive list nor an upload is handled.
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    EXPECT_FALSE(raw.Login("wrong"));
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, 1, "C:\\intruder.dat")));
    ASSERT_TRUE(raw.Send(RawClient::Block("abc")));
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdCodecList)));
    // The replies come in order: the next one is the answer to the good login, nothing before it.
    EXPECT_TRUE(raw.Login("secret"));
    // The good login was answered after the frames sent before it on the same connection, so by
    // now the upload has been passed over and a missing file is a settled result, not one that is
    // merely early.
    EXPECT_FALSE(std::filesystem::exists(Local("C:\\intruder.dat")));
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    EXPECT_EQ(raw.ReceiveCode(), ft::kRepDriveList);
}

// The request goes out between Connect and the first answer. If it were handled, or kept for
// later, a drive list could turn up as well; the test expects the login's answer first and then
// one list for the request made with the real handle.
TEST_F(ServerTest, RequestsBeforeTheLoginAnswerAreIgnored) {
    TestClient client;
    client.Connect(kPassword);
    // No connection has a handle yet that a request could name.
    client.Request(VFTMSG_DRIVE_LIST, 1);
    const auto answer = client.Next();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->id, VFTMSG_LOGIN_ACCEPTED);
    client.Request(VFTMSG_DRIVE_LIST, answer->param2);
    const auto drives = client.Next();
    ASSERT_TRUE(drives);
    EXPECT_EQ(drives->id, VFTMSG_DRIVE_LIST_REPLY);
}

TEST_F(ServerTest, DriveListNamesTheDrivesInTheBackupRoot) {
    std::filesystem::create_directories(plat::DriveFolder('F'));
    // A drive mapped outside the backup root is not offered.
    const auto outside = m_station.Root() / "elsewhere";
    std::filesystem::create_directories(outside);
    ASSERT_TRUE(plat::SetDriveFolder('G', outside));
    // The old server has to be gone before the next one starts, because a second server on the
    // same station refuses to start (see OneServerPerStation). Starting anew makes the server meet
    // both F: and the mapped G: at its start.
    m_server.reset();
    m_server = std::make_unique<CBackupServerCore>(&m_view);
    ASSERT_TRUE(m_server->Start(uint16_t{0}));
    // Start(0) leaves the choice of port to the system, and TestClient is given no port, so the
    // chosen one is written to the settings. m_port is not updated here, so a RawClient using it
    // would not reach this server.
    plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue,
                              std::to_string(m_server->GetPort()));

    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    client.Request(VFTMSG_DRIVE_LIST, handle);
    const auto notice = client.Next();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->id, VFTMSG_DRIVE_LIST_REPLY);
    // One head item and three drives: the head's zero field holds the number of drives, and the
    // rest follow by letter. An index counts from A: as 0, so C: is 2, D: is 3 and F: is 5; G:
    // would be 6 and must be missing. Asserting the size first keeps the copy below within both
    // buffers.
    ASSERT_EQ(notice->data.size(), 4 * sizeof(tagVFT_DRIVE_ITEM));
    std::vector<tagVFT_DRIVE_ITEM> items(4);
    std::memcpy(items.data(), notice->data.data(), notice->data.size());
    EXPECT_EQ(items[0].zero, 3);
    EXPECT_EQ(items[1].index, 2); // C:
    EXPECT_EQ(items[2].index, 3); // D:
    EXPECT_EQ(items[3].index, 5); // F:
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(items[i].type, 3);
}

// A drive's folder made after the server started (a new station's first store) is offered when a
// client asks, as it is when the server starts with it.
TEST_F(ServerTest, DriveListNamesADriveMadeAfterTheServerStarted) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    // Asks once and returns the drive indexes without the head item, so four items give three
    // indexes. No answer, or a different notice, gives an empty list. An empty first list would
    // pass the check that F: is missing, but the comparison of sizes at the end would then fail,
    // as the second list holds more than one drive.
    const auto listed = [&] {
        client.Request(VFTMSG_DRIVE_LIST, handle);
        const auto notice = client.Next();
        std::vector<int32_t> indexes;
        if (!notice || notice->id != VFTMSG_DRIVE_LIST_REPLY)
            return indexes;
        std::vector<tagVFT_DRIVE_ITEM> items(notice->data.size() / sizeof(tagVFT_DRIVE_ITEM));
        std::memcpy(items.data(), notice->data.data(), items.size() * sizeof(tagVFT_DRIVE_ITEM));
        for (size_t i = 1; i < items.size(); ++i)
            indexes.push_back(items[i].index);
        return indexes;
    };
    const std::vector<int32_t> before = listed();
    ASSERT_EQ(std::count(before.begin(), before.end(), 5), 0) << "F: has no folder yet";
    std::filesystem::create_directories(plat::DriveFolder('F'));
    const std::vector<int32_t> after = listed();
    EXPECT_EQ(std::count(after.begin(), after.end(), 5), 1) << "the new drive F: is not offered";
    // One more than before: the new drive was added and the earlier ones did not make way for it.
    EXPECT_EQ(after.size(), before.size() + 1);
}

TEST_F(ServerTest, UploadOfSeveralFilesMakesTheirFoldersAndLogsEachCopy) {
    // Both drives report the same space: 600 of 1000 MB used.
    const FixedDriveSpace space({{'C', {400 * kMb, 1000 * kMb}}, {'D', {400 * kMb, 1000 * kMb}}});
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    const struct {
        size_t size;
        const char* destination;
    } files[] = {
        {0, "C:\\vdb\\backup\\site\\empty.dat"},
        {4097, "C:\\vdb\\backup\\site\\00000001\\box.dat"},
        {10000, "D:\\Other\\deep\\er\\vsinfo.vif"},
    };
    // The files go one after another because each round overwrites the same source.bin; the upload
    // has to be done before the next round rewrites it. The seed is the size cut to a char, 0, 1
    // and 16 for these sizes, so the files differ in content as well as in length.
    for (const auto& f : files) {
        const std::string bytes = Pattern(f.size, static_cast<char>(f.size));
        const auto source = m_station.WriteFile("source.bin", bytes);
        client.Upload(handle, source, f.destination);
        const auto done = client.Next();
        ASSERT_TRUE(done) << f.destination;
        ASSERT_EQ(done->id, VFTMSG_UPLOAD_DONE) << f.destination;
        EXPECT_EQ(ReadAll(Local(f.destination)), bytes) << f.destination;
    }
    // An empty file compares equal to an empty string, so that it was really made is checked on
    // its own.
    EXPECT_TRUE(std::filesystem::exists(Local("C:\\vdb\\backup\\site\\empty.dat")));
    // The status keeps the file of the last disk-space reply whose used-space figure changed: the
    // reply to the first block of the 4097-byte file. Its second block, and the 10000-byte file on
    // a drive with the same figures, change nothing. The empty file sends no block and no reply.
    const tagUPLOAD_STATUS status = client.GetUploadStatus();
    // 4097 bytes travel as a block of 4096 and one of 1. The first block's reply brings the used
    // figure of 1000 - 400 = 600 MB and fixes the status at position 4096; the second block's
    // reply repeats 600 and leaves it there.
    EXPECT_EQ(status.fileLength, 4097);
    EXPECT_EQ(status.position, 4096);
    EXPECT_EQ(status.totalMb, 1000);
    EXPECT_EQ(status.usedMb, 600);

    // The log gets its "End backup" when the session ends, so the client leaves and the test waits
    // for the disconnect before it reads the log. Reading earlier could miss the last line.
    client.RemoveAllClientSocket();
    ASSERT_TRUE(m_view.WaitFor("127.0.0.1 : Disconnected"));
    const auto entries = LogEntriesOf(CBackupLog::Folder());
    const std::vector<std::string> expected = {
        "Start backup",
        "C:\\vdb\\backup\\site\\empty.dat : Start copy",
        "C:\\vdb\\backup\\site\\empty.dat : End copy",
        "C:\\vdb\\backup\\site\\00000001\\box.dat : Start copy",
        "C:\\vdb\\backup\\site\\00000001\\box.dat : End copy",
        "D:\\Other\\deep\\er\\vsinfo.vif : Start copy",
        "D:\\Other\\deep\\er\\vsinfo.vif : End copy",
        "End backup",
    };
    EXPECT_EQ(entries, expected);
    const auto logs = ListBackupLogs(CBackupLog::Folder());
    // The three uploads share one log because they share one session. This is an ASSERT since
    // logs[0] is read next.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].header.clientText, "127.0.0.1(site-7)");
    EXPECT_EQ(logs[0].header.title, "Nightly");
}

TEST_F(ServerTest, TheUploadStatusFollowsTheLastChangeOfUsedSpace) {
    // C: has 600 of 1000 MB used, D: 900 of 1000 MB.
    const FixedDriveSpace space({{'C', {400 * kMb, 1000 * kMb}}, {'D', {100 * kMb, 1000 * kMb}}});
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    // The order of the steps matters, as each is judged against the figure left by the one before.
    // C: gives 600, then 600 again, so the status still shows the 100-byte file; D: gives 900 and
    // moves it to 300; C: gives 600 once more, which now differs from 900, and moves it to 400.
    const struct {
        size_t size;
        const char* destination;
        int32_t fileLength; // the status after the upload
        int32_t usedMb;
    } steps[] = {
        {100, "C:\\status\\first.dat", 100, 600},
        {200, "C:\\status\\same-drive.dat", 100, 600}, // the same figure: the status stays
        {300, "D:\\status\\fuller-drive.dat", 300, 900},
        {400, "C:\\status\\back.dat", 400, 600},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.destination);
        const auto source = m_station.WriteFile("source.bin", Pattern(step.size, 'x'));
        client.Upload(handle, source, step.destination);
        const auto done = client.Next();
        ASSERT_TRUE(done);
        ASSERT_EQ(done->id, VFTMSG_UPLOAD_DONE);
        const tagUPLOAD_STATUS status = client.GetUploadStatus();
        EXPECT_EQ(status.fileLength, step.fileLength);
        EXPECT_EQ(status.position, step.fileLength); // one block each: all of it was read
        EXPECT_EQ(status.totalMb, 1000);
        EXPECT_EQ(status.usedMb, step.usedMb);
    }
}

TEST_F(ServerTest, KeepModeRefusesAnExistingFile) {
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword));
    std::filesystem::create_directories(Local("C:\\keep"));
    // The unnamed stream is closed at the end of this statement, so "old" is on disk before the
    // server is asked about the file.
    std::ofstream(Local("C:\\keep\\old.dat")) << "old";
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, ft::kModeNoOverwrite, "C:\\keep\\old.dat")));
    EXPECT_EQ(raw.ReceiveCode(), ft::kRepUploadNotAllowed);
    // The same mode with a free name is allowed, which shows that the refusal above came from the
    // existing file and not from the mode.
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, ft::kModeNoOverwrite, "C:\\keep\\new.dat")));
    EXPECT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    EXPECT_EQ(ReadAll(Local("C:\\keep\\old.dat")), "old");
}

// The ways an upload ends before its end of file.
enum class CutOff { ClientGone, NextUploadAsked, ServerStopped };

TEST_F(ServerTest, UploadCutOffMidwayLeavesTheOldFileWholeAndACompleteOneReplacesIt) {
    // The old file differs from the new one in length and in every byte, so a partial overwrite
    // cannot pass for either. The 4096 bytes of first are exactly the first half of whole, as both
    // use the seed 'a'.
    const std::string old = Pattern(6000, 'o');
    const std::string first = Pattern(4096, 'a');
    const std::string whole = Pattern(8192, 'a');
    const auto folder = Local("C:\\vdb");
    const auto names = [&] {
        // Every name in the folder, hidden ones too: nothing but the backups may be there.
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    };
    // The view keeps its rows over all rounds, so the disconnects are counted on and never start
    // again. Each round adds two, one for the raw client and one for the client that sends the
    // whole file: 2, 4 and 6 after the three rounds.
    size_t disconnects = 0;
    for (CutOff cut : {CutOff::ClientGone, CutOff::NextUploadAsked, CutOff::ServerStopped}) {
        SCOPED_TRACE(static_cast<int>(cut));
        std::filesystem::remove_all(folder);
        // WriteFile takes a path below the station's root, so the drive's folder is first turned
        // into a relative one. Each round begins with the old file alone in the folder.
        m_station.WriteFile(folder.lexically_relative(m_station.Root()) / "part.dat", old);
        {
            RawClient raw;
            ASSERT_TRUE(raw.Connect(m_port));
            ASSERT_TRUE(raw.Login(kPassword, "Interrupted"));
            ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(8192, 1, "C:\\vdb\\part.dat")));
            ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
            // 8192 bytes were announced and 4096 are sent. Waiting for the disk-space reply makes
            // sure that the server has taken this block before the upload is cut off.
            ASSERT_TRUE(raw.Send(RawClient::Block(first)));
            ASSERT_EQ(raw.ReceiveCode(), ft::kRepDiskSpace);
            // While the upload runs, the old file is still the one under its name.
            EXPECT_EQ(ReadAll(folder / "part.dat"), old);
            switch (cut) {
            case CutOff::ClientGone:
                break; // gone below, before the rest and the end of the file
            case CutOff::NextUploadAsked:
                ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, 1, "C:\\vdb\\next.dat")));
                ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
                // The next upload has been allowed, yet its name is not in the folder, and neither
                // is anything left of the first one: a file shows under its name only once it is
                // complete.
                EXPECT_EQ(names(), (std::set<std::string>{"part.dat"}));
                ASSERT_TRUE(raw.Send(RawClient::Block("nxt")));
                ASSERT_EQ(raw.ReceiveCode(), ft::kRepDiskSpace);
                ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
                ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadComplete);
                EXPECT_EQ(ReadAll(folder / "next.dat"), "nxt");
                // Removed so that the check after the switch, which expects part.dat alone, holds
                // for all three ways.
                std::filesystem::remove(folder / "next.dat");
                break;
            case CutOff::ServerStopped:
                StartServer(); // the running server stops with the upload in hand
                break;
            }
            raw.Close();
            // The server ends a session on its own time. Without this wait the folder could be
            // looked at while the session is still clearing up its unfinished upload.
            ASSERT_TRUE(m_view.WaitForCount("127.0.0.1 : Disconnected", ++disconnects));
        }
        EXPECT_EQ(ReadAll(folder / "part.dat"), old);
        EXPECT_EQ(names(), (std::set<std::string>{"part.dat"}));

        // The file is sent again whole on a new connection and only then replaces the old one.
        TestClient client;
        const uint32_t handle = client.Login(kPassword);
        ASSERT_NE(handle, 0u);
        client.Upload(handle, m_station.WriteFile("whole.bin", whole), "C:\\vdb\\part.dat");
        const auto done = client.Next();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->id, VFTMSG_UPLOAD_DONE);
        EXPECT_EQ(ReadAll(folder / "part.dat"), whole);
        EXPECT_EQ(names(), (std::set<std::string>{"part.dat"}));
        client.RemoveAllClientSocket();
        ASSERT_TRUE(m_view.WaitForCount("127.0.0.1 : Disconnected", ++disconnects));
    }
    EXPECT_EQ(m_server->GetActiveBackups(), 0);
}

TEST_F(ServerTest, AnEmptyUploadReplacesTheOldFileAndAFolderIsNeverReplaced) {
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword));
    m_station.WriteFile(Local("C:\\vdb\\empty.dat").lexically_relative(m_station.Root()), "old");
    // A length of 0 means that no block follows, so the end of file alone has to put the empty
    // file in the old one's place.
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(0, 1, "C:\\vdb\\empty.dat")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadComplete);
    EXPECT_TRUE(std::filesystem::is_regular_file(Local("C:\\vdb\\empty.dat")));
    EXPECT_EQ(ReadAll(Local("C:\\vdb\\empty.dat")), "");

    // The folder inside lets the test see that the contents survived too, not just the name. The
    // upload is allowed at first and fails only at its block, so both replies are read in turn.
    std::filesystem::create_directories(Local("C:\\vdb\\folder.dat\\inside"));
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, 1, "C:\\vdb\\folder.dat")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    ASSERT_TRUE(raw.Send(RawClient::Block("abc")));
    EXPECT_EQ(raw.ReceiveCode(), ft::kRepUploadFailed);
    EXPECT_TRUE(std::filesystem::is_directory(Local("C:\\vdb\\folder.dat\\inside")));
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(Local("C:\\vdb")))
        found.insert(entry.path().filename().string());
    // The set is compared whole, so a leftover working file of the failed upload would show here
    // as an extra name.
    EXPECT_EQ(found, (std::set<std::string>{"empty.dat", "folder.dat"}));
}

TEST_F(ServerTest, NewUploadDoesNotWriteIntoTheFileLeftOpen) {
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword));
    // Six bytes are announced and three sent, so a.dat is unfinished when b.dat is asked for. If
    // the server kept writing to the open file, "BBB" would land in a.dat and complete it.
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(6, 1, "C:\\a.dat")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    ASSERT_TRUE(raw.Send(RawClient::Block("AAA")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepDiskSpace);
    // No end of file for a.dat: the next upload starts.
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, 1, "C:\\b.dat")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    ASSERT_TRUE(raw.Send(RawClient::Block("BBB")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepDiskSpace);
    ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadComplete);
    // a.dat was never ended: nothing of it is kept.
    EXPECT_FALSE(std::filesystem::exists(Local("C:\\a.dat")));
    EXPECT_EQ(ReadAll(Local("C:\\b.dat")), "BBB");
    // A block after the end of a file does not reopen (and empty) it.
    ASSERT_TRUE(raw.Send(RawClient::Block("CCC")));
    EXPECT_EQ(raw.ReceiveCode(), ft::kRepUploadFailed);
    EXPECT_EQ(ReadAll(Local("C:\\b.dat")), "BBB");
}

TEST_F(ServerTest, HostilePathsAreRefusedAndNothingIsWrittenOutsideTheRoot) {
    const auto outside = m_station.Root() / "outside";
    std::filesystem::create_directories(outside);
    ASSERT_TRUE(plat::SetDriveFolder('E', outside)); // a drive that lies outside the backup root
    // A link inside the C: folder that leads out of the root: its path looks harmless as text, so
    // only a look at the real folders can tell that it leaves the root.
    std::filesystem::create_directory_symlink(outside, plat::DriveFolder('C') / "link");
    // The paths try, in turn, climbing out with dots, shares and devices, paths without a drive or
    // without a backslash after it, reserved device names also with an extension or a space, a
    // stream name, a control character, a drive and a link that lead outside, and a drive with no
    // file name.
    const char* paths[] = {
        "C:\\..\\..\\outside\\x.dat",
        "C:\\vdb\\..\\..\\x.dat",
        "C:\\vdb\\...\\x.dat",
        "\\\\server\\share\\x.dat",
        "\\\\.\\PhysicalDrive0",
        "\\outside\\x.dat",
        "/etc/x.dat",
        "C:x.dat",
        "C:\\vdb\\CON",
        "C:\\vdb\\nul.txt",
        "C:\\vdb\\com1 .log",
        "C:\\vdb\\a.dat:stream",
        "C:\\vdb\\a\x01.dat",
        "E:\\x.dat",
        "C:\\link\\x.dat",
        "C:\\",
    };
    // Each path gets its own connection, so replies to the block and end of file of one path
    // cannot be taken for the answer to the next.
    for (const char* path : paths) {
        RawClient raw;
        ASSERT_TRUE(raw.Connect(m_port));
        ASSERT_TRUE(raw.Login(kPassword));
        ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(3, 0x81, path)));
        EXPECT_EQ(raw.ReceiveCode(), ft::kRepUploadFailed) << path;
        // The data is sent despite the refusal, as a client that ignores the answer would; it must
        // not find a file to go into.
        ASSERT_TRUE(raw.Send(RawClient::Block("bad")));
        ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists(m_station.Root() / "x.dat"));
}

TEST_F(ServerTest, TheClientIsToldOfARefusedPath) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    client.Upload(handle, m_station.WriteFile("s.bin", "xyz"), "C:\\..\\escape.dat");
    const auto notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_UPLOAD_FAILED);
}

TEST_F(ServerTest, CleanUpRunsOnlyInsideTheBackupRoot) {
    std::vector<std::pair<std::filesystem::path, long>> calls;
    // The clean-up is called on the server's side while the test's own thread reads the list, so
    // both take the lock.
    std::mutex lock;
    m_server->SetCleanUp([&](const std::filesystem::path& folder, long mb) {
        std::lock_guard guard(lock);
        calls.emplace_back(folder, mb);
    });
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword));
    // One byte over 5 MB: the clean-up is given whole megabytes, rounded down, so 5242881 bytes
    // arrive as 5.
    ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(5 * 1048576 + 1, 0x80, "C:\\vdb\\big.dat")));
    ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
    std::lock_guard guard(lock);
    // The list is read straight after the answer, so this also requires the clean-up to run before
    // the upload is allowed, not some time later.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, Local("C:\\vdb"));
    EXPECT_EQ(calls[0].second, 5);
    m_server->CleanUpOldData(m_station.Root(), 1); // the station root holds the backup root
    m_server->CleanUpOldData("/", 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ServerTest, CompressorListAndAnAviExportTheMakerRefuses) {
    TestClient client;
    const uint32_t handle = client.Login(kPassword);
    ASSERT_NE(handle, 0u);
    client.Request(VFTMSG_CODEC_LIST, handle);
    auto notice = client.Next();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->id, VFTMSG_CODEC_LIST_REPLY);
    // A head of 24 bytes and two entries of 260 each. An entry's name starts 4 bytes into it, so
    // the first name lies at offset 28.
    ASSERT_EQ(notice->data.size(), 24u + 2 * 260u);
    EXPECT_STREQ(reinterpret_cast<const char*>(notice->data.data() + 24 + 4), "MPEG-4 part 2");

    ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init{};
    init.size = sizeof init;
    std::strcpy(init.destination, "C:\\avi\\site");
    init.cameraMask = 1;
    init.cameraNumber = 1;
    init.partMinutes = 0; // no part length: the maker refuses the export
    client.Request(VFTMSG_AVI_INIT, handle, &init, sizeof init);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_STOPPED);
    // The destination folder is made even though the export itself was refused.
    EXPECT_TRUE(std::filesystem::is_directory(Local("C:\\avi\\site")));
    const uint8_t frame[64] = {};
    client.Request(VFTMSG_AVI_FRAME, handle, frame, sizeof frame);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_STOPPED); // no maker takes frames
    // A refused export still counts as running until it is ended, which is why frames are answered
    // with a stop before this request and with "next" after it.
    client.Request(VFTMSG_AVI_END, handle);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_FINISHED);

    // A frame with no export running is answered "send the next".
    client.Request(VFTMSG_AVI_FRAME, handle, frame, sizeof frame);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_NEXT);

    // An export that would be written outside the backup root is stopped at once.
    std::strcpy(init.destination, "C:\\..\\..\\avi\\x.avi");
    client.Request(VFTMSG_AVI_INIT_FILE, handle, &init, sizeof init);
    notice = client.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_AVI_STOPPED);
}

TEST_F(ServerTest, OversizedFrameEndsTheSessionCleanly) {
    m_station.WriteFile("data/PID.dat", "Dizude Client");
    plat::LocalMessageListener client("Dizude Client");
    // The listener has to be open before the login, since the login itself sets off the first
    // message.
    ASSERT_TRUE(client.Open());
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword, "Flood"));
    plat::LocalMessage message;
    ASSERT_TRUE(client.Receive(message, kWaitMs));
    EXPECT_EQ(message.lParam, kBackupRunning);
    // The first four bytes are the frame's length, low byte first: 0x7FFFFFFF, about 2 GB. Only
    // eight bytes are sent, so the server has to judge by the length alone; waiting for the rest
    // would keep the session open and WaitClosed would fail.
    ASSERT_TRUE(raw.SendRaw({0xFF, 0xFF, 0xFF, 0x7F, 250, 0, 28, 0}));
    EXPECT_TRUE(raw.WaitClosed());
    EXPECT_TRUE(m_view.WaitFor("remove 127.0.0.1(raw)"));
    EXPECT_TRUE(m_view.WaitFor("127.0.0.1 : Disconnected"));
    // The session's backup is counted as ended.
    ASSERT_TRUE(client.Receive(message, kWaitMs));
    EXPECT_EQ(message.lParam, kBackupStopped);
    EXPECT_EQ(m_server->GetActiveBackups(), 0);
    // The server goes on serving others.
    RawClient next;
    ASSERT_TRUE(next.Connect(m_port));
    EXPECT_TRUE(next.Login(kPassword));
}

TEST_F(ServerTest, BackupActivityReachesTheClientProgram) {
    // The length of 14 keeps the zero byte after the 13 characters; without it the string would
    // end before the zero. The title is found with the zero here and without it in the test above.
    m_station.WriteFile("data/PID.dat", std::string("Dizude Client\0", 14));
    plat::LocalMessageListener client("Dizude Client");
    ASSERT_TRUE(client.Open());
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    ASSERT_TRUE(raw.Login(kPassword, "Activity"));
    plat::LocalMessage message;
    ASSERT_TRUE(client.Receive(message, kWaitMs));
    EXPECT_EQ(message.message, WM_BACKUP_ACTIVITY);
    EXPECT_EQ(message.wParam, kBackupSourceServer);
    EXPECT_EQ(message.lParam, kBackupRunning);
    // The client program starts and asks: the server repeats that a backup runs.
    ASSERT_TRUE(plat::PostLocalMessage(kBackupServerTitle, WM_BACKUP_STATE_QUERY, 0, 0));
    ASSERT_TRUE(client.Receive(message, kWaitMs));
    EXPECT_EQ(message.lParam, kBackupRunning);
    raw.Close();
    ASSERT_TRUE(client.Receive(message, kWaitMs));
    EXPECT_EQ(message.lParam, kBackupStopped);
}

TEST_F(ServerTest, OneServerPerStation) {
    EXPECT_TRUE(CBackupServerCore::IsAnotherServerRunning());
    CBackupServerCore second(&m_view);
    // Port 0 lets the system pick a free port, so a port already in use cannot be the reason for
    // the failed start; the fixture's running server is.
    EXPECT_FALSE(second.Start(uint16_t{0}));
}
