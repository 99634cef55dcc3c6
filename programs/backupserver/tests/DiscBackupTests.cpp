// Backups that arrive through the server into a CD-ROM drive's folder go on to the disc in the
// drive's burner (a pseudo-drive on a file) once the last session writing there has ended; one cut
// off, or one the disc cannot take, stays in the folder, and the log box and the client program
// are told why.
#include "platform/disc/DiscDrive.h"
#include "platform/disc/tests/DiscImageReader.h"
#include "programs/backupserver/tests/ServerFixture.h"

#include <algorithm>
#include <map>
#include <optional>

using namespace tandrel_test;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDiscWaitMs = 60000;
constexpr const char* kWritten = "E: : The backup was written to the disc";
constexpr const char* kClientTitle = "Dizude Client";

class DiscBackupTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        fs::create_directories(plat::DriveFolder('E'));
        ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::CdRom));
        ASSERT_TRUE(plat::disc::SetDiscDevice('E', Device()));
        m_station.WriteFile("data/PID.dat", std::string(kClientTitle) + '\0');
        ASSERT_TRUE(client.Open());
    }

    fs::path DiscFile() const { return m_station.Root() / "disc.iso"; }
    std::string Device() const { return "stdio:" + DiscFile().string(); }
    // Uploads bytes to the wire path through the transfer client's connection.
    void Upload(TestClient& transfer, uint32_t handle, const std::string& path, const std::string& bytes) {
        const auto source = m_station.WriteFile("source.bin", bytes);
        transfer.Upload(handle, source, path);
        const auto done = transfer.Next();
        ASSERT_TRUE(done) << path;
        ASSERT_EQ(done->id, VFTMSG_UPLOAD_DONE) << path;
    }
    // The next disc report the client program gets (it gets no other message with a letter).
    std::optional<plat::LocalMessage> NextDiscReport() {
        plat::LocalMessage message;
        while (client.Receive(message, kWaitMs))
            if (message.message == WM_BACKUP_DISC_KEPT)
                return message;
        return std::nullopt;
    }

    plat::LocalMessageListener client{kClientTitle};
};

TEST_F(DiscBackupTest, TheDiscIsWrittenOnceWhenTheLastBackupIntoTheDriveHasEnded) {
    // Two sites back up into the CD drive at once; the one that ends first does not close the disc
    // on the other's set, which goes on after it.
    TestClient first, second;
    const uint32_t a = first.Login(kPassword, "Site A");
    const uint32_t b = second.Login(kPassword, "Site B");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    Upload(first, a, "E:\\vdb\\backup\\SETA\\00000001.box", "box one of A");
    Upload(second, b, "E:\\vdb\\backup\\SETB\\00000007.box", "box of B");
    second.RemoveAllClientSocket();
    ASSERT_TRUE(m_view.WaitForCount("127.0.0.1 : Disconnected", 1));
    Upload(first, a, "E:\\vdb\\backup\\SETA\\00000002.box", "box two of A");
    // A backup into a drive of another kind is no business of the disc.
    Upload(first, a, "C:\\vdb\\backup\\SETA\\00000003.box", "box on C");
    first.RemoveAllClientSocket();

    ASSERT_TRUE(m_view.WaitFor(kWritten, kDiscWaitMs));
    const disc_test::ImageContents disc = disc_test::ReadImage(DiscFile());
    ASSERT_TRUE(disc.read);
    EXPECT_EQ(disc.volumeId.rfind("BACKUP_", 0), 0u) << disc.volumeId;
    const std::map<std::string, std::string> expected = {
        {"vdb/backup/SETA/00000001.box", "box one of A"},
        {"vdb/backup/SETA/00000002.box", "box two of A"},
        {"vdb/backup/SETB/00000007.box", "box of B"},
    };
    EXPECT_EQ(disc.files, expected);
    // Written once: a second write would have found the disc closed and said so.
    const auto log = m_view.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), kWritten), 1);
    for (const std::string& line : log)
        EXPECT_EQ(line.find("stays in the drive's folder"), std::string::npos) << line;
    // The files stay in the drive's folder too: the folder is what the disc holds.
    EXPECT_EQ(testing_support::TempStation::ReadFile(Local("E:\\vdb\\backup\\SETB\\00000007.box")),
              "box of B");
}

TEST_F(DiscBackupTest, ABackupThatStaysInTheFolderIsToldWithItsReason) {
    const struct {
        const char* what;
        bool discWithData;
        bool cutOff;
        int32_t outcome;
        const char* why;
    } cases[] = {
        {"a backup cut off mid-file", false, true, CServerDiscWriter::kNotWhole, "it did not arrive whole"},
        {"a disc that holds data", true, false, static_cast<int32_t>(plat::disc::DiscResult::kNotBlank),
         "the disc holds data: format it first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(DiscFile());
        std::string before;
        if (c.discWithData) {
            m_station.WriteFile("old/earlier.box", "an earlier backup");
            ASSERT_EQ(plat::disc::WriteFolder(Device(), m_station.Root() / "old", "OLD"),
                      plat::disc::DiscResult::kOk);
            before = testing_support::TempStation::ReadFile(DiscFile());
        }
        {
            RawClient raw;
            ASSERT_TRUE(raw.Connect(m_port));
            ASSERT_TRUE(raw.Login(kPassword, "To disc"));
            const std::string bytes(4096, 'x');
            ASSERT_TRUE(
                raw.Send(ft::EncodeUploadRequest(c.cutOff ? 8192 : 4096, 1, "E:\\vdb\\backup\\S\\a.box")));
            ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadAllowed);
            ASSERT_TRUE(raw.Send(RawClient::Block(bytes)));
            ASSERT_EQ(raw.ReceiveCode(), ft::kRepDiskSpace);
            if (!c.cutOff) {
                ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
                ASSERT_EQ(raw.ReceiveCode(), ft::kRepUploadComplete);
            }
            raw.Close();
        }
        const auto report = NextDiscReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->wParam, static_cast<uintptr_t>('E'));
        EXPECT_EQ(report->lParam, c.outcome);
        EXPECT_TRUE(m_view.WaitFor(
            std::string("E: : The backup stays in the drive's folder and is not on the disc: ") + c.why));
        // The disc is as it was.
        if (c.discWithData)
            EXPECT_EQ(testing_support::TempStation::ReadFile(DiscFile()), before);
        else
            EXPECT_FALSE(fs::exists(DiscFile()));
    }
    EXPECT_EQ(testing_support::TempStation::ReadFile(Local("E:\\vdb\\backup\\S\\a.box")),
              std::string(4096, 'x'));
}

} // namespace
