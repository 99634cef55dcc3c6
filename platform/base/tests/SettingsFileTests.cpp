// The settings store's files: processes writing at once, a writer that dies before its rename,
// a damaged store that must not be overwritten, and volatile keys in their own file.
#include "platform/base/FileKind.h"
#include "platform/base/NoticeTextIds.h"
#include "platform/base/Settings.h"
#include "platform/base/SettingsFormat.h"
#include "testing/ChildProcess.h"
#include "testing/NoticeRecorder.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace plat;
using testing_support::RunInChild;
using testing_support::StartChild;
using testing_support::TempStation;
using testing_support::WaitChild;

namespace {

std::filesystem::path TempFileOf(const std::filesystem::path& store) {
    return store.string() + ".tmp";
}

// The store file parses on its own, apart from anything this process cached.
bool StoreFileParses() {
    settings_detail::RegTree tree;
    return settings_detail::ParseStore(TempStation::ReadFile(Settings::StorePath()),
                                       settings_detail::StoreFile::Main, tree);
}

TEST(SettingsFile, TwoProcessesWritingAtOnceLoseNothing) {
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Shared", "before", "yes"), kRegOk);
    constexpr int kChildren = 3;
    constexpr int kValuesEach = 40;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c)
        children.push_back(StartChild([c] {
            for (int i = 0; i < kValuesEach; ++i) {
                const std::string name = "c" + std::to_string(c) + "_" + std::to_string(i);
                if (Settings::SetDword(Hive::LocalMachine, "Shared", name,
                                       static_cast<uint32_t>(c * 1000 + i)) != kRegOk)
                    return 1;
                // Every read between the writes of the others finds a whole store.
                if (Settings::GetString(Hive::LocalMachine, "Shared", "before") != "yes")
                    return 2;
            }
            return 0;
        }));
    // The parent writes too, in the same key.
    for (int i = 0; i < kValuesEach; ++i)
        EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "Shared", "p_" + std::to_string(i),
                                     static_cast<uint32_t>(i)),
                  kRegOk);
    for (pid_t child : children) {
        const auto end = WaitChild(child);
        EXPECT_TRUE(end.exited) << "signal " << end.signal;
        EXPECT_EQ(end.code, 0);
    }
    ASSERT_TRUE(StoreFileParses());
    for (int c = 0; c < kChildren; ++c)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Shared",
                                         "c" + std::to_string(c) + "_" + std::to_string(i), 0xFFFFFFFF),
                      static_cast<uint32_t>(c * 1000 + i));
    for (int i = 0; i < kValuesEach; ++i)
        EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Shared", "p_" + std::to_string(i), 0xFFFFFFFF),
                  static_cast<uint32_t>(i));
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "Shared", names), kRegOk);
    EXPECT_EQ(names.size(), static_cast<size_t>(1 + kChildren * kValuesEach + kValuesEach));
    EXPECT_FALSE(std::filesystem::exists(TempFileOf(Settings::StorePath())));
}

TEST(SettingsFile, AChangeByAnotherProcessIsSeenEvenAtTheSameSize) {
    TempStation station;
    // Each rewrite has the same length, and may land in the same tick of the file clock.
    for (uint32_t round = 0; round < 5; ++round) {
        ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Seen", "v", round * 2), kRegOk);
        EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Seen", "v"), round * 2);
        ASSERT_EQ(RunInChild([round] {
                      if (Settings::GetDword(Hive::LocalMachine, "Seen", "v") != round * 2)
                          return 1;
                      return Settings::SetDword(Hive::LocalMachine, "Seen", "v", round * 2 + 1) == kRegOk ? 0
                                                                                                          : 2;
                  }),
                  0);
        EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Seen", "v"), round * 2 + 1);
    }
}

void KillSelf(const char*) {
    ::raise(SIGKILL);
}

TEST(SettingsFile, AWriterKilledBeforeItsRenameLeavesTheLastWholeStore) {
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Crash", "kept", "old"), kRegOk);
    const std::string before = TempStation::ReadFile(Settings::StorePath());
    const auto end = WaitChild(StartChild([] {
        Settings::SetWriteHookForTests(&KillSelf);
        Settings::SetString(Hive::LocalMachine, "Crash", "kept", "new");
        return 0; // not reached: the hook kills the child with its new file written in full
    }));
    EXPECT_EQ(end.signal, SIGKILL);
    const auto temp = TempFileOf(Settings::StorePath());
    ASSERT_TRUE(std::filesystem::exists(temp));
    EXPECT_NE(TempStation::ReadFile(temp).find("kept=sz:new"), std::string::npos);
    EXPECT_EQ(TempStation::ReadFile(Settings::StorePath()), before);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Crash", "kept"), "old");
    // The lock died with the child: the next write goes through and clears the stray file.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Crash", "after", "yes"), kRegOk);
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Crash", "kept"), "old");
    EXPECT_TRUE(StoreFileParses());
}

TEST(SettingsFile, AHalfWrittenTempFileIsIgnoredAndReplaced) {
    TempStation station;
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Half", "v", 1), kRegOk);
    const auto temp = TempFileOf(Settings::StorePath());
    station.WriteFile(temp.filename(), "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\Half]\nv=dwo");
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Half", "v"), 1u);
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Half", "v", 2), kRegOk);
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Half", "v"), 2u);
    EXPECT_TRUE(StoreFileParses());
}

// Stores the program cannot trust; each must answer kRegIoError and survive a write untouched.
TEST(SettingsFile, ADamagedStoreIsReportedAndNeverOverwritten) {
    const std::string damaged[] = {
        "garbage\n",
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=dword:1\n",            // cut short: no end line
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=dword:xyz\n#end\n",    // bad number
        "#dizude-settings 1\n[HKEY_NOWHERE\\A]\n#end\n",                       // unknown root
        "#dizude-settings 1\nv=sz:a value outside any key\n#end\n",            // no section
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=hex:abc\n#end\n",      // odd hex
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=sz:%zz\n#end\n",       // bad escape
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=sz:1\nV=sz:2\n#end\n", // one value twice
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\n[HKEY_LOCAL_MACHINE\\a]\n#end\n", // one key twice
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\n#end\nv=sz:after the end\n",
        "#dizude-settings 2\n#end\n",
        "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\A]\nv=sz:cut in the mid",
    };
    for (const std::string& text : damaged) {
        TempStation station;
        const auto path = station.WriteFile("settings.reg", text);
        RegValue value;
        EXPECT_EQ(Settings::QueryValue(Hive::LocalMachine, "A", "v", value), kRegIoError) << text;
        EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "A")) << text;
        EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v", 7), 7u);
        EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 1), kRegIoError) << text;
        EXPECT_EQ(Settings::CreateKey(Hive::LocalMachine, "B"), kRegIoError) << text;
        EXPECT_EQ(Settings::DeleteKey(Hive::LocalMachine, "A"), kRegIoError) << text;
        std::vector<std::string> names;
        EXPECT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "", names), kRegIoError) << text;
        EXPECT_EQ(TempStation::ReadFile(path), text);
    }
}

TEST(SettingsFile, AStoreThatCannotBeReadIsReportedAndKept) {
    TempStation station;
    // A folder where the store file should be: it cannot be read, and must not be replaced.
    std::filesystem::create_directory(station.Root() / "settings.reg");
    EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 1), kRegIoError);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v", 3), 3u);
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "settings.reg"));
}

// What stands in place of a store file, and what the refusal must name. A named pipe would hold
// the open until something writes into it; a huge file would take minutes and its size in memory.
struct OddStoreFile {
    const char* name;
    const char* file;
    void (*make)(const std::filesystem::path& path);
    std::string said;
};

constexpr uintmax_t kHugeStoreBytes = uintmax_t{900} << 20;

// A socket bound at the path, reached through its folder's handle: a station's path may be longer
// than a socket's address holds.
void MakeSocketFile(const std::filesystem::path& path) {
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    ::close(folder);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
}

void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

void MakeFolder(const std::filesystem::path& path) {
    ASSERT_TRUE(std::filesystem::create_directory(path));
}

void MakeDeviceLink(const std::filesystem::path& path) {
    std::filesystem::create_symlink("/dev/null", path);
}

// Every kind that is not a regular file, in the place of either file.
const OddStoreFile kOddStoreFiles[] = {
    {"pipe as the store", "settings.reg", MakeFifo, "it is a named pipe"},
    {"pipe as the lock", "settings.lock", MakeFifo, "it is a named pipe"},
    {"socket as the store", "settings.reg", MakeSocketFile, "it is a socket"},
    {"socket as the lock", "settings.lock", MakeSocketFile, "it is a socket"},
    {"folder as the store", "settings.reg", MakeFolder, "it is a folder"},
    {"folder as the lock", "settings.lock", MakeFolder, "it is a folder"},
    {"device as the store", "settings.reg", MakeDeviceLink, "it is a device"},
    {"device as the lock", "settings.lock", MakeDeviceLink, "it is a device"},
    {"huge store", "settings.reg",
     [](const auto& path) {
         std::ofstream(path).put('#');
         std::filesystem::resize_file(path, kHugeStoreBytes); // sparse: no disk taken
     },
     std::to_string(kHugeStoreBytes) + " bytes"},
};

TEST(SettingsFile, AStoreFileThatIsNoRegularFileOrTooLargeIsRefusedAtOnceAndSaysWhy) {
    for (const OddStoreFile& odd : kOddStoreFiles) {
        SCOPED_TRACE(odd.name);
        TempStation station;
        const auto path = station.Root() / odd.file;
        odd.make(path);
        const auto kind = std::filesystem::status(path).type();
        // In a child, so that a store that holds the read forever fails the test instead of hanging it.
        const testing_support::ChildEnd end =
            WaitChild(StartChild([&] {
                          testing_support::NoticeRecorder notices;
                          if (Settings::GetDword(Hive::LocalMachine, "A", "v", 3) != 3)
                              return 1;
                          if (Settings::SetDword(Hive::LocalMachine, "A", "v", 1) != kRegIoError)
                              return 2;
                          const auto errors = notices.Errors();
                          // Told once, however often the store is asked, with the file and the cause.
                          if (errors.size() != 1 || errors[0].find(path.string()) == std::string::npos ||
                              errors[0].find(odd.said) == std::string::npos)
                              return 3;
                          return 0;
                      }),
                      std::chrono::seconds(60));
        EXPECT_FALSE(end.timedOut);
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0);
        // Nothing was put in its place.
        EXPECT_EQ(std::filesystem::status(path).type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(path), kHugeStoreBytes);
        }
    }
}

// The openings of the file at path while the watch lives (inotify).
class OpenCounter {
public:
    explicit OpenCounter(const std::filesystem::path& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(m_fd, path.c_str(), IN_OPEN), 0);
    }
    ~OpenCounter() { ::close(m_fd); }
    size_t Opens() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_opens;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                m_opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    size_t m_opens = 0;
};

// A store that does not parse is read once, not at every setting a program asks for (a large one
// held programs 35 seconds at their start, deaf to the end request), and told once, with the file;
// once it changes it is read again, and a new damage is told again.
TEST(SettingsFile, AStoreThatDoesNotParseIsReadOnceAndToldOnceUntilItChanges) {
    TempStation station;
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 1), kRegOk);
    const std::string good = TempStation::ReadFile(Settings::StorePath());
    const auto path = station.WriteFile("settings.reg", std::string(1 << 20, '\0'));
    testing_support::NoticeRecorder notices;
    {
        OpenCounter counter(path);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v", 7), 7u);
            EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 2), kRegIoError);
        }
        EXPECT_EQ(counter.Opens(), 1u);
    }
    ASSERT_EQ(notices.Errors().size(), 1u);
    EXPECT_NE(notices.Errors()[0].find(path.string()), std::string::npos) << notices.Errors()[0];
    EXPECT_NE(notices.Errors()[0].find("damaged"), std::string::npos) << notices.Errors()[0];
    station.WriteFile("settings.reg", good);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v"), 1u);
    station.WriteFile("settings.reg", "damaged again");
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v", 7), 7u);
    EXPECT_EQ(notices.Errors().size(), 2u);
    EXPECT_EQ(TempStation::ReadFile(path), "damaged again") << "never overwritten";
}

// The refusal names its text and what stands there by their ids in the program's string table, so
// that the program tells it in its own words.
TEST(SettingsFile, ARefusalIsToldInTheWordsOfTheProgramsTextSource) {
    TempStation station;
    const auto path = station.Root() / "settings.reg";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    testing_support::NoticeRecorder notices;
    const NoticeTextSource before =
        SetNoticeTextSource([](uint32_t id, const std::vector<std::string>& values) {
            std::string words = "[" + std::to_string(id) + "]";
            for (const std::string& value : values)
                words += " " + value;
            return words;
        });
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v", 3), 3u);
    SetNoticeTextSource(before);
    const std::string said = "[" + std::to_string(notice_text::kSettingsFileIsNotAFile) + "] " +
                             path.string() + " [" + std::to_string(kKindNamedPipe) + "]";
    EXPECT_EQ(notices.Errors(), std::vector<std::string>{said});
}

TEST(SettingsFile, ARepairedStoreIsReadAgain) {
    TempStation station;
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 1), kRegOk);
    const std::string good = TempStation::ReadFile(Settings::StorePath());
    station.WriteFile("settings.reg", "damaged");
    EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 2), kRegIoError);
    station.WriteFile("settings.reg", good);
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "A", "v"), 1u);
    EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "A", "v", 2), kRegOk);
}

TEST(SettingsFile, HandWrittenStoreIsRead) {
    TempStation station;
    station.WriteFile("settings.reg",
                      "#dizude-settings 1\r\n"
                      "# written by hand, with Windows line ends and a key before its parent\r\n"
                      "\r\n"
                      "[hkey_local_machine\\SOFTWARE\\ZER4\\PORT]\r\n"
                      "Main_Control_Port=sz:8080\r\n"
                      "Count=dword:1F\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                      "@=sz:unnamed\r\n"
                      "#end\r\n");
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"), "8080");
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Count"), 31u);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE", ""), "unnamed");
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "SOFTWARE\\ZER4"));
}

TEST(SettingsFile, VolatileKeysLiveInTheirOwnFile) {
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4", "Lasting", "1"), kRegOk);
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session", true), kRegOk);
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session", "Token", "volatile"),
              kRegOk);
    // Below a volatile key everything is volatile, whatever the caller asks.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session\\Inner", "n", 5), kRegOk);
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session\\Other", false), kRegOk);

    const auto volatilePath = Settings::VolatileStorePath();
    EXPECT_EQ(volatilePath.parent_path(), station.RuntimeDir());
    const std::string mainText = TempStation::ReadFile(Settings::StorePath());
    const std::string volatileText = TempStation::ReadFile(volatilePath);
    EXPECT_EQ(mainText.find("Session"), std::string::npos) << mainText;
    EXPECT_NE(mainText.find("Lasting=sz:1"), std::string::npos) << mainText;
    EXPECT_NE(volatileText.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZER4\\Session]\nToken=sz:volatile\n"),
              std::string::npos)
        << volatileText;
    EXPECT_NE(volatileText.find("Session\\Inner]"), std::string::npos);
    EXPECT_NE(volatileText.find("Session\\Other]"), std::string::npos);
    EXPECT_EQ(volatileText.find("Lasting"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(volatilePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumSubKeys(Hive::LocalMachine, "SOFTWARE\\ZER4", names), kRegOk);
    EXPECT_EQ(names, std::vector<std::string>{"Session"});
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "software\\zer4\\session", "token"), "volatile");
    // Another process sees them too.
    EXPECT_EQ(RunInChild([] {
                  return Settings::GetDword(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session\\Inner", "n") == 5
                             ? 0
                             : 1;
              }),
              0);

    // A restart of the machine empties the runtime folder: the volatile keys are gone, the rest stays.
    std::filesystem::remove(volatilePath);
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "SOFTWARE\\ZER4\\Session"));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4", "Lasting"), "1");
}

TEST(SettingsFile, DeletingAKeyRemovesItsVolatileSubkeys) {
    TempStation station;
    ASSERT_EQ(Settings::CreateKey(Hive::CurrentUser, "App\\Run", true), kRegOk);
    ASSERT_EQ(Settings::SetDword(Hive::CurrentUser, "App\\Run", "pid", 9), kRegOk);
    ASSERT_EQ(Settings::SetDword(Hive::CurrentUser, "App", "kept", 1), kRegOk);
    // "App" was made volatile along with "Run", as the registry makes the missing keys of a path.
    EXPECT_EQ(TempStation::ReadFile(Settings::StorePath()).find("App"), std::string::npos);
    ASSERT_EQ(Settings::DeleteKey(Hive::CurrentUser, "App"), kRegOk);
    EXPECT_FALSE(Settings::KeyExists(Hive::CurrentUser, "App"));
    EXPECT_EQ(TempStation::ReadFile(Settings::VolatileStorePath()).find("App"), std::string::npos);

    ASSERT_EQ(Settings::CreateKey(Hive::CurrentUser, "Lasting"), kRegOk);
    ASSERT_EQ(Settings::CreateKey(Hive::CurrentUser, "Lasting\\Run", true), kRegOk);
    ASSERT_EQ(Settings::DeleteKey(Hive::CurrentUser, "Lasting"), kRegOk);
    EXPECT_EQ(TempStation::ReadFile(Settings::VolatileStorePath()).find("Lasting"), std::string::npos);
    EXPECT_EQ(TempStation::ReadFile(Settings::StorePath()).find("Lasting"), std::string::npos);
}

TEST(SettingsFile, AVolatileKeyWhoseParentIsGoneIsDropped) {
    TempStation station;
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "Keep"), kRegOk);
    const auto volatilePath = Settings::VolatileStorePath();
    {
        std::ofstream out(volatilePath, std::ios::binary);
        out << "#dizude-settings 1\n"
               "[HKEY_LOCAL_MACHINE\\Gone\\Child]\nv=sz:orphan\n"
               "[HKEY_LOCAL_MACHINE\\Keep]\nv=sz:clash with a lasting key\n"
               "[HKEY_LOCAL_MACHINE\\Keep\\Live]\nv=sz:ok\n"
               "#end\n";
    }
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "Gone"));
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "Gone\\Child"));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Keep", "v", "none"), "none");
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Keep\\Live", "v"), "ok");
    // The next change of volatile keys writes out only what is visible.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Keep\\Live", "w", "x"), kRegOk);
    const std::string text = TempStation::ReadFile(volatilePath);
    EXPECT_EQ(text.find("orphan"), std::string::npos) << text;
    EXPECT_EQ(text.find("clash"), std::string::npos) << text;
}

TEST(SettingsFile, ADamagedVolatileFileIsReportedAndKept) {
    TempStation station;
    ASSERT_EQ(Settings::CreateKey(Hive::LocalMachine, "V", true), kRegOk);
    const auto volatilePath = Settings::VolatileStorePath();
    {
        std::ofstream out(volatilePath, std::ios::binary | std::ios::trunc);
        out << "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\V]\nbroken\n#end\n";
    }
    EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "Other", "v", 1), kRegIoError);
    EXPECT_FALSE(Settings::KeyExists(Hive::LocalMachine, "V"));
    EXPECT_EQ(TempStation::ReadFile(volatilePath),
              "#dizude-settings 1\n[HKEY_LOCAL_MACHINE\\V]\nbroken\n#end\n");
}

TEST(SettingsFile, VolatileFileIsNamedAfterTheStationAndTheUser) {
    std::filesystem::path first;
    std::filesystem::path second;
    {
        TempStation station;
        first = Settings::VolatileStorePath();
        EXPECT_NE(first.filename().string().find("-" + std::to_string(::geteuid()) + "-"), std::string::npos);
        setenv("DIZUDE_HOME", (station.Root() / "other").c_str(), 1);
        second = Settings::VolatileStorePath();
        setenv("DIZUDE_HOME", (station.Root() / "other" / "").c_str(), 1);
        EXPECT_EQ(Settings::VolatileStorePath(), second); // the same folder, spelt with a trailing '/'
    }
    EXPECT_NE(first.filename(), second.filename());
}

} // namespace
