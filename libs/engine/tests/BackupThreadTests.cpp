// The backup thread copying the boxes of a time range: to a temporary medium with its progress
// and messages, from a folder of numbered boxes, stopped half-way, without a usable medium; and
// the answers of the transfer client it acts on.
#include "libs/engine/DiskSpace.h"
#include "libs/engine/SaveDataInformation.h"
#include "libs/engine/tests/BackupTestSupport.h"
#include "libs/filetransfer/ferrow/VFTMsg.h"
#include "platform/base/ByteOrder.h"
#include "platform/videodb/VUtil.h"

#include <algorithm>
#include <fstream>

using namespace backup_test;
using namespace recovery_test;

namespace {

constexpr long kIndexSize = 4096 + 80 * 64; // 80 frames a box
constexpr long kDataSize = 4096 + 400 * 1024;

std::string Bytes(const std::filesystem::path& path) {
    return testing_support::TempStation::ReadFile(path);
}

// Answers every drive query with a fixed size; restores the file system's answers at the end.
class FakeDrives {
public:
    explicit FakeDrives(long freeMb, std::function<void()> onQuery = {}) {
        brevin::SetDiskSpaceProbe([freeMb, onQuery](const char*, long* total, long* free) {
            if (onQuery)
                onQuery();
            *total = freeMb * 2;
            *free = freeMb;
            return 0L;
        });
    }
    ~FakeDrives() { brevin::SetDiskSpaceProbe({}); }
};

// A folder of numbered boxes (box and index file of each number), numbers in missing left out.
void MakeBoxFolder(const std::string& folder, int last, std::vector<int> missing) {
    CVUtil::MakeDirectory(folder.c_str());
    for (int n = 1; n <= last; ++n) {
        if (std::find(missing.begin(), missing.end(), n) != missing.end())
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "%08d", n);
        std::ofstream(BackupStation::Local(folder + "\\" + name + ".box"), std::ios::binary)
            << std::string(100, static_cast<char>('a' + n % 26));
        std::ofstream(BackupStation::Local(folder + "\\" + name + ".bix"), std::ios::binary)
            << std::string(50, 'i');
    }
}

class BackupThreadTest : public ::testing::Test {
protected:
    BackupStation station;
    RecordingWindow owner;
    RecordingWindow monitor;
    TestBackupThread thread;
    CVIFManager site;
};

} // namespace

TEST_F(BackupThreadTest, ATimeRangeOfTheStoreIsCopiedBoxByBoxToTheMedium) {
    StoreBuilder store("C:\\vdb\\SITE", 6, kIndexSize, kDataSize);
    ASSERT_TRUE(store.ok);
    CameraStream camera(0, 176, 144, 10);
    const CVTime base(2024, 5, 6, 10, 0, 0, 0);
    // A frame a second for 200 s: about 80 frames a box, one time-index record a minute.
    for (int i = 0; i < 200; ++i) {
        auto f = camera.Next(base + i * 100);
        ASSERT_TRUE(store.Put(f.get()));
    }
    store.Finish();

    thread.SetMonitorHandle(&monitor);
    thread.Init(&owner, nullptr, store.List(), store.Index(), "C:\\vdb\\SITE", &kSite, 1001, &site, 0);
    auto schedule = Schedule("Nightly", base, base + 3 * 6000);
    schedule.Media[0] = LocalMedium("Removable", "E:");
    ASSERT_EQ(thread.StartBackup(&schedule, nullptr), 0);
    EXPECT_EQ(thread.IsBackupProcess(), 1); // busy from the request on
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));

    EXPECT_EQ(monitor.Messages(), (std::vector<Message>{{WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0},
                                                        {WM_BACKUP_STATE, BACKUP_STATE_RUNNING, 0},
                                                        {WM_BACKUP_STATE, BACKUP_STATE_FINISHED, 0},
                                                        {WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}}));
    EXPECT_EQ(owner.Messages(),
              (std::vector<Message>{{WM_BACKUP_ACTIVITY, BACKUP_ACTIVITY_ENGINE, BACKUP_ACTIVITY_START},
                                    {WM_BACKUP_ACTIVITY, BACKUP_ACTIVITY_ENGINE, BACKUP_ACTIVITY_END}}));
    EXPECT_TRUE(thread.States().empty());

    // Every box that holds the range is on the medium, byte for byte, named by its box number, and
    // no other box.
    long first = 0;
    long last = 0;
    CVTime from = base;
    CVTime to = base + 3 * 6000;
    ASSERT_EQ(CSaveDataInformation::GetBoxIDInfo(store.Index(), from, to, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_GE(last, 3);
    const std::string destination = "E:\\vdb\\BACKUP\\" + CVUtil::SUIDToString(&kSite);
    int boxes = 0;
    for (const tagBOX_INFORMATION& e : store.List()->GetEntries()) {
        if (e.lBoxOrder < first || e.lBoxOrder > last) {
            char number[16];
            std::snprintf(number, sizeof number, "%08d", e.lBoxOrder);
            EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\" + number + ".BOX")));
            continue;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%08d", e.lBoxOrder);
        const std::string source = std::string(e.szFolder) + "\\" + e.szBoxName;
        for (const char* ext : {".box", ".bix"}) {
            const auto copy =
                BackupStation::Local(destination + "\\" + number + (ext[2] == 'o' ? ".BOX" : ".BIX"));
            ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
            EXPECT_EQ(Bytes(copy), Bytes(BackupStation::Local(source + ext)));
        }
        ++boxes;
    }
    EXPECT_GE(boxes, 3);
    EXPECT_EQ(static_cast<int>(thread.copies.size()), boxes);
    const auto progress = thread.Progress();
    ASSERT_EQ(static_cast<int>(progress.size()), boxes);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
}

TEST_F(BackupThreadTest, AFolderOfSeventyBoxesCountsItsProgressPastFourGigabytes) {
    MakeBoxFolder("C:\\boxes", 72, {10, 11});
    FakeDrives drives(100000);
    thread.SetMonitorHandle(&monitor);
    thread.Init(&owner, nullptr, nullptr, nullptr, "C:\\boxes", &kSite, 1003, &site, 0);
    auto schedule = Schedule("Boxes", CVTime(2024, 5, 6, 0, 0, 0, 0), CVTime(2024, 5, 7, 0, 0, 0, 0), 1003);
    schedule.lFirstBox = 1;
    schedule.lLastBox = 72;
    std::strcpy(schedule.szSourceFolder, "C:\\boxes");
    schedule.Media[0] = LocalMedium("Backup drive", "E:");
    thread.StartBackup(&schedule, nullptr);
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));

    EXPECT_EQ(thread.copies.size(), 70u); // boxes 10 and 11 are not in the folder
    const auto progress = thread.Progress();
    ASSERT_FALSE(progress.empty());
    // The last box: 71 boxes before it (the two missing ones counted off), its box file and index.
    EXPECT_EQ(progress.back(), 71 * CVThreadBackup::kBoxBytes + CVThreadBackup::kBoxFileBytes + 50);
    const std::string destination = "E:\\vdb\\BACKUP\\" + CVUtil::SUIDToString(&kSite);
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local(destination + "\\00000072.BOX")));
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\00000010.BOX")));
    EXPECT_TRUE(thread.States().empty());
}

TEST_F(BackupThreadTest, AStopBetweenABoxAndItsIndexLeavesNoHalfBoxAndTriesNoOtherMedium) {
    MakeBoxFolder("C:\\boxes", 3, {});
    int queries = 0;
    FakeDrives drives(100000, [&] {
        // Queries: the medium, then the room before each file; the fifth is box 2's index.
        if (++queries == 5)
            thread.StopBackup();
    });
    thread.SetMonitorHandle(&monitor);
    thread.Init(&owner, nullptr, nullptr, nullptr, "C:\\boxes", &kSite, 1003, &site, 0);
    auto schedule = Schedule("Boxes", CVTime(2024, 5, 6, 0, 0, 0, 0), CVTime(2024, 5, 7, 0, 0, 0, 0), 1003);
    schedule.lFirstBox = 1;
    schedule.lLastBox = 3;
    std::strcpy(schedule.szSourceFolder, "C:\\boxes");
    schedule.Media[0] = LocalMedium("First", "E:");
    schedule.Media[1] = LocalMedium("Second", "F:");
    thread.StartBackup(&schedule, nullptr);
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));

    const std::string destination = "E:\\vdb\\BACKUP\\" + CVUtil::SUIDToString(&kSite);
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local(destination + "\\00000001.BIX")));
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\00000002.BOX")));
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\00000002.BIX")));
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local("F:\\vdb")));
    EXPECT_EQ(thread.States(), std::vector<long>{BACKUP_NOTICE_MEDIUM});
    EXPECT_EQ(queries, 5);
}

TEST_F(BackupThreadTest, ARequestWithoutAUsableMediumEndsLikeEveryFailedBackup) {
    MakeBoxFolder("C:\\boxes", 2, {});
    thread.SetMonitorHandle(&monitor);
    struct Case {
        const char* name;
        long freeMb;
        int media;
        std::vector<long> states;
    };
    const Case cases[] = {
        {"no medium at all", 100000, 0, {BACKUP_NOTICE_MEDIUM}},
        {"two media without room", 0, 2, {BACKUP_NOTICE_MEDIUM, BACKUP_NOTICE_MEDIUM}},
    };
    for (const Case& c : cases) {
        RecordingWindow m; // outlives the thread that posts to it
        TestBackupThread t;
        t.SetMonitorHandle(&m);
        FakeDrives drives(c.freeMb);
        t.Init(&owner, nullptr, nullptr, nullptr, "C:\\boxes", &kSite, 1003, &site, 0);
        auto schedule =
            Schedule("Boxes", CVTime(2024, 5, 6, 0, 0, 0, 0), CVTime(2024, 5, 7, 0, 0, 0, 0), 1003);
        schedule.lFirstBox = 1;
        schedule.lLastBox = 2;
        std::strcpy(schedule.szSourceFolder, "C:\\boxes");
        for (int i = 0; i < c.media; ++i)
            schedule.Media[i] = LocalMedium("Small", i == 0 ? "E:" : "F:");
        t.StartBackup(&schedule, nullptr);
        ASSERT_TRUE(m.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0})) << c.name;
        EXPECT_EQ(m.Messages(), (std::vector<Message>{{WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0},
                                                      {WM_BACKUP_STATE, BACKUP_STATE_FINISHED, 0},
                                                      {WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}}))
            << c.name;
        EXPECT_EQ(t.States(), c.states) << c.name;
    }
}

TEST(BackupThread, StateTextsNameTheKindsOfAMask) {
    TestBackupThread thread;
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "[ Normal ]"},   {1, "[ Normal ]"}, {2, "[ Motion ]"},
        {4, "[ PreAlarm ]"}, {8, "[ Sensor ]"}, {14, "[ Motion ][ PreAlarm ][ Sensor ]"},
    };
    for (const auto& [mask, text] : cases)
        EXPECT_EQ(thread.StateToString(mask), text) << mask;
    EXPECT_EQ(CVThreadBackup::BackupDataTypeString(1001), "BACKUP");
    EXPECT_EQ(CVThreadBackup::BackupDataTypeString(1002), "NOWSCREEN");
    EXPECT_EQ(CVThreadBackup::BackupDataTypeString(1006), "DIZUDESEARCH");
    EXPECT_EQ(CVThreadBackup::BackupDataTypeString(1005), "");
}

namespace {

// A thread whose requests to the transfer client are recorded.
class RequestRecordingThread : public TestBackupThread {
public:
    long SendMsgVFTClient(CVFTMsg& msg) override {
        std::lock_guard guard(m_lock);
        requests.push_back({msg.m_nID, static_cast<uint32_t>(msg.m_nParam1), msg.m_nParam2});
        return 0;
    }
    std::vector<std::tuple<int32_t, uint32_t, uint32_t>> Requests() {
        std::lock_guard guard(m_lock);
        return requests;
    }

private:
    std::mutex m_lock;
    std::vector<std::tuple<int32_t, uint32_t, uint32_t>> requests;
};

CVFTMsg Answer(int32_t id, uint32_t thread, uint32_t param2, const std::vector<uint8_t>& data = {}) {
    CVFTMsg msg;
    msg.CreateMsg(id, thread, param2, static_cast<int>(data.size()), data.empty() ? nullptr : data.data(), 1);
    return msg;
}

} // namespace

TEST(BackupThread, ItActsOnlyOnAnswersAddressedToIt) {
    RequestRecordingThread thread;
    const uint32_t me = thread.GetThreadId();
    ASSERT_NE(me, 0u);
    auto other = Answer(VFTMSG_LOGIN_ACCEPTED, me + 1, 9);
    thread.OnMsgVFTClient(other);
    EXPECT_EQ(thread.GetConnectionId(), 0u);
    auto login = Answer(VFTMSG_LOGIN_ACCEPTED, me, 9);
    thread.OnMsgVFTClient(login);
    EXPECT_EQ(thread.GetConnectionId(), 9u);
    ASSERT_EQ(thread.Requests().size(), 1u);
    EXPECT_EQ(thread.Requests()[0], std::make_tuple(VFTMSG_DRIVE_LIST, 9u, 9u));

    // A drive list without drives fails the medium; with drives it is ready.
    const auto none = plat::Le32Bytes(0);
    auto empty = Answer(VFTMSG_DRIVE_LIST_REPLY, me, 9, {none.begin(), none.end()});
    thread.OnMsgVFTClient(empty);
    EXPECT_EQ(thread.GetRequestState(), CVThreadBackup::kRequestFailed);
    const auto two = plat::Le32Bytes(2);
    auto drives = Answer(VFTMSG_DRIVE_LIST_REPLY, me, 9, {two.begin(), two.end()});
    thread.OnMsgVFTClient(drives);
    EXPECT_EQ(thread.GetRequestState(), CVThreadBackup::kRequestReady);
    auto truncated = Answer(VFTMSG_DRIVE_LIST_REPLY, me, 9, {2, 0});
    thread.OnMsgVFTClient(truncated);
    EXPECT_EQ(thread.GetRequestState(), CVThreadBackup::kRequestFailed);

    // 208 of another thread's upload leaves this one's alone.
    auto done = Answer(VFTMSG_UPLOAD_DONE, me, 9);
    thread.OnMsgVFTClient(done);
    EXPECT_EQ(thread.GetUploadState(), CVThreadBackup::kUploadDone);
    auto reset = Answer(208, me + 1, 0);
    thread.OnMsgVFTClient(reset);
    EXPECT_EQ(thread.GetUploadState(), CVThreadBackup::kUploadDone);
    auto mine = Answer(208, me, 0);
    thread.OnMsgVFTClient(mine);
    EXPECT_EQ(thread.GetUploadState(), CVThreadBackup::kUploadIdle);

    // The server's close stops the backup and lets the connection go.
    auto closed = Answer(VFTMSG_CLOSED, me, 0);
    thread.OnMsgVFTClient(closed);
    EXPECT_EQ(thread.GetConnectionId(), 0u);
    EXPECT_EQ(thread.Requests().back(), std::make_tuple(VFTMSG_DISCONNECT, 9u, 9u));
}

namespace {

// A thread whose operator presses Stop the moment it asks a backup server to connect.
class StopOnConnectThread : public TestBackupThread {
public:
    long SendMsgVFTClient(CVFTMsg& msg) override {
        if (msg.m_nID == VFTMSG_CONNECT)
            StopBackup();
        return 0;
    }
};

} // namespace

TEST(BackupThread, AStopWhileAServerIsAskedEndsTheRequestAndAStrayAnswerStartsNothing) {
    RecordingWindow monitor; // outlives the thread that posts to it
    StopOnConnectThread thread;
    thread.SetMonitorHandle(&monitor);
    auto schedule = Schedule("remote", CVTime(2024, 5, 6, 0, 0, 0, 0), CVTime(2024, 5, 7, 0, 0, 0, 0));
    schedule.Media[0].dwType = BACKUP_MEDIA_REMOTE;
    std::strcpy(schedule.Media[0].szAddress, "10.0.0.7");
    schedule.Media[1] = LocalMedium("Second", "E:");
    thread.StartBackup(&schedule, nullptr);
    // The stop ends the request without waiting for the server or trying the next medium.
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));
    EXPECT_EQ(thread.IsBackupProcess(), 0);
    EXPECT_TRUE(thread.States().empty());

    // A refusal that comes after the request ended leaves the thread idle: it starts no backup.
    auto late = Answer(VFTMSG_LOGIN_ACCEPTED, thread.GetThreadId(), 0);
    thread.OnMsgVFTClient(late);
    EXPECT_EQ(thread.GetRequestState(), CVThreadBackup::kRequestFailed);
    // A second request is taken in the order of its messages after the first one's end.
    monitor.Clear();
    schedule.Media[0] = BACKUP_SCHEDULE3{}.Media[0];
    thread.StartBackup(&schedule, nullptr);
    ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));
    const auto messages = monitor.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), (Message{WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0}));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), Message{WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}),
              1);
}
