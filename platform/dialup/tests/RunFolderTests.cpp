// The private folder of dial-up's connection records and the PPP daemon's files: it is made only
// inside a station run folder that is this user's alone.
#include "platform/dialup/DialUpSettings.h"
#include "testing/NoticeRecorder.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

struct DialUpRunFolder : ::testing::Test {
    testing_support::TempStation station;
    testing_support::NoticeRecorder notices;
    fs::path Run() const { return station.Root() / "run"; }
};

} // namespace

TEST_F(DialUpRunFolder, AMissingRunFolderIsMadeForThisUserAlone) {
    const fs::path folder = plat::dialup::RunFolder();
    ASSERT_EQ(folder, Run() / "dialup");
    EXPECT_EQ(ModeOf(Run()), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(notices.Errors().empty());
}

// A run folder that others may write in, or one that is a link, gives no dial-up folder: someone
// else could have put theirs in its place.
TEST_F(DialUpRunFolder, ARunFolderOthersMayWriteInIsRefused) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& run, const fs::path& root);
    };
    const Case cases[] = {
        {"writable by all",
         [](const fs::path& run, const fs::path&) {
             fs::create_directory(run);
             ::chmod(run.c_str(), 0777);
         }},
        {"writable by the group",
         [](const fs::path& run, const fs::path&) {
             fs::create_directory(run);
             ::chmod(run.c_str(), 0770);
         }},
        {"a link to another folder",
         [](const fs::path& run, const fs::path& root) {
             fs::create_directory(root / "elsewhere");
             ::chmod((root / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(root / "elsewhere", run);
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(Run());
        c.make(Run(), station.Root());
        const size_t errorsBefore = notices.Errors().size();
        EXPECT_TRUE(plat::dialup::RunFolder().empty()) << c.what;
        EXPECT_FALSE(fs::exists(Run() / "dialup")) << c.what;
        EXPECT_EQ(notices.Errors().size(), errorsBefore + 1) << c.what;
        fs::remove(Run());
    }
}
