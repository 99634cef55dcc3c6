// Whole-file replacement: the new bytes or the old file, never a part, and no stray files.
#include "platform/base/FileWrite.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// The names in a folder, so a test sees any temporary file left behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(FileWrite, ReplacesTheWholeFileWithTheModeAsked) {
    TempStation station;
    const fs::path file = station.Root() / "site.dat";
    const mode_t previous = ::umask(077);
    struct Case {
        std::string bytes;
        mode_t mode;
    };
    const Case cases[] = {
        {"first and longer contents", 0644},
        {"short", 0600},
        {std::string("with\0zero", 9), 0640},
        {"", 0600},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::ReplaceFileContents(file, c.bytes, c.mode));
        EXPECT_EQ(TempStation::ReadFile(file), c.bytes);
        EXPECT_EQ(ModeOf(file), c.mode); // the umask plays no part
        EXPECT_EQ(Names(station.Root()), std::vector<std::string>{"site.dat"});
    }
    ::umask(previous);
}

TEST(FileWrite, AFailedReplaceLeavesWhatWasThere) {
    TempStation station;
    // A folder where the file should be cannot be replaced by a file.
    fs::create_directory(station.Root() / "taken");
    EXPECT_FALSE(plat::ReplaceFileContents(station.Root() / "taken", "bytes", 0600));
    EXPECT_TRUE(fs::is_directory(station.Root() / "taken"));
    // A missing folder holds nothing to replace.
    EXPECT_FALSE(plat::ReplaceFileContents(station.Root() / "missing" / "file", "bytes", 0600));
    EXPECT_FALSE(plat::ReplaceFileContents("", "bytes", 0600));
    EXPECT_EQ(Names(station.Root()), std::vector<std::string>{"taken"});
}

TEST(FileWrite, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
    TempStation station;
    const fs::path file = station.Root() / "vsinfo.vif";
    const std::string old(64, 'o');
    ASSERT_TRUE(plat::ReplaceFileContents(file, old, 0644));
    // In a child whose files may not grow past 100 bytes, as on a full disk the write fails part way.
    const int result = testing_support::RunInChild([&file] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return plat::ReplaceFileContents(file, std::string(4096, 'n'), 0644) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TempStation::ReadFile(file), old);
    EXPECT_EQ(Names(station.Root()), std::vector<std::string>{"vsinfo.vif"});
}

TEST(FileWrite, WriteAllWritesEveryByte) {
    TempStation station;
    const fs::path file = station.Root() / "all.bin";
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(plat::WriteAll(fd, bytes.data(), bytes.size()));
    ::close(fd);
    EXPECT_EQ(TempStation::ReadFile(file), bytes);
    EXPECT_FALSE(plat::WriteAll(-1, bytes.data(), 1));
}

} // namespace
