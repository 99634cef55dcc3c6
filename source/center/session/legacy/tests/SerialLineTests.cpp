// The serial port on a pseudo terminal: characters and line events reach the owner as posted
// messages in order, writes leave through the watch thread, and a port that is not there fails
// without holding the port's lock.
#include "source/center/session/legacy/SerialLine.h"

#include "platform/base/MessageTarget.h"
#include "platform/base/Notice.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUpSettings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Stands for the window that owns the port and keeps every message in order. Posted messages are
// delivered while the queue is pumped, so the test thread sees them only inside WaitFor.
class Owner : public plat::MessageTarget {
public:
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }
    // Pumps until count messages came (bounded).
    bool WaitFor(size_t count) {
        // Gives up after 100 pumps of 50 ms, about five seconds. It may return with more messages
        // than asked for, so a test that needs an exact number checks the size as well.
        for (int i = 0; i < 100 && received.size() < count; ++i)
            plat::PumpQueue(50);
        return received.size() >= count;
    }
    std::vector<Received> received;
};

// The test holds the master end of a pseudo terminal and plays the device on the far side, while
// the line under test opens the other end by its port number.
class SerialLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        // The other end can be opened only after it has been granted and unlocked, so both steps
        // come before its name is handed out.
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        // The name is copied into a string at once, because ptsname returns a buffer that a later
        // call may overwrite.
        device = ::ptsname(master);
        // COM1 is nothing, COM2 the pseudo terminal, COM3 a file that is no terminal.
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kPortsValue, "/dev/no-such-port " + device + " /dev/null");
        previous = plat::SetNoticeSink(
            [this](plat::NoticeKind, const std::string& text) { notices.push_back(text); });
    }
    void TearDown() override {
        // The installed sink points into this fixture, so the former one must be back before the
        // fixture is destroyed.
        plat::SetNoticeSink(previous);
        if (master >= 0)
            ::close(master);
    }
    // Collects what the line wrote, waiting at most 100 times 50 ms. The result is shorter than
    // asked on a time-out and can be longer, since one read takes up to 64 bytes, so comparing it
    // whole also catches surplus output.
    std::string ReadMaster(size_t count) {
        std::string got;
        for (int i = 0; i < 100 && got.size() < count; ++i) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 50) > 0) {
                char buffer[64];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, static_cast<size_t>(n));
            }
        }
        return got;
    }

    testing_support::TempStation station;
    int master = -1;
    std::string device;
    std::vector<std::string> notices;
    plat::NoticeSink previous;
    Owner owner;
};

TEST_F(SerialLineTest, ThreeCharactersGiveThreeMessagesInOrder) {
    // Local to the test body, as in the other tests, so the line is gone before TearDown closes
    // the master end.
    CSerialLine line;
    ASSERT_TRUE(line.Open(owner.Handle(), 2, 9600));
    ASSERT_TRUE(line.StartWatch());
    ASSERT_EQ(::write(master, "abc", 3), 3);
    ASSERT_TRUE(owner.WaitFor(3));
    // WaitFor is satisfied by three or more, so this line rules out a fourth message.
    ASSERT_EQ(owner.received.size(), 3u);
    const char expected[] = "abc";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(owner.received[i].message, CSerialLine::kMsgChar);
        EXPECT_EQ(owner.received[i].wParam, static_cast<uintptr_t>(expected[i]));
        // The last argument of each message is the port number, which lets an owner of several
        // lines tell them apart.
        EXPECT_EQ(owner.received[i].lParam, 2);
    }
    const termios settings = line.GetLineSettings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_TRUE(notices.empty());
}

TEST_F(SerialLineTest, LineEventsArriveInTheirOrderAndOnlyWhenWatched) {
    CSerialLine line;
    ASSERT_TRUE(line.Open(owner.Handle(), 2, 19200, 'N', 8, 1,
                          CSerialLine::kEvRxChar | CSerialLine::kEvRing | CSerialLine::kEvBreak |
                              CSerialLine::kEvCts));
    ASSERT_TRUE(line.StartWatch());
    // Four events are raised in one call, but the port was opened without kEvErr, so only three
    // messages may follow. Their order is the line's own and not the order in which the flags are
    // written here.
    line.InjectLineEvent(CSerialLine::kEvRing | CSerialLine::kEvBreak | CSerialLine::kEvCts |
                         CSerialLine::kEvErr);
    ASSERT_TRUE(owner.WaitFor(3));
    std::vector<uint32_t> messages;
    for (const Received& r : owner.received)
        messages.push_back(r.message);
    EXPECT_EQ(messages, (std::vector<uint32_t>{CSerialLine::kMsgClearToSend, CSerialLine::kMsgBreak,
                                               CSerialLine::kMsgRing}))
        << "the line error is not watched";
}

TEST_F(SerialLineTest, WritesLeaveWhole_AndATextPastTheBufferIsRefused) {
    CSerialLine line;
    ASSERT_TRUE(line.Open(owner.Handle(), 2, 19200, 'N', 8, 1, CSerialLine::kEvRxChar, 16));
    ASSERT_TRUE(line.StartWatch());
    // Characters waiting to be read survive a write.
    ASSERT_EQ(::write(master, "in", 2), 2);
    ASSERT_TRUE(owner.WaitFor(2));
    // The buffer holds 16 bytes including the end mark, so 15 characters are the longest text it
    // takes.
    EXPECT_FALSE(line.QueueWrite(std::string(16, 'x'))) << "no room for its end";
    EXPECT_TRUE(line.QueueWrite("ATZ\r"));
    // Getting exactly these four characters also shows that no part of the refused text was sent.
    EXPECT_EQ(ReadMaster(4), "ATZ\r");
    EXPECT_EQ(line.GetWriteBufferSize(), 16u);
}

TEST_F(SerialLineTest, AMissingPortFailsAndLeavesTheLockFree_AFailingStepShowsOneBox) {
    CSerialLine line;
    EXPECT_FALSE(line.Open(owner.Handle(), 1));
    // The settings name three ports, so number 9 has no device at all. It must fail like port 1,
    // whose device does not exist.
    EXPECT_FALSE(line.Open(owner.Handle(), 9));
    EXPECT_FALSE(line.QueueWrite("x")) << "nothing is open";
    // A port that cannot be opened is reported by the return value alone, without a notice.
    EXPECT_TRUE(notices.empty());
    // A device that is no terminal opens, and its first set-up step fails once.
    EXPECT_TRUE(line.Open(owner.Handle(), 3));
    // Open still returns true for this device, and the set-up stops at its first failing step.
    // Going on would show one notice for each later step.
    ASSERT_EQ(notices.size(), 1u);
    // Only the beginning is compared, because the system's own error text follows it.
    EXPECT_EQ(notices[0].rfind("WARNING:  GetCommState() Failed with the following error: \n", 0), 0u)
        << notices[0];
    EXPECT_NE(notices[0].find("\nPort: 3\n"), std::string::npos);
    // The lock was left free by every outcome: the good port opens after them.
    EXPECT_TRUE(line.Open(owner.Handle(), 2));
    // The same object has gone through three failed or partial openings, and the watch must still
    // start on the good port.
    EXPECT_TRUE(line.StartWatch());
}

} // namespace
