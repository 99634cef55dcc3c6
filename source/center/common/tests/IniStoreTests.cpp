#include "source/center/common/IniStore.h"

#include "source/center/common/AppUtil.h"
#include "source/center/common/HexCodec.h"
#include "source/center/common/tests/CommonTestSupport.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

using common_test::DataFolder;
using common_test::ReadBytes;

std::string HexLine(const std::string& text) {
    std::string hex;
    CHexCodec::Encode(text, hex);
    return hex + "\r\r\n";
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// FNV-1a over 64 bits from state: a hash anyone can compute. The low bits of its state after a text
// depend only on the low bits before it, so a block that brings them back to where they were can
// be put into a name any number of times.
uint64_t Fnv1a(uint64_t state, std::string_view text) {
    for (const char c : text)
        state = (state ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return state;
}

// 2^bits distinct names whose FNV-1a hashes share their low 22 bits, so that a table of up to
// four million places indexed by them puts them all in one place: the letter "n" and then bits
// blocks, each one of two five-letter blocks that leave those bits as they found them.
std::vector<std::string> CollidingNames(int bits) {
    constexpr uint64_t kLow = (uint64_t{1} << 22) - 1;
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    const uint64_t start = Fnv1a(14695981039346656037ull, "n");
    std::vector<std::string> blocks;
    std::string block(5, ' ');
    const auto search = [&] {
        for (const char a : kLetters)
            for (const char b : kLetters)
                for (const char c : kLetters)
                    for (const char d : kLetters) {
                        block[0] = a, block[1] = b, block[2] = c, block[3] = d;
                        const uint64_t before = Fnv1a(start, std::string_view(block).substr(0, 4));
                        for (const char e : kLetters)
                            if (((Fnv1a(before, std::string_view(&e, 1)) ^ start) & kLow) == 0) {
                                block[4] = e;
                                blocks.push_back(block);
                                if (blocks.size() == 2)
                                    return;
                            }
                    }
    };
    search();
    std::vector<std::string> names;
    if (blocks.size() < 2)
        return names;
    for (uint32_t n = 0; n < (1u << bits); ++n) {
        std::string name = "n";
        for (int bit = 0; bit < bits; ++bit)
            name += blocks[(n >> bit) & 1];
        names.push_back(std::move(name));
    }
    return names;
}

class IniStoreTest : public ::testing::Test {
protected:
    testing_support::TempStation station;
    std::string Path(const char* name) const { return (station.Root() / name).string(); }
};

} // namespace

TEST_F(IniStoreTest, WritesTheExactBytesOfTheFixture) {
    CIniStore store(Path("out.ini"));
    ASSERT_TRUE(store.SetValue("Site1", "Duration", "10", true));
    ASSERT_TRUE(store.WriteFile());
    EXPECT_EQ(ReadBytes(Path("out.ini")), ReadBytes(DataFolder() / "ini" / "site1.ini"));
}

TEST_F(IniStoreTest, ReadsAFileValuesLowerCasedPasswordsKept) {
    CIniStore store((DataFolder() / "ini" / "autolink.ini").string());
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), 2);
    EXPECT_EQ(store.GetSectionName(0), "site1");
    EXPECT_EQ(store.GetSectionName(1), "site2");
    EXPECT_EQ(store.GetValue("SITE1", "NAME"), "admin");
    EXPECT_EQ(store.GetValue("site1", "sndfile"), "c:\\sounds\\alarm.wav");
    EXPECT_EQ(store.GetValueInt("site1", "duration"), 10);
    // A password must reach the site as the operator typed it.
    EXPECT_EQ(store.GetValue("site1", "pwd"), "MiXed9");
    EXPECT_EQ(store.GetValue("site2", "pwd"), "lower");
}

TEST_F(IniStoreTest, SaveAndLoadKeepsEverythingButTheCaseOfOrdinaryValues) {
    CIniStore store(Path("round.ini"));
    store.SetValue("users", "Name1", "Alice", true);
    store.SetValue("alice", "password", "S3cr3T", true);
    store.SetValueInt("alice", "psa", -1, true);
    store.SetValue("empty", "k", "", true);
    ASSERT_TRUE(store.WriteFile());
    // The file holds passwords: owner only.
    EXPECT_EQ(ModeOf(Path("round.ini")), 0600u);

    CIniStore back(Path("round.ini"));
    ASSERT_TRUE(back.ReadFile());
    EXPECT_EQ(back.GetValue("users", "name1"), "alice");
    EXPECT_EQ(back.GetValue("alice", "password"), "S3cr3T");
    EXPECT_EQ(back.GetValueInt("alice", "psa"), -1);
    EXPECT_EQ(back.GetValue("empty", "k"), "");
    EXPECT_EQ(back.GetValueCount("empty"), 1);
}

TEST_F(IniStoreTest, LinesFarPastFourHundredCharactersSurvive) {
    const std::string longValue(700, 'x');
    CIniStore store(Path("long.ini"));
    store.SetValue("s", "k", longValue, true);
    ASSERT_TRUE(store.WriteFile());
    const std::string bytes = ReadBytes(Path("long.ini"));
    EXPECT_EQ(bytes, HexLine("[s]") + HexLine("k=" + longValue));

    CIniStore back(Path("long.ini"));
    ASSERT_TRUE(back.ReadFile());
    EXPECT_EQ(back.GetValue("s", "k"), longValue);
}

TEST_F(IniStoreTest, NamesAreLowerCasedAndFoundWhateverTheCapitals) {
    CIniStore store;
    EXPECT_TRUE(store.SetValue("Name", "Key", "Value", true));
    EXPECT_EQ(store.GetSectionName(0), "name");
    EXPECT_EQ(store.GetValue("NAME", "KEY"), "Value");
    EXPECT_FALSE(store.SetValue("other", "k", "v", false));
    EXPECT_FALSE(store.SetValue("name", "missing", "v", false));
    EXPECT_TRUE(store.SetValue("NAME", "key", "new", false));
    EXPECT_EQ(store.GetValue("name", "key"), "new");
    EXPECT_EQ(store.FindSection("nAmE"), 0);
    EXPECT_EQ(store.FindKey(0, "KEY"), 0);
    EXPECT_EQ(store.FindKey(-1, "key"), -1);
    EXPECT_EQ(store.GetValueCount("nope"), -1);
}

TEST_F(IniStoreTest, LookupErrorsStayUntilTheNextError) {
    CIniStore store;
    store.SetValue("s", "k", "v", true);
    EXPECT_EQ(store.GetValue("missing", "k"), "");
    EXPECT_EQ(store.m_strLastError, "Unable to locate specified key.");
    EXPECT_EQ(store.GetValue("s", "k"), "v");
    EXPECT_EQ(store.m_strLastError, "Unable to locate specified key.");
    EXPECT_EQ(store.GetValue("s", "missing"), "");
    EXPECT_EQ(store.m_strLastError, "Unable to locate specified value.");

    CIniStore byIndex;
    byIndex.SetValue("s", "a", "1", true);
    EXPECT_EQ(byIndex.GetValueAt("s", 0), "1");
    EXPECT_EQ(byIndex.GetValueAt("s", -1), "");
    EXPECT_EQ(byIndex.m_strLastError, "Unable to locate specified value.");
    EXPECT_EQ(byIndex.GetValueAtIndex(-1, "a"), "");
    EXPECT_EQ(byIndex.m_strLastError, "Unable to locate specified key.");
    EXPECT_EQ(byIndex.GetValueAtIndex(0, "a"), "1");
    EXPECT_EQ(byIndex.GetValueAt("s", 5), "");
    EXPECT_EQ(byIndex.GetSectionName(7), "");
}

TEST_F(IniStoreTest, OddStoredLines) {
    // Lines before the first header, a line without '=', a line holding only a carriage return,
    // lower-case hex digits, and a header with doubled brackets (a name with brackets of its own).
    const std::string bytes = HexLine("top=1") + HexLine("[[Sec]]") + HexLine("abc") + "\r\r\n" +
                              "5b613D31\r\r\n" + "\r\n" + HexLine("x=Y");
    station.WriteFile("odd.ini", bytes);
    CIniStore store(Path("odd.ini"));
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), 2);
    EXPECT_EQ(store.GetSectionName(0), "");
    EXPECT_EQ(store.GetValue("", "top"), "1");
    EXPECT_EQ(store.GetSectionName(1), "[sec]");
    // "abc" has no '=': empty key, value without its first character; the carriage-return line
    // then gives that empty key an empty value; "5b61" decodes to 05 61, not "[a"; the empty line
    // is skipped.
    EXPECT_EQ(store.GetValue("[sec]", ""), "");
    EXPECT_EQ(store.GetValueCount("[sec]"), 3);
    EXPECT_EQ(store.GetValue("[sec]", "\x05"
                                      "a"),
              "1");
    EXPECT_EQ(store.FindKey(1, "[a"), -1);
    EXPECT_EQ(store.GetValue("[sec]", "x"), "y");

    store.SetPath(Path("odd2.ini"));
    ASSERT_TRUE(store.WriteFile());
    EXPECT_EQ(ReadBytes(Path("odd2.ini")), HexLine("[]") + HexLine("top=1") + HexLine("[[sec]]") +
                                               HexLine("=") +
                                               HexLine("\x05"
                                                       "a=1") +
                                               HexLine("x=y"));
}

// A section's name is written between one pair of brackets and read back as it was written,
// brackets of its own and all: "[x]" stays "[x]", not "x", through a save and a load.
TEST_F(IniStoreTest, SectionNamesKeepTheirOwnBrackets) {
    const char* names[] = {"[x]", "[[two]]", "[open", "close]", "][", "[]", "]", "plain"};
    CIniStore store(Path("brackets.ini"));
    for (const char* name : names)
        ASSERT_TRUE(store.SetValue(name, "password", std::string("Pw of ") + name, true)) << name;
    ASSERT_TRUE(store.WriteFile());
    EXPECT_EQ(ReadBytes(Path("brackets.ini")).substr(0, HexLine("[[x]]").size()), HexLine("[[x]]"));

    CIniStore back(Path("brackets.ini"));
    ASSERT_TRUE(back.ReadFile());
    ASSERT_EQ(back.GetSectionCount(), static_cast<int>(std::size(names)));
    for (int s = 0; s < back.GetSectionCount(); ++s) {
        EXPECT_EQ(back.GetSectionName(s), names[s]);
        EXPECT_EQ(back.GetValue(names[s], "password"), std::string("Pw of ") + names[s]);
    }
}

// Sections whose keys come in turn (a header met again, or a key added to an earlier section)
// keep each their keys in the order they came, found by name and by place, and the document
// stays the same through overwriting, deleting, a save and a load.
TEST_F(IniStoreTest, SectionsFilledInTurnKeepTheirKeysInOrder) {
    constexpr int kRounds = 6000;
    std::string bytes;
    for (int k = 0; k < kRounds; ++k)
        for (const char* section : {"[a]", "[b]", "[c]"})
            if (section[1] != 'c' || k % 1000 == 0)
                bytes += HexLine(section) +
                         HexLine("k" + std::to_string(k) + "=" + section[1] + std::to_string(k));
    station.WriteFile("turns.ini", bytes);
    CIniStore store(Path("turns.ini"));
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), 3);
    EXPECT_EQ(store.GetValueCount("a"), kRounds);
    EXPECT_EQ(store.GetValueCount("c"), kRounds / 1000);
    for (const int k : {0, 1, 17, 4095, kRounds - 1}) {
        EXPECT_EQ(store.GetValueAt("a", k), "a" + std::to_string(k));
        EXPECT_EQ(store.GetValue("b", "K" + std::to_string(k)), "b" + std::to_string(k));
        EXPECT_EQ(store.FindKey(1, "k" + std::to_string(k)), k);
    }
    EXPECT_EQ(store.GetValueAt("c", 5), "c5000");

    // Values made longer and shorter many times over, keys deleted and added again at the end.
    for (int pass = 0; pass < 40; ++pass)
        for (int k = 0; k < kRounds; k += 3)
            ASSERT_TRUE(
                store.SetValue("a", "k" + std::to_string(k), std::string(size_t(pass % 7) * 9, 'v'), false));
    ASSERT_TRUE(store.DeleteValue("b", "k0"));
    ASSERT_TRUE(store.SetValue("b", "k0", "again", true));
    EXPECT_EQ(store.FindKey(1, "k0"), kRounds - 1);
    EXPECT_EQ(store.FindKey(1, "k1"), 0);
    EXPECT_EQ(store.GetValue("a", "k3"), std::string(size_t(39 % 7) * 9, 'v'));
    EXPECT_EQ(store.GetValue("a", "k4"), "a4");
    ASSERT_TRUE(store.DeleteSection("a"));
    EXPECT_EQ(store.FindSection("b"), 0);
    EXPECT_EQ(store.GetValue("c", "k2000"), "c2000");

    ASSERT_TRUE(store.WriteFile());
    CIniStore back(Path("turns.ini"));
    ASSERT_TRUE(back.ReadFile());
    ASSERT_EQ(back.GetSectionCount(), 2);
    for (const char* section : {"b", "c"}) {
        ASSERT_EQ(back.GetValueCount(section), store.GetValueCount(section));
        for (int k = 0; k < back.GetValueCount(section); ++k)
            ASSERT_EQ(back.GetValueAt(section, k), store.GetValueAt(section, k)) << section << k;
    }
}

TEST_F(IniStoreTest, ALineWithoutEqualsKeepsAllButItsFirstCharacter) {
    station.WriteFile("abc.ini", HexLine("[s]") + HexLine("abc"));
    CIniStore store(Path("abc.ini"));
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(store.GetValue("s", ""), "bc");
}

TEST_F(IniStoreTest, ReadingMergesIntoWhatTheStoreHolds) {
    station.WriteFile("merge.ini", HexLine("[b]") + HexLine("k=file"));
    CIniStore store(Path("merge.ini"));
    store.SetValue("a", "k", "Mine", true);
    store.SetValue("b", "k", "mine", true);
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(store.GetValue("a", "k"), "Mine");
    EXPECT_EQ(store.GetValue("b", "k"), "file");
}

TEST_F(IniStoreTest, DeletingTheLastKeyDropsTheSectionFromTheFile) {
    CIniStore store(Path("del.ini"));
    store.SetValue("gone", "k", "v", true);
    store.SetValue("kept", "k", "v", true);
    EXPECT_TRUE(store.DeleteValue("gone", "k"));
    EXPECT_FALSE(store.DeleteValue("gone", "k"));
    EXPECT_FALSE(store.DeleteValue("nowhere", "k"));
    ASSERT_TRUE(store.WriteFile());
    CIniStore back(Path("del.ini"));
    ASSERT_TRUE(back.ReadFile());
    EXPECT_EQ(back.FindSection("gone"), -1);
    EXPECT_EQ(back.GetSectionCount(), 1);

    EXPECT_TRUE(back.DeleteSection("KEPT"));
    EXPECT_FALSE(back.DeleteSection("kept"));
    back.SetValue("x", "y", "z", true);
    back.Reset();
    EXPECT_EQ(back.GetSectionCount(), 0);
}

TEST_F(IniStoreTest, NumbersInAndOut) {
    CIniStore store;
    store.SetValueInt("n", "i", -42, true);
    store.SetValueFloat("n", "f", 1.5, true);
    store.SetValue("n", "t", " 12abc", true);
    store.SetValue("n", "big", "99999999999", true);
    EXPECT_EQ(store.GetValue("n", "i"), "-42");
    EXPECT_EQ(store.GetValue("n", "f"), "1.500000e+00");
    EXPECT_DOUBLE_EQ(store.GetValueFloat("n", "f"), 1.5);
    EXPECT_EQ(store.GetValueInt("n", "t"), 12);
    EXPECT_EQ(store.GetValueInt("n", "big"), INT32_MAX);
    EXPECT_EQ(store.GetValueInt("n", "missing"), 0);
    EXPECT_EQ(store.GetValueFloat("missing", "f"), 0.0);
}

TEST_F(IniStoreTest, MissingAndUnreadableFiles) {
    CIniStore store(Path("none.ini"));
    store.m_strLastError = "earlier";
    EXPECT_FALSE(store.ReadFile());
    EXPECT_EQ(store.m_strLastError, "earlier");

    std::filesystem::create_directory(station.Root() / "folder.ini");
    CIniStore folder(Path("folder.ini"));
    EXPECT_FALSE(folder.ReadFile());
    EXPECT_EQ(folder.m_strLastError, "Unable to open ini file.");
    EXPECT_FALSE(folder.WriteFile());
}

// A file past the bound is refused unread, with its own error text, and the document is left as
// it was; the bound is far above any real file (a full day log stays well below it).
TEST_F(IniStoreTest, AFilePastTheBoundIsRefusedAndChangesNothing) {
    station.WriteFile("huge.ini", HexLine("[s]") + HexLine("k=file"));
    std::filesystem::resize_file(Path("huge.ini"), CIniStore::kMaxFileBytes + 1);
    CIniStore store(Path("huge.ini"));
    store.SetValue("s", "k", "mine", true);
    EXPECT_FALSE(store.ReadFile());
    EXPECT_EQ(store.m_strLastError, "The ini file is too large.");
    EXPECT_EQ(store.GetSectionCount(), 1);
    EXPECT_EQ(store.GetValue("s", "k"), "mine");

    // A day log at its worst, one section a second with hundred-character texts, fits well.
    const std::string text(100, 't');
    const std::string entry =
        HexLine("[86399]") + HexLine("name=operator") + HexLine("msg=" + text) + HexLine("memo=" + text);
    EXPECT_LT(86400 * entry.size(), CIniStore::kMaxFileBytes / 4 * 3);
}

// Sections and keys are found by name however many there are, also after others were deleted
// before them.
TEST_F(IniStoreTest, LookupsStayRightAcrossManyNamesAndDeletions) {
    // As many sections as a day log can hold, one a second.
    std::string bytes;
    for (int s = 0; s < 86400; ++s)
        bytes += HexLine("[S" + std::to_string(s) + "]") + HexLine("a=" + std::to_string(s)) +
                 HexLine("b=" + std::to_string(-s));
    bytes += HexLine("[wide]");
    for (int k = 0; k < 3000; ++k)
        bytes += HexLine("K" + std::to_string(k) + "=" + std::to_string(k));
    station.WriteFile("many.ini", bytes);
    CIniStore store(Path("many.ini"));
    ASSERT_TRUE(store.ReadFile());
    ASSERT_EQ(store.GetSectionCount(), 86401);
    for (const int s : {0, 1234, 86399}) {
        EXPECT_EQ(store.FindSection("s" + std::to_string(s)), s);
        EXPECT_EQ(store.GetValueInt("S" + std::to_string(s), "B"), -s);
    }
    EXPECT_EQ(store.FindKey(86400, "k2999"), 2999);

    ASSERT_TRUE(store.DeleteSection("s10"));
    EXPECT_EQ(store.FindSection("s10"), -1);
    EXPECT_EQ(store.FindSection("s11"), 10);
    EXPECT_EQ(store.FindSection("wide"), 86399);
    EXPECT_EQ(store.GetValue("s86399", "a"), "86399");
    ASSERT_TRUE(store.DeleteValue("wide", "k0"));
    EXPECT_EQ(store.FindKey(86399, "k0"), -1);
    EXPECT_EQ(store.FindKey(86399, "k1"), 0);
    EXPECT_EQ(store.GetValueAt("wide", 0), "1");
    EXPECT_EQ(store.GetValue("wide", "k2999"), "2999");
    // A section that grows past and shrinks below the keys searched in place.
    for (int k = 0; k < 17; ++k)
        store.SetValue("grow", "g" + std::to_string(k), std::to_string(k), true);
    EXPECT_EQ(store.GetValue("grow", "g16"), "16");
    ASSERT_TRUE(store.DeleteValue("grow", "g3"));
    EXPECT_EQ(store.FindKey(store.FindSection("grow"), "g16"), 15);
    ASSERT_TRUE(store.SetValue("grow", "g3", "back", true));
    EXPECT_EQ(store.FindKey(store.FindSection("grow"), "g3"), 16);
    EXPECT_EQ(store.GetValue("grow", "g4"), "4");
    // A deleted name comes back at the end.
    ASSERT_TRUE(store.SetValue("S10", "a", "again", true));
    EXPECT_EQ(store.FindSection("s10"), 86401);
    ASSERT_TRUE(store.SetValue("wide", "K0", "again", true));
    EXPECT_EQ(store.FindKey(86399, "k0"), 2999);
}

// A site writes the files this reader takes, so it can choose their names. Names chosen to share
// their place in the tables under a hash anyone can compute, as sections and as the keys of one
// section, are still read and found in about the time ordinary names take: a store whose lookups
// walked them all would need minutes for these files.
TEST_F(IniStoreTest, NamesChosenToShareATablePlaceAreReadInLinearTime) {
    const std::vector<std::string> names = CollidingNames(15);
    ASSERT_EQ(names.size(), 32768u);
    ASSERT_EQ(Fnv1a(14695981039346656037ull, names[1]) & 0x3FFFFF,
              Fnv1a(14695981039346656037ull, names[12345]) & 0x3FFFFF);
    struct Case {
        const char* what;
        bool asKeys;
    };
    for (const Case& c : {Case{"sections", false}, Case{"keys of one section", true}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.asKeys ? HexLine("[wide]") : std::string();
        for (size_t n = 0; n < names.size(); ++n)
            bytes += c.asKeys ? HexLine(names[n] + "=" + std::to_string(n))
                              : HexLine("[" + names[n] + "]") + HexLine("k=" + std::to_string(n));
        station.WriteFile("chosen.ini", bytes);
        // In a child, so that a reader gone quadratic fails the test at the limit instead of holding
        // the suite for many minutes; the limit is generous for a sanitizer build on a busy machine.
        const auto end = testing_support::WaitChild(
            testing_support::StartChild([&] {
                CIniStore store(Path("chosen.ini"));
                if (!store.ReadFile())
                    return 2;
                for (const size_t n : {size_t{0}, size_t{777}, names.size() - 1}) {
                    const std::string value =
                        c.asKeys ? store.GetValue("wide", names[n]) : store.GetValue(names[n], "k");
                    if (value != std::to_string(n))
                        return 3;
                }
                const int expected = c.asKeys ? 1 : static_cast<int>(names.size());
                return store.GetSectionCount() == expected ? 0 : 4;
            }),
            std::chrono::seconds(30));
        EXPECT_FALSE(end.timedOut) << "reading took more than half a minute";
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0);
    }
}

TEST_F(IniStoreTest, AReadOnlyFileIsMadeWritableAndPrivate) {
    station.WriteFile("ro.ini", "old");
    ::chmod(Path("ro.ini").c_str(), 0444);
    CIniStore store(Path("ro.ini"));
    store.SetValue("s", "k", "v", true);
    ASSERT_TRUE(store.WriteFile());
    EXPECT_EQ(ReadBytes(Path("ro.ini")), HexLine("[s]") + HexLine("k=v"));
    EXPECT_EQ(ModeOf(Path("ro.ini")), 0600u);
}

TEST_F(IniStoreTest, AWriteThatFailsPartWayKeepsTheOldFile) {
    const std::string old = HexLine("[site1]") + HexLine("pwd=Secret");
    station.WriteFile("autolink.dat", old);
    // In a child whose files may not grow past 200 bytes the new document cannot be written
    // whole, as on a full disk; the accounts already stored must survive.
    const int result = testing_support::RunInChild([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        CIniStore store(Path("autolink.dat"));
        for (int i = 0; i < 20; ++i)
            store.SetValue("site" + std::to_string(i), "pwd", "Another", true);
        return store.WriteFile() ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(Path("autolink.dat")), old);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(station.Root()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(IniStoreTest, PathsAsTheClientBuildsThemFindFilesWhateverTheirCase) {
    station.WriteFile("Data/autolink.dat", HexLine("[s]") + HexLine("k=v"));
    CIniStore store(GetAppDirectory() + "\\DATA\\AutoLink.DAT");
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(store.GetValue("s", "k"), "v");
}

TEST_F(IniStoreTest, ConstructingAStoreMakesTheLogFolders) {
    CIniStore store;
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "Logs"));
    int monthFolders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(station.Root() / "Logs"))
        monthFolders += entry.is_directory() && entry.path().extension() == ".logs";
    EXPECT_EQ(monthFolders, 1);
}
