/*
 * Checks how CSecureChInfo keeps its sixteen 32-bit words in memory and in a file of at least 64
 * bytes, and how that file is fetched from a site after a connection. The first fixture works on
 * files in a temporary station folder. The second adds a logged-in session to the fake site, and
 * runs download, probe, then load or reset. Expected files are built as byte strings, so the tests
 * compare whole contents and not only the words read back.
 */
#include "SessionTestSupport.h"

#include "source/center/common/AppUtil.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceManager.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace session_test;
namespace fs = std::filesystem;

// Builds a file image: the words in host byte order, then zeros up to size. A word that would not
// fit whole is dropped. Words({7, -1, 3}, 100) gives 12 bytes of words and 88 zeros.
std::string Words(std::initializer_list<int32_t> words, size_t size = CSecureChInfo::kFileSize) {
    std::string bytes(size, '\0');
    size_t at = 0;
    for (int32_t w : words) {
        if (at + 4 <= bytes.size())
            std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SecureChannel : public ::testing::Test {
protected:
    fs::path File(const char* name) const { return station.Root() / name; }

    testing_support::TempStation station;
};

TEST_F(SecureChannel, LoadTakesTheFirst64Bytes) {
    CSecureChInfo info;
    Write(File("long.dat"), Words({7, -1, 3}, 100));
    ASSERT_TRUE(info.Load(File("long.dat").string()));
    EXPECT_EQ(info.GetWord(0), 7);
    EXPECT_EQ(info.GetWord(1), -1);
    EXPECT_EQ(info.GetWord(2), 3);
    // Word 15 is the last one, at bytes 60 to 63; the file's remaining 36 bytes are ignored.
    EXPECT_EQ(info.GetWord(15), 0);
    // A short file, or none, leaves the words as they were.
    Write(File("short.dat"), Words({9}, 63));
    EXPECT_FALSE(info.Load(File("short.dat").string()));
    EXPECT_FALSE(info.Load(File("none.dat").string()));
    EXPECT_EQ(info.GetWord(0), 7);
    EXPECT_FALSE(info.ProbeFile(File("short.dat").string()));
    EXPECT_FALSE(info.ProbeFile(File("none.dat").string()));
    EXPECT_TRUE(info.ProbeFile(File("long.dat").string()));
    EXPECT_EQ(info.GetWord(0), 0); // a probe leaves the words clear
}

TEST_F(SecureChannel, WordsAreSetAndSaved) {
    CSecureChInfo info;
    const int32_t value = 0x01020304;
    const std::string path = File("SecureChInfo.dat").string();
    // Indexes run from 0 to 15. Saving is requested in all three refused calls, so the absent file
    // shows that the arguments are checked before anything is written.
    EXPECT_FALSE(info.SetWord(16, &value, path, true));
    EXPECT_FALSE(info.SetWord(-1, &value, path, true));
    EXPECT_FALSE(info.SetWord(0, nullptr, path, true));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(info.SetWord(5, &value, path, false));
    EXPECT_FALSE(fs::exists(path));
    // Saving writes the whole block, so word 5, set earlier in memory only, reaches the file along
    // with word 15.
    EXPECT_TRUE(info.SetWord(15, &value, path, true));
    EXPECT_EQ(testing_support::TempStation::ReadFile(path),
              Words({0, 0, 0, 0, 0, value, 0, 0, 0, 0, 0, 0, 0, 0, 0, value}));
    // A longer file keeps its tail.
    Write(path, std::string(80, 'x'));
    EXPECT_EQ(info.Save(path), CSecureChInfo::kSaved);
    EXPECT_EQ(testing_support::TempStation::ReadFile(path).substr(64), std::string(16, 'x'));
    // Save does not create a missing folder; it reports kNotSaved.
    EXPECT_EQ(info.Save((station.Root() / "missing" / "x.dat").string()), CSecureChInfo::kNotSaved);
    // A reset without saving never touches the disk.
    ASSERT_TRUE(info.Reset(path, false));
    EXPECT_EQ(info.GetWord(5), 0);
    // Word 5 starts at byte 5 * 4 = 20 and still has the value from the last save, although it is
    // now 0 in memory.
    EXPECT_EQ(testing_support::TempStation::ReadFile(path).substr(20, 4), Words({value}, 4));
}

// A save replaces the file whole: a reader that has the old file open keeps reading all of it, and
// a link planted at the name is replaced, its target untouched.
TEST_F(SecureChannel, SavingReplacesTheFileWhole) {
    CSecureChInfo info;
    const int32_t value = 0x0A0B0C0D;
    ASSERT_TRUE(info.SetWord(0, &value, "", false));
    const fs::path path = File("SecureChInfo.dat");
    const std::string old = Words({1, 2, 3}, 80);
    Write(path, old);
    // Opened before the save and read after it. If the save wrote into the same file, this reader
    // would see the new words instead of the old 80 bytes.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_EQ(info.Save(path.string()), CSecureChInfo::kSaved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), old);
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), Words({value}) + old.substr(64));

    const fs::path target = File("elsewhere.dat");
    Write(target, std::string(70, 't'));
    // create_symlink fails if the name already exists, so the regular file has to go first.
    fs::remove(path);
    fs::create_symlink(target, path);
    ASSERT_EQ(info.Save(path.string()), CSecureChInfo::kSaved);
    EXPECT_EQ(testing_support::TempStation::ReadFile(target), std::string(70, 't'));
    EXPECT_FALSE(fs::is_symlink(path));
    // Exactly 64 bytes: the target's last six bytes are not carried over as a tail, unlike those
    // of a regular file.
    EXPECT_EQ(testing_support::TempStation::ReadFile(path), Words({value}));
}

// A new object reads the station root's file, never the one of the folder the process runs in.
TEST_F(SecureChannel, ANewObjectReadsTheStationRootsFile) {
    const fs::path elsewhere = station.Root() / "started-here";
    Write(elsewhere / "SecureChInfo.dat", Words({66}));
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process and must be put back. The checks up to that
    // point are EXPECTs, since a failed ASSERT would return before the restore.
    fs::current_path(elsewhere);
    {
        CSecureChInfo info;
        EXPECT_EQ(info.GetWord(0), 0);
    }
    Write(File("SecureChInfo.dat"), Words({7}));
    {
        CSecureChInfo info;
        EXPECT_EQ(info.GetWord(0), 7);
    }
    fs::current_path(before);
}

// After a connection the site's file is fetched as a setup file, probed, and loaded or reset.
class SecureChannelAfterConnect : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        files = station.Root() / "site-files";
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = files; });
        ASSERT_EQ(session.Connect("127.0.0.1", "Secure"), 0);
        ASSERT_TRUE(session.Login("code", "pw"));
    }
    void TearDown() override {
        // The session ends its link before the base fixture is torn down.
        session.CloseConnect();
        SiteFixture::TearDown();
    }
    // The post-connect steps as the connect procedure runs them.
    void FetchAndLoad(CSecureChInfo& info) {
        // A failed download leaves the words and the local file to whatever they were before;
        // neither probe nor reset runs.
        if (!session.DownloadSetupFile(CSecureChInfo::kFileName, FILE_KIND_SETUP))
            return;
        // The name is appended directly, so the folder string has to end with its separator.
        const std::string path = session.GetSiteFolder() + CSecureChInfo::kFileName;
        // A successful probe only tells that the file is long enough and leaves the words clear,
        // so Load is still needed.
        if (info.ProbeFile(path))
            info.Load(path);
        else
            info.Reset(path, true);
    }

    fs::path files;
    CServiceManager session;
};

TEST_F(SecureChannelAfterConnect, TheSitesWordsAreLoaded) {
    Write(files / "SecureChInfo.dat", Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    CSecureChInfo info;
    FetchAndLoad(info);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(info.GetWord(i), i + 1);
}

TEST_F(SecureChannelAfterConnect, AShortFileIsRewrittenAsZeros) {
    // One byte short of the 64 needed, so the probe fails and the reset branch runs.
    Write(files / "SecureChInfo.dat", std::string(63, '\x5A'));
    CSecureChInfo info;
    const int32_t seven = 7;
    // A new object could already hold 0 here. Starting from 7 makes the later check prove that the
    // reset cleared the word.
    info.SetWord(0, &seven, "", false);
    FetchAndLoad(info);
    EXPECT_EQ(info.GetWord(0), 0);
    EXPECT_EQ(
        testing_support::TempStation::ReadFile(LocalFilePath(session.GetSiteFolder() + "SecureChInfo.dat")),
        std::string(64, '\0'));
}

} // namespace
