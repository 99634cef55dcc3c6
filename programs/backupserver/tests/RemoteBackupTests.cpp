// The engine's backup thread against the backup server over 127.0.0.1, through the transfer
// client: the boxes of a range uploaded, and a range exported as AVI frame by frame to the server's
// maker.
#include "libs/avimake/tests/MoveltTestSupport.h"
#include "libs/engine/tests/BackupTestSupport.h"
#include "platform/videodb/VUtil.h"
#include "programs/backupserver/tests/ServerFixture.h"

using namespace tandrel_test;
using namespace recovery_test;

namespace {

// 4096 + 100 * 64 makes an index of 10,496 bytes, and the data size below comes to 266,240; SetUp
// hands both to the StoreBuilder.
constexpr long kIndexSize = 4096 + 100 * 64;
constexpr long kDataSize = 4096 + 256 * 1024;
// The export test expects this time spelled out in a file name (03132024-100000), so a change here
// must be made there too.
const CVTime kBase(2024, 3, 13, 10, 0, 0, 0);

// The owner's side: the backup thread's requests go to the transfer client, and every answer of
// the client comes back to the thread with the asking thread's id in its first parameter.
class RemoteThread : public backup_test::TestBackupThread {
public:
    // The result is 0 whether or not a client is set; without one the request is dropped and no
    // answer follows.
    long SendMsgVFTClient(CVFTMsg& msg) override {
        if (client)
            client->Process(msg);
        return 0;
    }
    // Not owned. It stays null until SetUp links the fixture's client, which is built after the
    // thread.
    CVFileTransClientMain* client = nullptr;
};

class RemoteClient : public CVFileTransClientMain {
public:
    explicit RemoteClient(RemoteThread* thread) : m_thread(thread) {}
    // The sockets go while this class's OnReceiveMsg is still the override in force; in the base
    // destructor a late answer would no longer reach it.
    ~RemoteClient() override { RemoveAllClientSocket(); }
    void OnReceiveMsg(CVFTMsg& msg) override {
        // The first parameter arrives as a socket pointer and leaves as that socket's thread
        // handle, or 0 without a socket. It has to be replaced before the thread sees the message.
        const auto* socket = reinterpret_cast<const CVFTClientSocket*>(msg.m_nParam1);
        msg.m_nParam1 = socket ? socket->GetThreadHandle() : 0;
        m_thread->OnMsgVFTClient(msg);
        if (msg.m_bAutoFree != 1)
            msg.Clear();
    }

private:
    RemoteThread* m_thread;
};

// Zeroed first, so fields not named here are 0. The texts are copied with strcpy and must fit
// their fields with the NUL.
tagBACKUP_MEDIA ServerMedium() {
    tagBACKUP_MEDIA m{};
    std::strcpy(m.szName, "Station");
    std::strcpy(m.szDrive, "D:");
    std::strcpy(m.szAddress, "127.0.0.1");
    std::strcpy(m.szPassword, kPassword);
    m.dwType = BACKUP_MEDIA_REMOTE;
    return m;
}

class RemoteBackupTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        store = std::make_unique<StoreBuilder>("C:\\vdb\\SITE", 4, kIndexSize, kDataSize);
        ASSERT_TRUE(store->ok);
        CameraStream camera(0, 176, 144, 10);
        const std::vector<uint8_t> sound(1625, 0x21);
        // Times count in hundredths of a second: 180 frames 50 apart cover 90 s, the last starting
        // at 89.5 s. Every fourth frame carries sound, so one block comes every 2 s.
        for (int i = 0; i < 180; ++i) {
            auto f = camera.Next(kBase + i * 50, i % 4 == 0 ? &sound : nullptr);
            if (i % 4 == 0)
                f->GetIndex()->byAudioFormat = 1;
            ASSERT_TRUE(store->Put(f.get()));
        }
        store->Finish();
        // Linked before Init and before any backup starts, so that the thread's requests find a
        // client and its states are recorded.
        thread.client = &client;
        thread.SetMonitorHandle(&monitor);
        thread.Init(&owner, &client, store->List(), store->Index(), "C:\\vdb\\SITE", &kSite, 1001, &site, 1);
    }
    // Taken down against the flow of requests: first the thread that makes them, then the client's
    // sockets, then the server.
    void TearDown() override {
        thread.EndThread();
        client.RemoveAllClientSocket();
        ServerTest::TearDown();
    }

    std::unique_ptr<StoreBuilder> store;
    // The order of these members matters: the client takes the thread's address and, destroyed
    // before it, can still pass answers on. The windows and the site go earlier still, so TearDown
    // must end the thread first.
    RemoteThread thread;
    RemoteClient client{&thread};
    backup_test::RecordingWindow owner;
    backup_test::RecordingWindow monitor;
    CVIFManager site;
};

} // namespace

TEST_F(RemoteBackupTest, TheBoxesOfARangeAreUploadedToTheServer) {
    auto schedule = backup_test::Schedule("Remote", kBase, kBase + 6000);
    schedule.Media[0] = ServerMedium();
    thread.StartBackup(&schedule, nullptr);
    // Idle is the last state of a run, so after this wait the whole list can be compared.
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}, 60000));
    EXPECT_EQ(monitor.Messages(),
              (std::vector<backup_test::Message>{{WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0},
                                                 {WM_BACKUP_STATE, BACKUP_STATE_RUNNING, 0},
                                                 {WM_BACKUP_STATE, BACKUP_STATE_FINISHED, 0},
                                                 {WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}}));
    EXPECT_TRUE(thread.States().empty());
    ASSERT_FALSE(thread.copies.empty());
    const std::string destination = "D:\\vdb\\BACKUP\\" + CVUtil::SUIDToString(&kSite);
    for (const tagBOX_INFORMATION& e : store->List()->GetEntries()) {
        // Only the box of order 1 is compared; its order gives the expected name of the copy,
        // 00000001.BOX, whatever the source file is called.
        if (e.lBoxOrder != 1)
            continue;
        const auto copy = Local(destination + "\\00000001.BOX");
        ASSERT_TRUE(std::filesystem::exists(copy));
        EXPECT_EQ(testing_support::TempStation::ReadFile(copy),
                  testing_support::TempStation::ReadFile(
                      Local(std::string(e.szFolder) + "\\" + e.szBoxName + ".box")));
        EXPECT_TRUE(std::filesystem::exists(Local(destination + "\\00000001.BIX")));
    }
}

TEST_F(RemoteBackupTest, ARangeIsExportedAsAviFrameByFrameToTheServersMaker) {
    auto schedule = backup_test::Schedule("Remote AVI", kBase, kBase + 9000);
    schedule.Media[0] = ServerMedium();
    tagBACKUP_AVI_OPTIONS avi{};
    avi.dwAviFlag = 1;
    avi.dwCameraMask = 0x3; // camera 2 has no frame: it is skipped
    std::strcpy(avi.szCompressor, "Microsoft Video 1");
    avi.lSplitMinutes = 1;
    SetAviOptions(schedule, avi);
    tagBACKUP_DATA_EX data{};
    data.lKind = BACKUP_DATA_CAPTION;
    data.lPositionKind = 10;
    std::strcpy(data.szTemplate, "[<NO>][<NC>] <TM>");
    std::strcpy(data.szCameraText[0], "Door");
    thread.StartBackup(&schedule, &data);
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}, 120000));
    // A failed export would have been reported and left nothing; this one went over once.
    EXPECT_EQ(monitor.Messages().size(), 4u);
    const auto folder = Local("D:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite));
    const auto files = movelt_test::AviFiles(folder);
    ASSERT_EQ(files.size(), 1u); // 90 s: one whole minute
    // The range runs to 10:01:30, but with a split of one minute only 10:00:00 to 10:01:00 becomes
    // a file; the last 30 s leave none.
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-100100 [01].avi");
    const auto info = movelt_test::ReadAvi(files[0]);
    EXPECT_EQ(info.streams, 2);
    EXPECT_EQ(info.width, 176);
    // With a frame every half second, the tolerance of 1.5 s is three frames.
    EXPECT_NEAR(info.seconds, 60.0, 1.5);
    EXPECT_GT(info.audioBytes, 0);
}
