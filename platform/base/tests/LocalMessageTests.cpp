// Messages between programs, posted by window title.
#include "platform/base/LocalMessage.h"
#include "platform/base/StationRoot.h"
#include "testing/LocalSocketAddress.h"
#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using plat::LocalMessage;
using plat::LocalMessageListener;

TEST(LocalMessage, PostWithoutAListenerFails) {
    testing_support::TempStation station;
    EXPECT_FALSE(plat::PostLocalMessage("V-Dizude Backup Server", 10024, 0, 0));
    EXPECT_FALSE(plat::LocalListenerExists("V-Dizude Backup Server"));
}

TEST(LocalMessage, ListenerReceivesTheNumberAndBothParameters) {
    testing_support::TempStation station;
    LocalMessageListener listener("Dizude 2.1 / site A");
    ASSERT_TRUE(listener.Open());
    EXPECT_TRUE(plat::LocalListenerExists("Dizude 2.1 / site A"));
    EXPECT_FALSE(plat::LocalListenerExists("Dizude 2.1 / site B"));
    ASSERT_TRUE(plat::PostLocalMessage("Dizude 2.1 / site A", 8725, 102, 1011));
    ASSERT_TRUE(plat::PostLocalMessage("Dizude 2.1 / site A", 8725, 102, -1));
    LocalMessage message;
    ASSERT_TRUE(listener.Receive(message, 5000));
    EXPECT_EQ(message.message, 8725u);
    EXPECT_EQ(message.wParam, 102u);
    EXPECT_EQ(message.lParam, 1011);
    ASSERT_TRUE(listener.Receive(message, 5000));
    EXPECT_EQ(message.lParam, -1);
    EXPECT_FALSE(listener.Receive(message, 0));
}

TEST(LocalMessage, OneListenerPerTitle) {
    testing_support::TempStation station;
    LocalMessageListener first("V-Dizude Backup Server");
    LocalMessageListener second("V-Dizude Backup Server");
    ASSERT_TRUE(first.Open());
    EXPECT_FALSE(second.Open());
    EXPECT_TRUE(second.HeldElsewhere());
    first.Close();
    EXPECT_FALSE(plat::PostLocalMessage("V-Dizude Backup Server", 1, 0, 0));
    EXPECT_TRUE(second.Open());
    EXPECT_TRUE(plat::PostLocalMessage("V-Dizude Backup Server", 1, 0, 0));
}

TEST(LocalMessage, SocketLeftByAnEndedProgramIsReplaced) {
    testing_support::TempStation station;
    ASSERT_TRUE(plat::EnsureStationRoot());
    std::filesystem::create_directories(station.Root() / "run");
    const auto path = plat::LocalMessagePath("Crashed");
    // A socket bound and closed without removing its file, as a program that was killed leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const testing_support::LocalSocketAddress address(path);
    ASSERT_TRUE(address.Valid());
    ASSERT_EQ(::bind(fd, address.Get(), address.Size()), 0);
    ::close(fd);
    EXPECT_FALSE(plat::PostLocalMessage("Crashed", 1, 0, 0));
    EXPECT_FALSE(plat::LocalListenerExists("Crashed"));
    LocalMessageListener listener("Crashed");
    ASSERT_TRUE(listener.Open());
    EXPECT_TRUE(plat::PostLocalMessage("Crashed", 1, 2, 3));
}

TEST(LocalMessage, OnlyTheUserCanReachTheSocket) {
    testing_support::TempStation station;
    LocalMessageListener listener("Private");
    ASSERT_TRUE(listener.Open());
    struct stat st {};
    ASSERT_EQ(::stat(plat::LocalMessagePath("Private").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((station.Root() / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

// A run folder that someone else could write in (where they could put their own socket or lock in a
// program's place) is refused with an error that says why; nothing is made in it. Made this user's
// alone, it serves again.
TEST(LocalMessage, ARunFolderOthersCouldWriteInIsRefused) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner; // owned by another user (needs the rights to give it away)
        bool link;       // a link to a folder elsewhere
        const char* reason;
    };
    const Case cases[] = {
        {"writable by all", 0777, false, false, "mode 777"},
        {"writable by the group", 0770, false, false, "mode 770"},
        {"another user's", 0700, true, false, "belongs to user"},
        {"a link", 0700, false, true, "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempStation station;
        ASSERT_TRUE(plat::EnsureStationRoot());
        const fs::path run = station.Root() / "run";
        if (c.otherOwner && ::geteuid() != 0)
            continue; // only the superuser can give a folder to another user
        if (c.link) {
            fs::create_directories(station.Root() / "elsewhere");
            ASSERT_EQ(::chmod((station.Root() / "elsewhere").c_str(), c.mode), 0);
            fs::create_directory_symlink(station.Root() / "elsewhere", run);
        } else {
            fs::create_directories(run);
            ASSERT_EQ(::chmod(run.c_str(), c.mode), 0);
            if (c.otherOwner) {
                ASSERT_EQ(::chown(run.c_str(), 4321, 4321), 0);
            }
        }
        testing_support::NoticeRecorder notices;
        LocalMessageListener listener("Refused");
        EXPECT_FALSE(listener.Open());
        EXPECT_FALSE(listener.HeldElsewhere());
        plat::NamedMutex mutex("refused");
        EXPECT_FALSE(mutex.TryAcquire());
        EXPECT_FALSE(mutex.HeldElsewhere());
        const std::vector<std::string> errors = notices.Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(run.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(fs::is_empty(c.link ? station.Root() / "elsewhere" : run));

        fs::remove(run);
        ASSERT_TRUE(listener.Open());
        EXPECT_TRUE(plat::PostLocalMessage("Refused", 1, 2, 3));
    }
}

TEST(LocalMessage, AnyTitleGivesAUsableName) {
    testing_support::TempStation station;
    const std::string titles[] = {"", "..", "a/b\\c", std::string(127, 'x'), "V-Dizude Backup Server"};
    for (const auto& title : titles) {
        const auto name = plat::LocalMessagePath(title).filename().string();
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_LT(name.size(), 64u) << title;
        LocalMessageListener listener(title);
        ASSERT_TRUE(listener.Open()) << title;
        EXPECT_TRUE(plat::PostLocalMessage(title, 5, 6, 7)) << title;
    }
    EXPECT_NE(plat::LocalMessagePath("a"), plat::LocalMessagePath("A"));
}

// A station deep in the file system: messages reach the listener and titles that share their first
// letters stay apart, whether the socket's path fits its fixed room with all its readable letters,
// a few or none, or is longer than an address holds at all.
TEST(LocalMessage, ADeepStationStillCarriesMessages) {
    testing_support::TempStation station;
    const std::string title = "Pentrix Dizude - SITE : DEMO01(Demo recorder)";
    const std::string other = "Pentrix Dizude - SITE : DEMO02(Demo recorder)";
    // The folder's length that leaves the name no readable letter (below zero when the temporary
    // folder alone is that deep).
    const int room = static_cast<int>(sizeof(sockaddr_un::sun_path) - 1) -
                     static_cast<int>(station.Root().string().size() + std::strlen("/") +
                                      std::strlen("/run/msg--0123456789abcdef.sock"));
    for (int beyond : {-30, -5, 0, 1, 40, 150}) {
        // A path longer than an address holds can be made under any temporary folder: a folder of
        // one letter is then already too long. A path that fits needs the temporary folder short
        // enough; under a deeper one that case cannot be made and is left out.
        const int length = beyond > 0 ? std::max(room + beyond, 1) : room + beyond;
        if (length < 1) {
            RecordProperty("left out", "a path " + std::to_string(-beyond) + " letters short of the room: " +
                                           station.Root().string() + " is too deep for it");
            continue;
        }
        const std::filesystem::path deep = station.Root() / std::string(static_cast<size_t>(length), 'd');
        const testing_support::ScopedEnv home("DIZUDE_HOME", deep.c_str());
        SCOPED_TRACE(deep.string());
        EXPECT_EQ(plat::LocalMessagePath(title).string().size() < sizeof(sockaddr_un::sun_path), beyond <= 0);
        EXPECT_NE(plat::LocalMessagePath(title), plat::LocalMessagePath(other));
        LocalMessageListener listener(title);
        ASSERT_TRUE(listener.Open());
        EXPECT_TRUE(plat::LocalListenerExists(title));
        EXPECT_FALSE(plat::LocalListenerExists(other));
        ASSERT_TRUE(plat::PostLocalMessage(title, 0x6BC, 2, 0));
        LocalMessage message;
        ASSERT_TRUE(listener.Receive(message, 5000));
        EXPECT_EQ(message.wParam, 2u);
    }
}
