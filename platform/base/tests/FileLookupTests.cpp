// Case-insensitive lookup of system files, and the join that keeps foreign names in their folder.
#include "platform/base/FileLookup.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plat;
using testing_support::TempStation;

namespace {

// An ofstream does not create missing folders, so they are made first.
void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).put('x');
}

TEST(FileLookup, FindsAFileWhateverTheSpelling) {
    TempStation station;
    const auto root = station.Root();
    Touch(root / "data" / "Time.inx");
    // The last spelling uses a backslash, which std::filesystem on a POSIX system takes as an
    // ordinary character; ResolvePath has to treat it as a separator.
    for (const char* spelling : {"data/Time.inx", "Data/time.inx", "DATA/TIME.INX", "dAtA\\tImE.iNx"})
        EXPECT_EQ(ResolvePath(root.string() + "/" + spelling), root / "data" / "Time.inx") << spelling;
    EXPECT_EQ(ResolvePath(root / "DATA" / "time.inx"), root / "data" / "Time.inx");
    // The leading backslash stands for the given root, not for the root of the file system.
    EXPECT_EQ(ResolveBelow(root, "\\DATA\\time.inx"), root / "data" / "Time.inx");
}

TEST(FileLookup, ANewFileKeepsTheSpellingFirstGiven) {
    TempStation station;
    const auto root = station.Root();
    std::filesystem::create_directory(root / "data");
    // DATA is found as the existing "data" and takes that spelling, while New.Dat does not exist
    // yet and keeps its own. Once Touch has written it, "new.dat" leads back to "New.Dat".
    const auto created = ResolvePath(root / "DATA" / "New.Dat");
    EXPECT_EQ(created, root / "data" / "New.Dat");
    Touch(created);
    EXPECT_EQ(ResolvePath(root / "Data" / "new.dat"), root / "data" / "New.Dat");
    // Below a missing folder every name keeps its spelling.
    EXPECT_EQ(ResolvePath(root / "Logs" / "Day" / "A.txt"), root / "Logs" / "Day" / "A.txt");
}

TEST(FileLookup, ExactSpellingWinsThenNameOrder) {
    TempStation station;
    const auto root = station.Root();
    // This needs a case-sensitive file system; elsewhere the three names would be one folder.
    for (const char* name : {"data", "Data", "DATA"})
        std::filesystem::create_directory(root / name);
    EXPECT_EQ(ResolvePath(root / "data"), root / "data");
    EXPECT_EQ(ResolvePath(root / "Data"), root / "Data");
    EXPECT_EQ(ResolvePath(root / "DATA"), root / "DATA");
    // No exact match: the first in byte order ("DATA" < "Data" < "data"), every time.
    EXPECT_EQ(ResolvePath(root / "daTA"), root / "DATA");
    // "dATA" has no exact match and resolves to DATA. The lookup does not turn to Data because
    // A.dat is there, so "a.dat" comes back as a new name.
    Touch(root / "Data" / "A.dat");
    EXPECT_EQ(ResolvePath(root / "dATA" / "a.dat"), root / "DATA" / "a.dat"); // the folder is chosen first
}

TEST(FileLookup, RelativePathsAndTextOverloads) {
    TempStation station;
    Touch(station.Root() / "Box.lst");
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back below. The checks in
    // between are EXPECTs, which do not return early and skip that step.
    std::filesystem::current_path(station.Root());
    EXPECT_EQ(ResolvePath("box.LST"), std::filesystem::path("Box.lst"));
    EXPECT_EQ(ResolvePath(std::string("BOX.lst")), std::filesystem::path("Box.lst"));
    // Paths compare element by element, so "./Box.lst" differs from "Box.lst": the leading dot
    // must survive the lookup.
    EXPECT_EQ(ResolvePath(std::string_view("./bOX.lst")), std::filesystem::path("./Box.lst"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(ResolvePath(""), std::filesystem::path());
}

TEST(FileLookup, SafeJoinRefusesNamesThatLeaveTheFolder) {
    const std::filesystem::path folder = "/station/sites";
    const struct {
        // A std::string with an explicit length keeps the NUL inside "a\0b"; a C string would end
        // there and test just "a".
        std::string name;
        bool accepted;
    } cases[] = {
        {"", false},       {".", false},
        {"..", false},     {"/etc/passwd", false},
        {"a/b", false},    {"a\\b", false},
        {"\\x", false},    {"..\\x", false},
        {"../x", false},   {"x/..", false},
        {"c:", false},     {"C:evil", false},
        {"z:\\x", false},  {std::string("a\0b", 3), false},
        {"Box.lst", true}, {"...", true},
        {"..a", true},     {"a..", true},
        {".hidden", true}, {"1:x", true},
        {"a:b:c", false}, // "a:" is a drive prefix
        {"ab:c", true},    {"site 7", true},
    };
    for (const auto& test : cases) {
        // A colon is refused only after a single leading letter: "C:evil" fails, while "1:x" and
        // "ab:c" pass.
        const auto joined = SafeJoin(folder, test.name);
        EXPECT_EQ(joined.has_value(), test.accepted) << '"' << test.name << '"';
        if (joined) {
            EXPECT_EQ(*joined, folder / test.name);
        }
    }
}

TEST(FileLookup, IsWithinComparesWholeNames) {
    struct Case {
        const char* path;
        const char* base;
        bool within;
    };
    // "/st/DizudeX/a" begins with the text of the base but has a different folder name, so a plain
    // prefix comparison would wrongly accept it. The base with a trailing slash must give the same
    // answer as without.
    for (const Case& c :
         {Case{"/st/Dizude", "/st/Dizude", true}, Case{"/st/Dizude/a/b", "/st/Dizude", true},
          Case{"/st/Dizude/a", "/st/Dizude/", true}, Case{"/st/DizudeX/a", "/st/Dizude", false},
          Case{"/st", "/st/Dizude", false}, Case{"/other/Dizude", "/st/Dizude", false},
          Case{"st/Dizude/a", "/st/Dizude", false}})
        EXPECT_EQ(IsWithin(c.path, c.base), c.within) << c.path << " in " << c.base;
}

TEST(FileLookup, EqualsNoCaseIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(EqualsNoCase("Time.inx", "TIME.INX"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_FALSE(EqualsNoCase("Time.inx", "Time.inx "));
    // In Latin-1 these two bytes are the upper and lower case of one letter.
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4")); // code-page letters compare as bytes
    EXPECT_FALSE(EqualsNoCase("[", "{"));       // not letters, even 0x20 apart
}

} // namespace
