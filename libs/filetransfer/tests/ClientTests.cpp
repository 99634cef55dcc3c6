// The transfer client against a scripted server: version gates, block sizes, notices and its idle
// watch.
#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "libs/filetransfer/tests/FakeServer.h"
#include "platform/base/Clock.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <optional>

using namespace ferrow_test;

namespace {

// A copy of one message from the client, with its own bytes, so a test can look at it after the
// message itself is gone.
struct Notice {
    int32_t id = 0;
    uint32_t param2 = 0;
    std::vector<uint8_t> data;
};

// Plays the application that owns the client. OnReceiveMsg copies each message into a locked
// queue, and the test takes them out in order with Next, so a test waits for an event instead of
// sleeping.
class Owner : public CVFileTransClientMain {
public:
    // The sockets must go while the override, the lock and the queue still exist. The base
    // destructor runs too late for that: by then the members of Owner are destroyed.
    ~Owner() override { RemoveAllClientSocket(); }
    void OnReceiveMsg(CVFTMsg& msg) override {
        Notice n{msg.m_nID, msg.m_nParam2, {}};
        if (msg.m_pData)
            n.data.assign(msg.m_pData, msg.m_pData + msg.m_nLength);
        // The notice already has its own copy of the bytes, so clearing the message takes nothing
        // from it.
        if (msg.m_bAutoFree != 1)
            msg.Clear();
        std::lock_guard guard(m_lock);
        m_notices.push_back(std::move(n));
        m_changed.notify_all();
    }
    // ms is the longest wait, not a delay: a queued notice returns at once, and 0 only asks
    // whether one is there. An empty result means that none came in time.
    std::optional<Notice> Next(uint32_t ms = 10000) {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !m_notices.empty(); }))
            return std::nullopt;
        Notice n = std::move(m_notices.front());
        m_notices.pop_front();
        return n;
    }
    void Request(int32_t id, uint32_t handle, const void* data = nullptr, int length = 0) {
        CVFTMsg msg;
        msg.CreateMsg(id, 0, handle, length, data, 1);
        Process(msg);
    }
    // Gives the connection's handle from the acceptance notice, or 0 when another notice or none
    // comes. The port is not part of the request: the constructor of FakeServer puts it in the
    // settings, so the server must exist first.
    uint32_t Login() {
        tagCONNECT_INFORMATION info{};
        std::strcpy(info.address, "127.0.0.1");
        std::strcpy(info.password, "pw");
        Request(VFTMSG_CONNECT, 0, &info, sizeof info);
        const auto n = Next();
        return n && n->id == VFTMSG_LOGIN_ACCEPTED ? n->param2 : 0;
    }
    void Upload(uint32_t handle, const std::filesystem::path& source) {
        tagUPLOAD_FILE_INFO info{};
        // info starts zeroed and the last byte is left out of the copy, so a path that is too long
        // is cut but still terminated.
        std::strncpy(info.source, source.c_str(), sizeof info.source - 1);
        // The destination travels only as text; the scripted server writes no file.
        std::strcpy(info.destination, "C:\\x.dat");
        info.overwrite = 1;
        Request(VFTMSG_UPLOAD, handle, &info, sizeof info);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Notice> m_notices;
};

// Picks the data commands out of the record in order of arrival; login, upload and end-of-file
// commands are left out.
std::vector<uint16_t> BlockLengths(const std::vector<Command>& commands) {
    std::vector<uint16_t> lengths;
    for (const auto& c : commands)
        if (c.code == ft::kCmdData)
            lengths.push_back(c.blockLength);
    return lengths;
}

} // namespace

// A file of 4097 bytes is one more than a whole number of blocks in both cases: 4096 + 1 for
// version 1.008 and 4 * 1024 + 1 for 1.003. The last block must carry the single remaining byte
// and no padding.
TEST(TransferClient, BlockSizeFollowsTheServerVersion) {
    const struct {
        const char* version;
        std::vector<uint16_t> blocks;
    } cases[] = {
        {"1.008", {4096, 1}},
        {"1.003", {1024, 1024, 1024, 1024, 1}},
    };
    for (const auto& c : cases) {
        testing_support::TempStation station;
        FakeServer server;
        server.version = c.version;
        Owner owner;
        const uint32_t handle = owner.Login();
        ASSERT_NE(handle, 0u) << c.version;
        owner.Upload(handle, station.WriteFile("s.bin", std::string(4097, 'z')));
        const auto done = owner.Next();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->id, VFTMSG_UPLOAD_DONE) << c.version;
        // Login, upload and end of file make the 3; the data blocks come on top, so 5 commands for
        // version 1.008 and 8 for 1.003.
        const auto commands = server.WaitCommands(3 + c.blocks.size());
        EXPECT_EQ(BlockLengths(commands), c.blocks) << c.version;
        EXPECT_EQ(commands.back().code, ft::kCmdEndOfFile) << c.version;
    }
}

TEST(TransferClient, BlocksKeepTheSizeTheUploadStartedWith) {
    // A server that answers a second login with a newer version in the middle of an upload: the
    // blocks keep the size of the send packet the upload was started with.
    testing_support::TempStation station;
    FakeServer server;
    server.version = "1.003";
    server.versionAfterAllow = "1.008";
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    owner.Upload(handle, station.WriteFile("s.bin", std::string(4097, 'v')));
    std::optional<Notice> done;
    // The second login reply can bring another acceptance notice before the upload ends. Such
    // notices are passed over, and the first one of another kind is kept for the check below.
    for (int i = 0; i < 8 && !done; ++i) {
        auto notice = owner.Next();
        ASSERT_TRUE(notice);
        if (notice->id != VFTMSG_LOGIN_ACCEPTED)
            done = std::move(notice);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, VFTMSG_UPLOAD_DONE);
    // Five blocks of the old size plus login, upload and end of file. Had the size changed to 4096
    // on the way, fewer blocks would arrive and their lengths would differ.
    const auto commands = server.WaitCommands(3 + 5);
    EXPECT_EQ(BlockLengths(commands), (std::vector<uint16_t>{1024, 1024, 1024, 1024, 1}));
    EXPECT_EQ(commands.back().code, ft::kCmdEndOfFile);
}

TEST(TransferClient, OneByteFileGoesAsOneBlockOfThirteenBytes) {
    testing_support::TempStation station;
    FakeServer server;
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    owner.Upload(handle, station.WriteFile("s.bin", "q"));
    const auto done = owner.Next();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, VFTMSG_UPLOAD_DONE);
    const auto commands = server.WaitCommands(4);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[1].code, ft::kCmdUpload);
    EXPECT_EQ(commands[2].code, ft::kCmdData);
    // One byte of the file in a payload of 13 leaves 12 bytes for the rest of the data command.
    EXPECT_EQ(commands[2].length, 13u);
    EXPECT_EQ(commands[3].code, ft::kCmdEndOfFile);
}

TEST(TransferClient, AviRequestsNeedAServerAboveOnePointZeroZeroTwo) {
    const struct {
        const char* version;
        bool avi;
    } cases[] = {{"1.002", false}, {"1.0021", true}, {"1.003", true}};
    // 1.0021 lies just above the limit: a check that looked at three decimals only would take it
    // for 1.002 and refuse the requests.
    for (const auto& c : cases) {
        testing_support::TempStation station;
        FakeServer server;
        server.version = c.version;
        Owner owner;
        const uint32_t handle = owner.Login();
        ASSERT_NE(handle, 0u);
        owner.Request(VFTMSG_CODEC_LIST, handle);
        owner.Request(VFTMSG_AVI_END, handle);
        owner.Request(VFTMSG_DRIVE_LIST, handle); // always allowed: it shows what went before it
        // With the gate closed only login and drive list arrive. If an AVI request slipped
        // through, it would come before the drive list and the codes would differ.
        server.WaitCommands(c.avi ? 4 : 2);
        const std::vector<uint16_t> expected =
            c.avi ? std::vector<uint16_t>{21, 26, 29, 22} : std::vector<uint16_t>{21, 22};
        EXPECT_EQ(server.Codes(), expected) << c.version;
    }
}

TEST(TransferClient, NoRequestGoesToAServerWithoutAVersion) {
    testing_support::TempStation station;
    FakeServer server;
    server.version = "0.9";
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u); // accepted, but its version number is 0
    owner.Request(VFTMSG_DRIVE_LIST, handle);
    owner.Request(VFTMSG_DISCONNECT, handle); // ignored too: the connection stays
    EXPECT_NE(owner.GetClientSocket(handle), nullptr);
    // Once the connection has ended at the server, everything the client sent has been read.
    owner.RemoveAllClientSocket();
    ASSERT_TRUE(server.WaitEnded(1));
    // 21 is the login, the one command sent before the version was known.
    EXPECT_EQ(server.Codes(), std::vector<uint16_t>{21});
}

TEST(TransferClient, DriveAndCompressorListsBecomeNoticeRecords) {
    testing_support::TempStation station;
    FakeServer server;
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    owner.Request(VFTMSG_DRIVE_LIST, handle);
    auto notice = owner.Next();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->id, VFTMSG_DRIVE_LIST_REPLY);
    // 80 bytes are four records of 20: a leading one and the three drives the server lists by
    // default. The server numbers drives from 2, hence index 2 in items[1].
    ASSERT_EQ(notice->data.size(), 80u);
    tagVFT_DRIVE_ITEM items[4];
    std::memcpy(items, notice->data.data(), sizeof items);
    EXPECT_EQ(items[0].zero, 3);
    EXPECT_EQ(items[1].index, 2);
    EXPECT_EQ(items[3].type, 3);
    owner.Request(VFTMSG_CODEC_LIST, handle);
    notice = owner.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_CODEC_LIST_REPLY);
    EXPECT_EQ(notice->param2, handle);
    // The server's list is empty here (codecCount is 0), and the notice still carries 24 bytes.
    EXPECT_EQ(notice->data.size(), 24u);
}

TEST(TransferClient, UploadStatusChangesOnlyWithTheUsedSpace) {
    testing_support::TempStation station;
    FakeServer server; // every disk-space reply gives 1000 total, 400 free
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    // Three full blocks bring three disk-space replies with the same figures, so the used space is
    // 1000 - 400 = 600 each time.
    owner.Upload(handle, station.WriteFile("s.bin", std::string(3 * 4096, 'u')));
    const auto done = owner.Next();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, VFTMSG_UPLOAD_DONE);
    const tagUPLOAD_STATUS status = owner.GetUploadStatus();
    EXPECT_EQ(status.fileLength, 3 * 4096);
    EXPECT_EQ(status.position, 4096); // taken at the first reply; the later ones changed nothing
    EXPECT_EQ(status.totalMb, 1000);
    EXPECT_EQ(status.usedMb, 600);
}

TEST(TransferClient, UploadOfAMissingFileFailsAtOnce) {
    testing_support::TempStation station;
    FakeServer server;
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    owner.Upload(handle, station.Root() / "missing.bin");
    const auto notice = owner.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, VFTMSG_UPLOAD_FAILED);
    owner.Request(VFTMSG_UPLOAD, handle); // no data
    // A request without an upload record must also end in a failure notice, not in silence.
    EXPECT_EQ(owner.Next()->id, VFTMSG_UPLOAD_FAILED);
}

TEST(TransferClient, ConnectionFailureAndCloseAreReported) {
    testing_support::TempStation station;
    {
        // Port 0 lets the system choose a free port. The listener is gone at the end of the scope,
        // but the settings still name its port, so the connect below finds nobody.
        plat::net::TcpListener probe;
        ASSERT_EQ(probe.Listen("127.0.0.1", 0), plat::net::kNetOk);
        plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue,
                                  std::to_string(probe.Port()));
    } // nobody listens there any more
    Owner refused;
    tagCONNECT_INFORMATION info{};
    std::strcpy(info.address, "127.0.0.1");
    refused.Request(VFTMSG_CONNECT, 0, &info, sizeof info);
    const auto failed = refused.Next();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->id, VFTMSG_CONNECT_FAILED);

    // Constructed only now because its constructor overwrites the port setting that the refused
    // connect relied on.
    FakeServer server;
    Owner owner;
    const uint32_t handle = owner.Login();
    ASSERT_NE(handle, 0u);
    server.Drop();
    const auto closed = owner.Next();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->id, VFTMSG_CLOSED);
    owner.Request(VFTMSG_DISCONNECT, handle);
    // Checked without a wait: the connection must be gone from the owner by the time the
    // disconnect request returns.
    EXPECT_EQ(owner.GetClientSocket(handle), nullptr);
}

TEST(TransferClient, SilentServerIsReportedClosedAfterEightySeconds) {
    testing_support::TempStation station;
    FakeServer server;
    server.silent = true;
    // Switched on before the owner exists, so that the times its connection reads come from the
    // manual clock from the start.
    plat::manual_clock::Enable(1000, plat::Now());
    Owner owner;
    tagCONNECT_INFORMATION info{};
    std::strcpy(info.address, "127.0.0.1");
    owner.Request(VFTMSG_CONNECT, 0, &info, sizeof info);
    server.WaitCommands(1); // the login went out; no answer comes
    EXPECT_FALSE(owner.Next(0));
    // 79 silent seconds close nothing. Then the clock moves on a second at a time until the close
    // comes, however many seconds that takes: the worker may read its starting time only after the
    // jump (a thread started late on a loaded machine) and then watches a whole further period.
    plat::manual_clock::Advance(79000);
    EXPECT_FALSE(owner.Next(300));
    std::optional<Notice> closed;
    // The deadline runs on the real steady clock, which the manual clock does not move, so a close
    // that never comes ends the loop after 60 seconds.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !closed && std::chrono::steady_clock::now() < deadline;) {
        plat::manual_clock::Advance(1000);
        // Each turn is one manual second and at most 10 real milliseconds, so a further period of
        // 80 seconds takes about 0.8 seconds of waiting.
        closed = owner.Next(10);
    }
    // Must come before the assertion: a failing ASSERT returns from the test and would leave the
    // manual clock on for the tests after it.
    plat::manual_clock::Disable();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->id, VFTMSG_CLOSED);
}
