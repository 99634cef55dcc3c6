// A backup that this station's backup server received into a CD-ROM drive's folder and kept off the
// disc: the server's report reaches the client program under its title, and the client's words for
// it say the drive, why, and the drive's folder on this station where the backup stays.
#include "platform/base/DriveMap.h"
#include "platform/base/LocalMessage.h"
#include "platform/disc/DiscDrive.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "source/center/tools/backup/DiscBackup.h"

namespace {

using namespace tandrel_test;

// The server and the client speak the same numbers.
static_assert(WM_BACKUP_DISC_KEPT == backup::WM_SERVER_BACKUP_DISC_KEPT);
static_assert(CServerDiscWriter::kNotWhole == backup::kServerDiscNotWhole);
static_assert(CServerDiscWriter::kServerEnded == backup::kServerDiscServerEnded);

TEST_F(ServerTest, TheServersReportOfABackupKeptOffTheDiscReadsAsTheClientTellsIt) {
    namespace fs = std::filesystem;
    fs::create_directories(plat::DriveFolder('E'));
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::CdRom));
    // A burner that is not there.
    ASSERT_TRUE(plat::disc::SetDiscDevice('E', "stdio:" + (m_station.Root() / "gone" / "disc.iso").string()));
    m_station.WriteFile("data/PID.dat", std::string("Dizude Client") + '\0');
    plat::LocalMessageListener client("Dizude Client");
    ASSERT_TRUE(client.Open());

    TestClient transfer;
    const uint32_t handle = transfer.Login(kPassword, "Site");
    ASSERT_NE(handle, 0u);
    transfer.Upload(handle, m_station.WriteFile("box.bin", "box"), "E:\\vdb\\backup\\SET\\00000001.box");
    const auto done = transfer.Next();
    ASSERT_TRUE(done);
    ASSERT_EQ(done->id, VFTMSG_UPLOAD_DONE);
    transfer.RemoveAllClientSocket();

    plat::LocalMessage message;
    do
        ASSERT_TRUE(client.Receive(message, 60000));
    while (message.message != backup::WM_SERVER_BACKUP_DISC_KEPT);
    EXPECT_EQ(backup::ServerDiscKeptText(message.wParam, message.lParam),
              "The backup received into drive E: was not written to the disc: the burner cannot be opened.\n"
              "It stays in " +
                  plat::DriveFolder('E').string() + ".");
    EXPECT_TRUE(fs::exists(Local("E:\\vdb\\backup\\SET\\00000001.box")));
}

TEST(ServerDiscKeptText, EveryReasonHasItsWordsAndOnlyALetterNamesADrive) {
    using plat::disc::DiscResult;
    const struct {
        uintptr_t letter;
        intptr_t why;
        const char* because; // empty: nothing is told
    } cases[] = {
        {'d', backup::kServerDiscNotWhole, "it did not arrive whole"},
        {'D', backup::kServerDiscServerEnded, "the backup server ended before writing it"},
        {'D', static_cast<intptr_t>(DiscResult::kNoDisc), "no usable disc in the drive"},
        {'D', static_cast<intptr_t>(DiscResult::kNotBlank), "the disc holds data: format it first"},
        {'D', static_cast<intptr_t>(DiscResult::kNotErasable), "the disc holds data and cannot be erased"},
        {'D', static_cast<intptr_t>(DiscResult::kTooBig), "not enough room on the disc"},
        {'D', 0, "the drive reported a failed write"}, // no failure is no reason: a plain failure
        {'D', 9999, "the drive reported a failed write"},
        {'1', backup::kServerDiscNotWhole, ""},
        {0x141, backup::kServerDiscNotWhole, ""},
    };
    for (const auto& c : cases) {
        const std::string text = backup::ServerDiscKeptText(c.letter, c.why);
        if (*c.because == '\0') {
            EXPECT_EQ(text, "") << c.letter;
            continue;
        }
        EXPECT_EQ(text, std::string("The backup received into drive D: was not written to the disc: ") +
                            c.because + ".\nIt stays in " + plat::DriveFolder('D').string() + ".")
            << c.why;
    }
}

} // namespace
