// CVProfile: reads of hand-written profiles, writes that keep every other line, refused writes
// that leave the file as it was, and the owner-only mode of every written file.
#include "platform/tools/VProfile.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::TempStation;

class VProfileTest : public ::testing::Test {
protected:
    std::string Path(const char* name = "DPassword.ini") const { return (station.Root() / name).string(); }
    std::string Write(const std::string& bytes) { return station.WriteFile("DPassword.ini", bytes).string(); }
    std::string Read() const { return TempStation::ReadFile(Path()); }
    mode_t Mode() const {
        struct stat st {};
        EXPECT_EQ(::stat(Path().c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    TempStation station;
};

TEST_F(VProfileTest, ReadsValuesAsTheSystemsProfilesDo) {
    const std::string file = "; keypad levels\r\n"
                             "[other]\r\n"
                             "User=wrong section\r\n"
                             "[ INIT ]\n"
                             "  user =  User1  \r\n"
                             "data1=\"quoted\"\r\n"
                             "data2=\r\n"
                             "no equals sign\r\n"
                             "data3=a=b\r\n"
                             "User=second\r\n"
                             "[init]\r\n"
                             "late=found\r\n";
    CVProfile profile(Write(file));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"init", "User", "User1"},      // blanks dropped, names ignore case, the first entry wins
        {"Init", "DATA1", "quoted"},    // one pair of quotes dropped
        {"init", "data2", ""},          // present but empty is not the default
        {"init", "data3", "a=b"},       // the value runs to the line end
        {"init", "late", "found"},      // a repeated heading continues the section
        {"init", "missing", "default"}, // a missing key
        {"none", "User", "default"},    // a missing section
        {"other", "User", "wrong section"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile.GetProfileStringA(c.section, c.key, "default"), c.expected)
            << c.section << "/" << c.key;

    CVProfile missing(Path("absent.ini"));
    EXPECT_EQ(missing.GetProfileStringA("init", "User", "User3"), "User3");
    CVProfile unnamed;
    EXPECT_EQ(unnamed.GetProfileStringA("init", "User", "User3"), "User3");
}

TEST_F(VProfileTest, WritesKeepEveryOtherLineAndReadBack) {
    Write("; comment\r\n[init]\r\nUser=User3\r\ndata1=old\r\n\r\n[other]\r\nx=1\r\n");
    CVProfile profile;
    // The file is named in station form and looked up ignoring case.
    profile.SetProfileName((station.Root() / "dpassword.INI").string());
    EXPECT_EQ(profile.WriteProfileStringA("INIT", "DATA1", "new"), TRUE);
    EXPECT_EQ(profile.WriteProfileStringA("init", "data2", "added"), TRUE);
    EXPECT_EQ(profile.WriteProfileStringA("fresh", "k", "v"), TRUE);
    EXPECT_EQ(Read(),
              "; comment\r\n[init]\r\nUser=User3\r\nDATA1=new\r\ndata2=added\r\n\r\n[other]\r\nx=1\r\n"
              "\r\n[fresh]\r\nk=v\r\n");
    EXPECT_EQ(profile.GetProfileStringA("init", "data1", ""), "new");
    EXPECT_EQ(profile.GetProfileStringA("fresh", "k", ""), "v");
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "dpassword.INI"));

    // A missing file is created, readable and writable by its owner only.
    CVProfile created(Path("new.ini"));
    EXPECT_EQ(created.WriteProfileStringA("init", "User", "User2"), TRUE);
    EXPECT_EQ(TempStation::ReadFile(Path("new.ini")), "[init]\r\nUser=User2\r\n");
}

TEST_F(VProfileTest, EveryWriteLeavesTheFileReadableByItsOwnerOnly) {
    Write("[init]\r\nUser=User3\r\n");
    ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
    CVProfile profile(Path());
    ASSERT_EQ(profile.WriteProfileStringA("init", "data1", "form"), TRUE);
    EXPECT_EQ(Mode(), 0600u);
}

TEST_F(VProfileTest, RefusedWritesLeaveTheFileAsItWas) {
    const std::string before = "[init]\r\nUser=User3\r\n";
    Write(before);
    CVProfile profile(Path());
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"init", "data1", "two\r\nlines"}, // would add a line of its own
        {"init", "data1", std::string("nul\0x", 5)},
        {"init", "da=ta", "v"},
        {"in]it", "data1", "v"},
        {"init\n[x]", "data1", "v"},
        {"", "data1", "v"},
        {"init", "  ", "v"},
        {"init", "[data1", "v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile.WriteProfileStringA(c.section, c.key, c.value), FALSE) << c.section << "/" << c.key;
    EXPECT_EQ(Read(), before);

    // A file too large to be a profile is neither read nor rewritten.
    const std::string large = before + std::string(CVProfile::kMaxProfileBytes, ';');
    Write(large);
    EXPECT_EQ(profile.GetProfileStringA("init", "User", "none"), "none");
    EXPECT_EQ(profile.WriteProfileStringA("init", "User", "User1"), FALSE);
    EXPECT_EQ(Read().size(), large.size());

    // A folder that does not exist: nothing is created.
    CVProfile nowhere(Path("missing/DPassword.ini"));
    EXPECT_EQ(nowhere.WriteProfileStringA("init", "User", "User1"), FALSE);
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "missing"));
}

} // namespace
