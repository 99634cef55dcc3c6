// The transfer threads, the receive buffer, the upload file and the disk helpers.
#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "libs/filetransfer/lanmere/VFTThreadTrans.h"
#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "libs/filetransfer/lanmere/VTransBuffer.h"
#include "libs/filetransfer/lanmere/VTransFile.h"
#include "platform/base/DriveMap.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// A body that ends when its exit flag is set, or never when told to ignore it (until released).
class FlagThread : public CVFTThread {
public:
    explicit FlagThread(bool ignoreExit = false) : m_ignoreExit(ignoreExit) {}
    // The body uses this object's events, so it has to be over before they are destroyed. Setting
    // m_release ends even a body that ignores the exit flag; without it the endless wait would
    // never return for such a body.
    ~FlagThread() override {
        m_release.Set();
        m_bExit.store(true);
        ThreadWait(plat::kInfinite);
    }
    void* ThreadProc(void*) override {
        m_started.Set();
        // The flag ends the loop unless m_ignoreExit masks it; m_release ends it in both modes.
        // The wait of 5 ms also sets how soon a raised flag is noticed.
        while (!m_bExit.load() || m_ignoreExit) {
            if (m_release.Wait(5) == plat::kWaitObject0)
                break;
        }
        return nullptr;
    }
    plat::Event m_started{true, false};
    plat::Event m_release{true, false};
    bool m_ignoreExit;
};

// Sets a shared event when it is destroyed.
class SelfFreeingThread : public CVFTThread {
public:
    SelfFreeingThread(plat::Event& gone, plat::Event& release) : m_gone(gone), m_release(release) {}
    // Runs before the base class destructor, so the event says that destruction has begun, not
    // that the memory is already released.
    ~SelfFreeingThread() override { m_gone.Set(); }
    void* ThreadProc(void*) override {
        // The bound lets the body return by itself after 10 s if a test never sets the event.
        m_release.Wait(10000);
        return nullptr;
    }
    // Both events belong to the test and must outlive this object, since the test still waits on
    // m_gone when the object is being deleted.
    plat::Event& m_gone;
    plat::Event& m_release;
};

class Receiver : public CVFTThreadTrans {
public:
    // Waits for the thread before m_last and m_got are destroyed, because the loop writes to both.
    ~Receiver() override {
        m_bExit.store(true);
        ThreadWait(plat::kInfinite);
    }
    void* ThreadProc(void*) override {
        VFTThreadMessage message;
        // The round limit ends the body even when neither the exit flag nor a quit message
        // arrives.
        for (int i = 0; i < 1000 && !m_bExit.load(); ++i) {
            if (!GetThreadMessage(message, 10))
                continue;
            // The message is stored before the event is set, so a test that has waited on m_got
            // reads a complete one. There is no lock on m_last: the test reads it before it posts
            // the next message.
            m_last = message;
            m_got.Set();
            if (message.message == VFT_MSG_QUIT)
                break;
        }
        return nullptr;
    }
    VFTThreadMessage m_last;
    plat::Event m_got{false, false};
};

// Copies the text without its terminating zero into an array from new[]. The caller has to pass
// the matching length beside it, 3 for "one", and gives the array up when it adds it to a buffer.
BYTE* Block(const char* text) {
    const size_t n = std::strlen(text);
    auto* data = new BYTE[n];
    std::memcpy(data, text, n);
    return data;
}

} // namespace

TEST(VFTThread, ExitWithoutThreadReturnsAtOnceAndLeavesTheFlagClear) {
    FlagThread thread;
    // With no body to end, Exit must not leave its request behind: FlagThread's loop tests that
    // flag first, so a leftover could end the next body before it did anything.
    thread.Exit();
    EXPECT_FALSE(thread.IsExitRequested());
    EXPECT_FALSE(thread.HasThread());
}

TEST(VFTThread, ExitEndsACooperativeBodyAndAllowsANewStart) {
    FlagThread thread;
    ASSERT_TRUE(thread.CreateVThread(0, 0));
    EXPECT_FALSE(thread.CreateVThread(0, 0)); // one thread per object
    // Makes sure that Exit meets a loop already under way and not a thread that has yet to begin.
    ASSERT_EQ(thread.m_started.Wait(5000), plat::kWaitObject0);
    thread.Exit();
    EXPECT_FALSE(thread.HasThread());
    // With no thread left the wait counts as satisfied at once, not as timed out or failed.
    EXPECT_EQ(thread.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_TRUE(thread.CreateVThread(0, 0));
    thread.Exit();
}

TEST(VFTThread, ExitGivesUpAfterItsWaitOnABodyThatKeepsRunning) {
    FlagThread thread(/*ignoreExit=*/true);
    // The body outlasts any wait here, so a short one of 20 ms is enough to make Exit give up and
    // keeps the test quick.
    thread.SetExitWaitMiliSec(20);
    ASSERT_TRUE(thread.CreateVThread(0, 0));
    ASSERT_EQ(thread.m_started.Wait(5000), plat::kWaitObject0);
    thread.Exit();
    EXPECT_TRUE(thread.IsThreadRunning());
    EXPECT_FALSE(thread.CreateVThread(0, 0)); // the old body still runs
    // Only this event can end the body now, as it ignores the flag that Exit raised.
    thread.m_release.Set();
    EXPECT_EQ(thread.ThreadWait(5000), plat::kWaitObject0);
}

TEST(VFTThread, SuspendedStartsAreRefused) {
    FlagThread thread;
    EXPECT_FALSE(thread.CreateVThread(0, CVFTThread::kCreateSuspended));
    // There is no thread to suspend, so the call gives the value with which the Win32
    // SuspendThread reports failure.
    EXPECT_EQ(thread.Suspend(), 0xFFFFFFFFu);
}

TEST(VFTThread, ReleasedThreadFreesItselfWhenItsBodyReturns) {
    plat::Event gone(true, false);
    plat::Event release(true, false);
    // Made with new because the object deletes itself. After ReleaseWhenEnded the test must
    // neither use nor delete the pointer; it learns of the end only through the gone event.
    auto* thread = new SelfFreeingThread(gone, release);
    ASSERT_TRUE(thread->CreateVThread(0, 0));
    CVFTThread::ReleaseWhenEnded(thread);
    // A wait of 0 only looks at the event. The body is still held by release, so the object must
    // still exist.
    EXPECT_EQ(gone.Wait(0), plat::kWaitTimeout);
    release.Set();
    EXPECT_EQ(gone.Wait(5000), plat::kWaitObject0);
}

TEST(VFTThreadTrans, PostsReachTheThreadOnlyWhileItExists) {
    Receiver receiver;
    // The refused post is not kept for a thread created later: the first message reported below is
    // the one posted after the start.
    EXPECT_EQ(receiver.VPostThreadMessage(VFT_MSG_PAYLOAD, 0, 0), 0);
    ASSERT_TRUE(receiver.CreateVThread(0, 0));
    EXPECT_EQ(receiver.VPostThreadMessage(VFT_MSG_DROP_SESSION, 7, 42), 1);
    ASSERT_EQ(receiver.m_got.Wait(5000), plat::kWaitObject0);
    EXPECT_EQ(receiver.m_last.message, VFT_MSG_DROP_SESSION);
    EXPECT_EQ(receiver.m_last.wParam, 7u);
    EXPECT_EQ(receiver.m_last.lParam, 42);
    // Ends the body through its message loop, without the exit flag.
    EXPECT_EQ(receiver.VPostThreadMessage(VFT_MSG_QUIT, 0, 0), 1);
    EXPECT_EQ(receiver.ThreadWait(5000), plat::kWaitObject0);
}

TEST(VTransBuffer, KeepsArrivalOrderAndHandsDataOver) {
    CVTransBuffer buffer;
    buffer.AddLast(Block("one"), 3);
    buffer.AddLast(Block("three"), 5);
    EXPECT_EQ(buffer.GetItemCount(), 2);
    BYTE* data = nullptr;
    int length = 0;
    // Taking a block out passes its ownership to the caller, hence the delete[] below. The block
    // with "three" stays with the buffer until RemoveAll.
    buffer.RemoveFirst(&data, &length);
    ASSERT_NE(data, nullptr);
    // The block has no terminating zero, so the text is built from the returned length, 3.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "one");
    delete[] data;
    EXPECT_EQ(buffer.GetItemCount(), 1);
    buffer.RemoveAll();
    EXPECT_EQ(buffer.GetItemCount(), 0);
}

TEST(VTransBuffer, EmptyBufferGivesNullAndKeepsTheLength) {
    CVTransBuffer buffer;
    // Any non-null address would do. It is never read through and only shows that RemoveFirst
    // overwrites the pointer with null.
    BYTE* data = reinterpret_cast<BYTE*>(&buffer);
    int length = 99;
    buffer.RemoveFirst(&data, &length);
    EXPECT_EQ(data, nullptr);
    // The length says nothing on an empty buffer; a caller has to test the pointer to know whether
    // it got a block.
    EXPECT_EQ(length, 99);
    EXPECT_EQ(buffer.GetItemCount(), 0);
}

TEST(VTransBuffer, PositionsAreOneBased) {
    CVTransBuffer buffer;
    buffer.AddLast(Block("a"), 1);
    buffer.AddLast(Block("bb"), 2);
    buffer.AddLast(Block("ccc"), 3);
    // Position n holds a block of n bytes, so the length tells which block came back. Positions -1
    // and 0 give the first block as 1 does, and 4, past the last of the three, gives null.
    const struct {
        intptr_t position;
        int length; // 0: null expected
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 0}};
    for (const auto& c : cases) {
        BYTE* data = nullptr;
        int length = 0;
        // The pointer is only lent: the block stays in the buffer, so the test does not delete it.
        buffer.GetPositionItem(&data, c.position, &length);
        if (c.length == 0) {
            EXPECT_EQ(data, nullptr) << c.position;
        } else {
            ASSERT_NE(data, nullptr) << c.position;
            EXPECT_EQ(length, c.length) << c.position;
        }
    }
    EXPECT_EQ(buffer.GetItemCount(), 3); // nothing was taken out
}

TEST(VTransFile, ReadsBlocksAndOwnsItsSendPacket) {
    testing_support::TempStation station;
    const auto path = station.WriteFile("source.bin", "0123456789");
    CVTransFile file;
    BYTE buffer[8];
    // Without an open file the result is -1, which keeps it apart from the 0 that means end of
    // file further down.
    EXPECT_EQ(file.GetSendBuffer(buffer, 8), -1);
    EXPECT_EQ(file.IsOpenFile(), 0);
    ASSERT_TRUE(file.Open(path, CVTransFile::modeRead | CVTransFile::shareDenyNone));
    // The file object takes over each packet it is given, so the test deletes neither of the two.
    file.SetSendPacket(new BYTE[16]);
    file.SetSendPacket(new BYTE[32]); // the first is freed
    EXPECT_EQ(file.GetLength(), 10);
    // Ten bytes read in blocks of eight come as 8, then the 2 that are left, then 0.
    EXPECT_EQ(file.GetSendBuffer(buffer, 8), 8);
    EXPECT_EQ(file.GetPosition(), 8);
    EXPECT_EQ(file.GetSendBuffer(buffer, 8), 2);
    EXPECT_EQ(file.GetSendBuffer(buffer, 8), 0);
    file.Close();
    EXPECT_EQ(file.GetSendPacket(), nullptr);
    EXPECT_FALSE(file.Open(station.Root(), CVTransFile::modeRead)); // a folder is no file
}

TEST(VFileTransUtil, DiskSpaceNeedsAResultAndAFolder) {
    testing_support::TempStation station;
    int total = -1;
    int free = -1;
    // With both result pointers null the call fails even for drive C. One of them is enough, as
    // the calls with only total or only free show.
    EXPECT_EQ(CVFileTransUtil::GetDiskFreeSpaceA("C:\\", nullptr, nullptr), 0);
    EXPECT_EQ(CVFileTransUtil::GetDiskFreeSpaceA("", &total, &free), 0);
    EXPECT_EQ(CVFileTransUtil::GetDiskFreeSpaceA("Q:\\", &total, &free), 0); // no folder for Q
    // The drive letter stands for a local folder, which has to exist before its space can be asked
    // for.
    std::filesystem::create_directories(plat::DriveFolder('C'));
    ASSERT_EQ(CVFileTransUtil::GetDiskFreeSpaceA("C:\\", &total, nullptr), 1);
    EXPECT_GT(total, 0);
    ASSERT_EQ(CVFileTransUtil::GetDiskFreeSpaceA(station.Root().c_str(), nullptr, &free), 1);
    EXPECT_GE(free, 0);
    // The two values come from different folders, drive C's and the station's root, so this
    // comparison takes both to lie on one disk.
    EXPECT_LE(free, total);
}

TEST(VFileTransUtil, TimeTextIsMonthDayYearInLocalTime) {
    std::tm when{};
    // A tm counts years from 1900 and months from 0, so these fields mean 7 March 2004.
    when.tm_year = 2004 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    // timegm takes the fields as GMT whatever the local zone is; mktime would shift the instant by
    // the zone of the machine running the test.
    const std::time_t instant = timegm(&when); // 09:05 GMT
    // POSIX zone texts give the hours to add to local time to reach GMT, so their sign looks
    // reversed. JST-9 is nine hours ahead and turns 09:05 into 18:05; HST10 is ten behind and
    // gives 23:05 on the day before.
    const struct {
        const char* zone;
        const char* text;
    } cases[] = {
        {"UTC0", "03/07/2004-09:05:00"},
        {"JST-9", "03/07/2004-18:05:00"},
        {"EST5", "03/07/2004-04:05:00"},
        {"HST10", "03/06/2004-23:05:00"},
    };
    for (const auto& c : cases) {
        testing_support::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(CVFileTransUtil::GetCTimeToCString(instant), c.text) << c.zone;
    }
}

TEST(VFileTransUtil, StringToDirectoryMakesEveryFolderOfAPath) {
    testing_support::TempStation station;
    const auto c = plat::DriveFolder('C');
    std::filesystem::create_directories(c);
    // With 0 the last part of the path counts as a file name and only the folders before it are
    // made; with 1, below, it becomes a folder too. The second call also finds a and b already
    // there.
    CVFileTransUtil::StringToDirectory("C:\\a\\b\\c.dat", 0);
    EXPECT_TRUE(std::filesystem::is_directory(c / "a" / "b"));
    EXPECT_FALSE(std::filesystem::exists(c / "a" / "b" / "c.dat"));
    CVFileTransUtil::StringToDirectory("C:\\a\\b\\c.dat", 1);
    EXPECT_TRUE(std::filesystem::is_directory(c / "a" / "b" / "c.dat"));
    // Local paths too.
    CVFileTransUtil::StringToDirectory((station.Root() / "x" / "y" / "z.bin").string(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "x" / "y"));
}

// The client reads the backup server's password only from the file the server writes: a link in
// the file's place is refused, as the server refuses it, and the record stays zero whatever the
// link points at; a pipe there is not waited on, and a file of another length is no record.
TEST(TransferClientInfo, OnlyThePlainFileOfTheRecordsLengthIsRead) {
    testing_support::TempStation station;
    namespace fs = std::filesystem;
    const fs::path path = lanmere::TransferClientInfoPath();
    fs::create_directories(path.parent_path());
    tagCFG_CLIENT_INFO written{};
    // Copies six characters without a terminator; the zeroed record supplies the zero after them.
    std::memcpy(written.szPassword, "secret", 6);
    // Holds the raw bytes of the struct, so its length is exactly the one the reader asks for.
    const std::string record(reinterpret_cast<const char*>(&written), sizeof written);
    // A complete record, so that the link to it can only be refused for being a link and not for
    // its content.
    const fs::path elsewhere = station.WriteFile("elsewhere.cfv", record);
    const struct {
        const char* what;
        // Run in the loop below, once the path is clear. Building the table itself creates
        // nothing.
        std::function<void()> make;
        lanmere::ClientInfoRead read;
        const char* password;
    } cases[] = {
        {"missing", [] {}, lanmere::ClientInfoRead::kMissing, ""},
        {"the file", [&] { station.WriteFile(fs::relative(path, station.Root()), record); },
         lanmere::ClientInfoRead::kRead, "secret"},
        {"a link to a good record", [&] { fs::create_symlink(elsewhere, path); },
         lanmere::ClientInfoRead::kLink, ""},
        {"a link to nothing", [&] { fs::create_symlink(station.Root() / "gone.cfv", path); },
         lanmere::ClientInfoRead::kLink, ""},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, lanmere::ClientInfoRead::kDamaged,
         ""},
        {"a folder", [&] { fs::create_directory(path); }, lanmere::ClientInfoRead::kDamaged, ""},
        {"one byte short", [&] { station.WriteFile(fs::relative(path, station.Root()), record.substr(1)); },
         lanmere::ClientInfoRead::kDamaged, ""},
        {"one byte long", [&] { station.WriteFile(fs::relative(path, station.Root()), record + "x"); },
         lanmere::ClientInfoRead::kDamaged, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. For a link this removes the link and not its
        // target, so elsewhere.cfv stays.
        fs::remove_all(path);
        c.make();
        tagCFG_CLIENT_INFO info;
        // Starts from non-zero bytes, so a zero found afterwards must have been written by the
        // reader.
        std::memset(&info, 0x55, sizeof info);
        EXPECT_EQ(lanmere::ReadTransferClientInfo(info), c.read);
        EXPECT_EQ(lanmere::TransferClientPassword(info), c.password);
        // The password is only one field of the record; this looks at another, to show that the
        // clearing reaches beyond it.
        if (c.read != lanmere::ClientInfoRead::kRead) {
            EXPECT_EQ(info.abReserved[0], 0) << "the record stays zero";
        }
    }
}
