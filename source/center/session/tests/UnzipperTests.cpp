#include "source/center/common/AppUtil.h"
#include "source/center/session/Unzipper.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"
#include "testing/fakesite/ZipPackage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// Sets the uncompressed size that each entry declares, in order, in its local header and in the
// central directory alike.
void DeclareSizes(const fs::path& archive, const std::vector<uint32_t>& sizes) {
    std::string bytes = TempStation::ReadFile(archive);
    for (const auto& [signature, offset] : {std::pair{"PK\x03\x04", 22}, std::pair{"PK\x01\x02", 24}}) {
        size_t at = 0;
        for (const uint32_t size : sizes) {
            at = bytes.find(signature, at);
            ASSERT_NE(at, std::string::npos);
            for (int i = 0; i < 4; ++i)
                bytes[at + size_t(offset + i)] = static_cast<char>(size >> (8 * i));
            at += 4;
        }
    }
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

class Unzipper : public ::testing::Test {
protected:
    void SetUp() override {
        archive = (station.Root() / "in" / "package.zip").string();
        ASSERT_TRUE(fakesite::MakeZipPackage(
            archive, {{"dir/sub/x.txt", "x bytes"}, {"top.TXT", "top"}, {"dir/readme.md", "read me"}}));
    }
    TempStation station;
    std::string archive;
};

// Every entry lands below the folder with its path, or without it under its file name alone.
TEST_F(Unzipper, WithAndWithoutTheIgnorePathFlag) {
    const std::string kept = (station.Root() / "kept").string();
    const std::string flat = (station.Root() / "flat").string();
    ASSERT_TRUE(UnzipArchive(archive.c_str(), kept.c_str(), false));
    EXPECT_EQ(Listing(kept),
              (std::vector<std::string>{"dir", "dir/readme.md", "dir/sub", "dir/sub/x.txt", "top.TXT"}));
    ASSERT_TRUE(UnzipArchive(archive.c_str(), flat.c_str(), true));
    EXPECT_EQ(Listing(flat), (std::vector<std::string>{"readme.md", "top.TXT", "x.txt"}));
    EXPECT_EQ(TempStation::ReadFile(fs::path(flat) / "x.txt"), "x bytes");

    // One entry at a time, into the default output folder (the archive's path without ".zip").
    CUnzipper unzipper(archive.c_str());
    EXPECT_EQ(unzipper.GetOutputFolder(), (station.Root() / "in" / "package").string());
    ASSERT_TRUE(unzipper.GotoFile("DIR\\SUB\\X.TXT", false));
    ASSERT_TRUE(unzipper.UnzipFile(nullptr, true));
    EXPECT_EQ(Listing(station.Root() / "in" / "package"), std::vector<std::string>{"x.txt"});
}

// Entries are found by index, name (with or without their path) and extension; the information
// carries the name with '\', the sizes and the DOS date, which becomes the file's time.
TEST_F(Unzipper, FindsEntriesAndReportsTheirDates) {
    CUnzipper unzipper(archive.c_str());
    ASSERT_TRUE(unzipper.IsOpen());
    EXPECT_EQ(unzipper.GetFileCount(), 3);
    UZ_FILEINFO info{};
    ASSERT_TRUE(unzipper.GotoFile(2));
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_STREQ(info.szFileName, "dir\\readme.md");
    EXPECT_EQ(info.dwUncompressedSize, 7u);
    EXPECT_FALSE(info.bFolder);
    // 2024-06-15 12:30:00: ((2024 - 1980) << 9 | 6 << 5 | 15) << 16 | 12 << 11 | 30 << 5.
    EXPECT_EQ(info.dwDosDate, ((44u << 9 | 6u << 5 | 15u) << 16) | (12u << 11 | 30u << 5));
    EXPECT_FALSE(unzipper.GotoFile(3));
    EXPECT_FALSE(unzipper.GotoFile("x.txt", false));
    ASSERT_TRUE(unzipper.GotoFile("X.txt", true));
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_STREQ(info.szFileName, "dir\\sub\\x.txt");
    ASSERT_TRUE(unzipper.GotoFirstFile("txt"));
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_STREQ(info.szFileName, "dir\\sub\\x.txt");
    ASSERT_TRUE(unzipper.GotoNextFile(".txt"));
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_STREQ(info.szFileName, "top.TXT");
    EXPECT_FALSE(unzipper.GotoNextFile("txt"));

    const fs::path out = station.Root() / "dated";
    ASSERT_TRUE(unzipper.UnzipTo(out.string().c_str()));
    struct stat st {};
    ASSERT_EQ(::stat((out / "top.TXT").c_str(), &st), 0);
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2024);
    EXPECT_EQ(local.tm_mon + 1, 6);
    EXPECT_EQ(local.tm_mday, 15);
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_min, 30);
}

// An archive with one hostile entry is refused whole, with or without the flag, and leaves
// nothing; nothing open, an empty archive and a file in place of the folder fail.
TEST_F(Unzipper, RefusesHostileArchivesAndBadTargets) {
    const std::string hostile = (station.Root() / "in" / "hostile.zip").string();
    for (const std::string name : {"../evil.txt", "/abs.txt", "a/../../evil.txt", "C:\\evil.txt"}) {
        ASSERT_TRUE(fakesite::MakeZipPackage(hostile, {{"good.txt", "good"}, {name, "evil"}})) << name;
        const fs::path out = station.Root() / "out";
        for (const bool flag : {false, true}) {
            EXPECT_FALSE(UnzipArchive(hostile.c_str(), out.string().c_str(), flag)) << name;
            EXPECT_EQ(Listing(out), std::vector<std::string>{}) << name;
        }
        CUnzipper one(hostile.c_str());
        ASSERT_TRUE(one.GotoFile(1));
        EXPECT_FALSE(one.UnzipFile(out.string().c_str(), true)) << name;
        EXPECT_FALSE(fs::exists(station.Root() / "evil.txt"));
    }

    // Archives past the bounds, by what they declare (an entry of 4 GiB, two of 1.5 GiB together,
    // one entry too many), and entries that hold more or less than they declare: each refused
    // whole, with or without the flag, writing nothing, not even the target folder.
    const std::string big = (station.Root() / "in" / "big.zip").string();
    const std::vector<fakesite::ZipEntry> pair{{"good.txt", "good"}, {"dir/second.txt", "second"}};
    std::vector<fakesite::ZipEntry> many;
    for (size_t i = 0; i <= kMaxUnzipEntries; ++i)
        many.push_back({"f" + std::to_string(i), ""});
    const struct {
        const char* what;
        std::vector<fakesite::ZipEntry> entries;
        std::vector<uint32_t> declared;
        bool secondRefused; // the second entry alone too
    } tooBig[] = {
        {"an entry past the bound", pair, {4, 0xFFFFFFFFu}, true},
        {"entries past the bound together", pair, {0x60000000u, 0x60000000u}, true},
        {"one entry too many", many, {}, false},
        {"more bytes than declared", pair, {4, 3}, true},
        {"fewer bytes than declared", pair, {4, 7}, true},
    };
    for (const auto& c : tooBig) {
        ASSERT_TRUE(fakesite::MakeZipPackage(big, c.entries)) << c.what;
        DeclareSizes(big, c.declared);
        const fs::path out = station.Root() / "big";
        for (const bool flag : {false, true}) {
            EXPECT_FALSE(UnzipArchive(big.c_str(), out.string().c_str(), flag)) << c.what;
            EXPECT_FALSE(fs::exists(out)) << c.what;
        }
        CUnzipper second(big.c_str());
        ASSERT_TRUE(second.GotoFile(1));
        EXPECT_EQ(second.UnzipFile(out.string().c_str(), false), !c.secondRefused) << c.what;
        EXPECT_EQ(fs::exists(out), !c.secondRefused) << c.what;
        second.Close();
        fs::remove_all(out);
    }

    CUnzipper none;
    EXPECT_FALSE(none.UnzipTo(station.Root().string().c_str()));
    EXPECT_FALSE(none.Unzip());
    EXPECT_EQ(none.GetFileCount(), 0);
    EXPECT_FALSE(none.OpenZip(""));
    const std::string empty = (station.Root() / "in" / "empty.zip").string();
    ASSERT_TRUE(fakesite::MakeZipPackage(empty, {}));
    EXPECT_FALSE(UnzipArchive(empty.c_str(), (station.Root() / "e").string().c_str(), false));

    const fs::path file = station.WriteFile("plain", "x");
    CUnzipper unzipper(archive.c_str());
    EXPECT_FALSE(unzipper.SetOutputFolder(file.string().c_str()));
    EXPECT_FALSE(unzipper.UnzipTo(file.string().c_str()));
    const std::string chosen = (station.Root() / "chosen").string();
    ASSERT_TRUE(unzipper.SetOutputFolder(chosen.c_str()));
    EXPECT_TRUE(fs::is_directory(chosen));
    ASSERT_TRUE(unzipper.Unzip(true));
    EXPECT_EQ(Listing(chosen), (std::vector<std::string>{"readme.md", "top.TXT", "x.txt"}));
    EXPECT_TRUE(unzipper.Close());
    EXPECT_FALSE(unzipper.IsOpen());
}

// A rename into place that fails (here the last entry's place is a folder) takes back every file
// already placed: the files they replaced return and new ones go, so the target is as it was.
TEST_F(Unzipper, AnUnpackThatCannotPlaceEveryFileChangesNothing) {
    const fs::path out = station.Root() / "placed";
    station.WriteFile("placed/top.TXT", "old top");
    station.WriteFile("placed/dir/readme.md/inside", "a folder's file");
    const std::vector<std::string> before = Listing(out);
    for (const bool viaFile : {false, true}) {
        if (viaFile) {
            // One entry alone, into a place that is a folder.
            CUnzipper one(archive.c_str());
            ASSERT_TRUE(one.GotoFile(2));
            EXPECT_FALSE(one.UnzipFile(out.string().c_str(), false));
        } else {
            EXPECT_FALSE(UnzipArchive(archive.c_str(), out.string().c_str(), false));
        }
        EXPECT_EQ(Listing(out), before) << viaFile;
        EXPECT_EQ(TempStation::ReadFile(out / "top.TXT"), "old top") << viaFile;
        EXPECT_EQ(TempStation::ReadFile(out / "dir" / "readme.md" / "inside"), "a folder's file") << viaFile;
    }
    // The same archive where nothing is in the way replaces the old file.
    fs::remove_all(out / "dir");
    ASSERT_TRUE(UnzipArchive(archive.c_str(), out.string().c_str(), false));
    EXPECT_EQ(TempStation::ReadFile(out / "top.TXT"), "top");
    EXPECT_EQ(Listing(out),
              (std::vector<std::string>{"dir", "dir/readme.md", "dir/sub", "dir/sub/x.txt", "top.TXT"}));
}

// An unpack killed part way (here by the file-size limit, in a child) leaves its temporary file;
// the next start removes it and its record, and nothing else.
TEST_F(Unzipper, TheTemporaryFilesOfAKilledUnpackGoAtTheNextStart) {
    const fs::path big = station.Root() / "in" / "large.zip";
    ASSERT_TRUE(
        fakesite::MakeZipPackage(big, {{"first.txt", "first"}, {"large.mdb", std::string(1 << 20, 'd')}}));
    const fs::path out = station.Root() / "qtx";
    station.WriteFile("qtx/kept.mdb", "kept");
    const testing_support::ChildEnd end = testing_support::WaitChild(testing_support::StartChild([&] {
        const rlimit limit{256 * 1024, 256 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return UnzipArchive(big.c_str(), out.string().c_str(), false) ? 1 : 0;
    }));
    ASSERT_EQ(end.signal, SIGXFSZ) << "the child was to be killed while writing";
    const fs::path records = station.Root() / kUnpackRecordFolder;
    std::vector<std::string> left = Listing(out);
    ASSERT_EQ(left.size(), 4u); // kept.mdb, the staging folder and its two files
    EXPECT_EQ(left[0].rfind(".unpack-", 0), 0u);
    EXPECT_EQ(Listing(records).size(), 1u);

    RemoveUnpackLeftovers();
    EXPECT_EQ(Listing(out), std::vector<std::string>{"kept.mdb"});
    EXPECT_EQ(Listing(records), std::vector<std::string>{});
    EXPECT_EQ(TempStation::ReadFile(out / "kept.mdb"), "kept");
}

// The file of the archive at which the child below ends, as a kill would end it.
size_t g_endAtFile = 0;

// An unpack killed while it puts its files in place, at each file between the set-aside of the
// file it replaces and its own rename into place, where the old file stands only in the staging
// folder: the next start puts back every file the unpack replaced and takes away every file and
// folder it added, so the folder holds exactly what it held before.
TEST_F(Unzipper, AnUnpackKilledWhileItPutsItsFilesInPlaceIsTakenBackAtTheNextStart) {
    const fs::path out = station.Root() / "placed";
    const fs::path records = station.Root() / kUnpackRecordFolder;
    // The archive holds dir/sub/x.txt (new, in a new folder), top.TXT and dir/readme.md (both
    // replacing a file), in that order.
    for (size_t file = 0; file < 3; ++file) {
        SCOPED_TRACE(file);
        fs::remove_all(out);
        station.WriteFile("placed/top.TXT", "old top");
        station.WriteFile("placed/dir/readme.md", "old readme");
        station.WriteFile("placed/other.txt", "not in the archive");
        const std::vector<std::string> before = Listing(out);
        g_endAtFile = file;
        const testing_support::ChildEnd end = testing_support::WaitChild(testing_support::StartChild([&] {
            SetUnpackCommitHookForTests([](size_t placing) {
                if (placing == g_endAtFile)
                    ::_exit(7);
            });
            return UnzipArchive(archive.c_str(), out.string().c_str(), false) ? 1 : 0;
        }));
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.code, 7) << "the child was to end inside the commit";
        if (file == 1) {
            ASSERT_FALSE(fs::exists(out / "top.TXT")) << "the old file stands only in the staging folder";
        }

        RemoveUnpackLeftovers();
        EXPECT_EQ(Listing(out), before);
        EXPECT_EQ(TempStation::ReadFile(out / "top.TXT"), "old top");
        EXPECT_EQ(TempStation::ReadFile(out / "dir" / "readme.md"), "old readme");
        EXPECT_EQ(TempStation::ReadFile(out / "other.txt"), "not in the archive");
        EXPECT_EQ(Listing(records), std::vector<std::string>{});
    }
    // Nothing was left behind that would hinder the unpack when it runs whole.
    ASSERT_TRUE(UnzipArchive(archive.c_str(), out.string().c_str(), false));
    EXPECT_EQ(TempStation::ReadFile(out / "top.TXT"), "top");
    EXPECT_EQ(TempStation::ReadFile(out / "dir" / "sub" / "x.txt"), "x bytes");
}

// What an unpack flushed to the disk and when it began to put its files in place, in order.
std::vector<std::string> g_diskEvents;

// Every staged file and the list of destinations reach the disk, with the entries of the folders
// that lead a start to them (the staging folder, the target that holds it, the record and its
// folder), before the first rename puts a file in place: a power cut during the renames leaves the
// list that takes them back.
TEST_F(Unzipper, TheCommitsListIsOnTheDiskBeforeTheFirstRename) {
    const fs::path out = station.Root() / "flushed";
    station.WriteFile("flushed/top.TXT", "old top");
    g_diskEvents.clear();
    SetUnpackFlushHookForTests([](const char* path) { g_diskEvents.push_back(path); });
    SetUnpackCommitHookForTests(
        [](size_t placing) { g_diskEvents.push_back("place " + std::to_string(placing)); });
    const bool unpacked = UnzipArchive(archive.c_str(), out.string().c_str(), false);
    SetUnpackFlushHookForTests(nullptr);
    SetUnpackCommitHookForTests(nullptr);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(TempStation::ReadFile(out / "top.TXT"), "top");

    const auto firstPlace = std::find(g_diskEvents.begin(), g_diskEvents.end(), "place 0");
    ASSERT_NE(firstPlace, g_diskEvents.end());
    const std::vector<std::string> before(g_diskEvents.begin(), firstPlace);
    const auto flushed = [&](const std::function<bool(const fs::path&)>& what) {
        return std::find_if(before.begin(), before.end(), [&](const std::string& p) { return what(p); }) !=
               before.end();
    };
    const auto journal = std::find_if(before.begin(), before.end(), [](const std::string& p) {
        return fs::path(p).filename() == "commit";
    });
    ASSERT_NE(journal, before.end()) << "the list of destinations is flushed before the first rename";
    const fs::path staging = fs::path(*journal).parent_path();
    EXPECT_EQ(staging.parent_path(), out);
    for (const char* file : {"0", "1", "2"})
        EXPECT_TRUE(flushed([&](const fs::path& p) { return p == staging / file; }))
            << "staged file " << file;
    EXPECT_TRUE(std::find(journal, before.end(), staging.string()) != before.end())
        << "the staging folder's entries, after the list was written";
    EXPECT_TRUE(flushed([&](const fs::path& p) { return p == out; }))
        << "the target, which holds the staging folder";
    EXPECT_TRUE(flushed([&](const fs::path& p) { return p == station.Root() / kUnpackRecordFolder; }))
        << "the record folder";
    EXPECT_TRUE(flushed([&](const fs::path& p) {
        return p.parent_path() == station.Root() / kUnpackRecordFolder;
    })) << "the record";
}

// A running unpack's record is locked: a start meanwhile (another copy) leaves it and its files.
TEST_F(Unzipper, TheRecordOfARunningUnpackIsLeftAlone) {
    const fs::path records = station.Root() / kUnpackRecordFolder;
    const fs::path staging = station.Root() / "qtx" / ".unpack-abcdef";
    station.WriteFile("qtx/.unpack-abcdef/0", "partial");
    station.WriteFile(fs::path(kUnpackRecordFolder) / "abcdef", staging.string());
    const int held = ::open((records / "abcdef").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A record that names anything but a staging folder removes only itself.
    station.WriteFile(fs::path(kUnpackRecordFolder) / "other1", (station.Root() / "qtx").string());
    RemoveUnpackLeftovers();
    EXPECT_EQ(TempStation::ReadFile(staging / "0"), "partial");
    EXPECT_EQ(Listing(records), std::vector<std::string>{"abcdef"});
    ::close(held);
    RemoveUnpackLeftovers();
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(fs::is_directory(station.Root() / "qtx"));
    EXPECT_EQ(Listing(records), std::vector<std::string>{});
}

} // namespace
