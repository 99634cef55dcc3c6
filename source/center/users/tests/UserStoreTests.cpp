// Single users read from a site's user file: the record's fields, the words stored as signed
// decimals, the LOGOUT user, and the files that name no usable user.
#include "source/center/users/UserStore.h"

#include "UsersTestSupport.h"
#include "source/center/common/IniStore.h"

#include <cstring>

namespace {

namespace fs = std::filesystem;

// Writes a user file as the site keeps it: the list, then one section per user.
struct UserLine {
    std::string name;
    // Capitals are useful here, since a password is the text value that comes back with its case.
    std::string password;
    std::string group;
    // The three words are kept as text so that a test can write signed forms such as "-32768" or
    // numbers too large for 16 bits. A "-" here means that the user gets no section.
    std::string camstate;
    std::string psa;
    std::string psa1;
};
// An empty count stands for the true number of users; other text is stored as it is, to build
// files with a wrong count. The function returns nothing because ASSERT_TRUE needs that, and a
// failed write ends this helper but not the test that called it.
void WriteUserFile(const fs::path& path, const std::vector<UserLine>& users, const std::string& count = "") {
    fs::create_directories(path.parent_path());
    CIniStore store(path.string());
    store.SetValue("userinfo", "count", count.empty() ? std::to_string(users.size()) : count, true);
    for (size_t i = 0; i < users.size(); ++i)
        store.SetValue("userinfo", "name" + std::to_string(i + 1), users[i].name, true);
    // The sections follow after the whole list, so a user marked "-" still has a name key.
    for (const UserLine& u : users) {
        if (u.camstate == "-")
            continue; // listed without a section
        store.SetValue(u.name, "password", u.password, true);
        store.SetValue(u.name, "group", u.group, true);
        store.SetValue(u.name, "camstate", u.camstate, true);
        store.SetValue(u.name, "psa", u.psa, true);
        store.SetValue(u.name, "psa1", u.psa1, true);
    }
    ASSERT_TRUE(store.WriteFile());
}

// A record filled with 0x5A stands for output nobody has written. Its texts have no terminator, so
// they must not be read as strings before a call has filled them.
tagUSER_INFO Marked() {
    tagUSER_INFO info;
    std::memset(&info, 0x5A, sizeof info);
    return info;
}
// Comparing the raw bytes means that a partly written record counts as touched too.
bool IsMarked(const tagUSER_INFO& info) {
    const tagUSER_INFO marked = Marked();
    return std::memcmp(&info, &marked, sizeof info) == 0;
}

class UserFileTest : public ::testing::Test {
protected:
    // This builds the path without creating the folder. Tests that do not go through WriteUserFile
    // have to create it before they save.
    fs::path File() const { return station.Root() / "dizude" / "Depot" / "User_Org.Dat"; }
    testing_support::TempStation station;
};

TEST_F(UserFileTest, ReadsOneUsersRecord) {
    WriteUserFile(File(), {{"Alice", "SeCret", "Guards", "5", "-1", "-32768"},
                           {"bob", "pw", "", "65535", "4660", "2"},
                           {"Carol", "x", "", "-", "", ""}});
    struct Case {
        const char* asked;
        int result;
        const char* name; // as asked
        const char* password;
        uint16_t camstate, psa, psa1;
    };
    // The words keep their low 16 bits: "-32768" becomes 0x8000 and "-1" becomes 0xFFFF, while
    // "65535", beyond the signed range, also gives 0xFFFF. "4660" is plain 0x1234.
    const Case cases[] = {
        {"Alice", 1, "Alice", "SeCret", 5, 0xFFFF, 0x8000}, // words as signed decimals
        {"ALICE", 1, "ALICE", "SeCret", 5, 0xFFFF, 0x8000}, // sections ignore case
        {"bob", 1, "bob", "pw", 0xFFFF, 0x1234, 2},         // the low 16 bits of a larger number
        {"Carol", 0, nullptr, nullptr, 0, 0, 0},            // listed, but without a section
        {"Dave", 0, nullptr, nullptr, 0, 0, 0},             // not in the file
        {"logout", 0, nullptr, nullptr, 0, 0, 0},           // only the exact LOGOUT is the logout user
    };
    for (const Case& c : cases) {
        // The record is marked anew in each round, since a hit in an earlier round would have
        // overwritten the pattern that the misses rely on.
        tagUSER_INFO info = Marked();
        ASSERT_EQ(ReadUserRecord(File().string(), c.asked, &info), c.result) << c.asked;
        if (c.result == 0) {
            EXPECT_TRUE(IsMarked(info)) << c.asked << ": output left alone";
            // The cases without a user hold null texts, so the string comparisons below must be
            // skipped for them.
            continue;
        }
        // The name comes from the question and not from the file: asking for "ALICE" finds Alice's
        // section but returns "ALICE".
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.password, c.password) << "a password keeps its case";
        EXPECT_EQ(info.camstate, c.camstate) << c.asked;
        EXPECT_EQ(info.psa, c.psa) << c.asked;
        EXPECT_EQ(info.psa1, c.psa1) << c.asked;
    }
    tagUSER_INFO info{};
    ASSERT_EQ(ReadUserRecord(File().string(), "Alice", &info), 1);
    EXPECT_STREQ(info.group, "guards"); // values other than passwords come back in lower case
}

TEST_F(UserFileTest, TheLogoutUserWithoutValuesHasNoRights) {
    WriteUserFile(File(), {{"Alice", "a", "", "1", "1", "1"}});
    tagUSER_INFO info = Marked();
    // The file has no LOGOUT name and no such section, yet the call succeeds, whereas "Dave" or
    // "logout" gives 0 in the same situation.
    ASSERT_EQ(ReadUserRecord(File().string(), "LOGOUT", &info), 1);
    EXPECT_STREQ(info.name, "LOGOUT");
    EXPECT_STREQ(info.password, "");
    EXPECT_EQ(info.camstate | info.psa | info.psa1, 0);
    // With a section of its own it is read as any user.
    WriteUserFile(File(), {{"LOGOUT", "", "", "3", "0", "0"}});
    ASSERT_EQ(ReadUserRecord(File().string(), "LOGOUT", &info), 1);
    // A 3 can only come from the section; the built-in answer for a missing LOGOUT would be 0.
    EXPECT_EQ(info.camstate, 3);
}

// An unreadable file and a readable file without the user are different cases: the first answers 1
// with an empty record, the second answers 0.
TEST_F(UserFileTest, AnUnreadableFileGivesTheUserWithoutRights) {
    // No file, and a folder in its place: the asked name, no password, no rights.
    for (const bool folder : {false, true}) {
        // The folder takes the file's own name, so opening it as a file fails. The round without
        // it must run first, because the folder stays for the rest of the test.
        if (folder)
            fs::create_directories(File());
        tagUSER_INFO info = Marked();
        // A result of 1 means that the record was filled, not that the user was found. The caller
        // sees the difference in the empty password and the zero words.
        ASSERT_EQ(ReadUserRecord(File().string(), "Alice", &info), 1) << folder;
        EXPECT_STREQ(info.name, "Alice");
        EXPECT_STREQ(info.password, "");
        EXPECT_STREQ(info.group, "");
        EXPECT_EQ(info.camstate | info.psa | info.psa1, 0) << folder;
    }
    // A name the record cannot hold is still no user.
    tagUSER_INFO info = Marked();
    // The name field holds 29 characters and a terminator, so 30 are refused. The folder is still
    // in the file's place, which shows that the length rule also holds when nothing can be read.
    EXPECT_EQ(ReadUserRecord(File().string(), std::string(30, 'n'), &info), 0);
    EXPECT_TRUE(IsMarked(info));
}

TEST_F(UserFileTest, FilesThatNameNoUsableUserGiveNothing) {
    // One marked record serves all the refused calls, and the check after them proves that none
    // wrote to it.
    tagUSER_INFO info = Marked();
    // No path at all, a file whose count is 0 or no number.
    EXPECT_EQ(ReadUserRecord("", "Alice", &info), 0);
    for (const char* count : {"0", "none"}) {
        // Alice's name key and section are both there, so the count alone makes the file unusable.
        WriteUserFile(File(), {{"Alice", "a", "", "1", "1", "1"}}, count);
        EXPECT_EQ(ReadUserRecord(File().string(), "Alice", &info), 0) << count;
    }
    // A name or password the record cannot hold is no user: a cut password would let a shorter
    // one pass.
    const std::string longName(30, 'n');
    WriteUserFile(File(),
                  {{longName, "a", "", "1", "1", "1"}, {"Eve", std::string(20, 'p'), "", "1", "1", "1"}});
    EXPECT_EQ(ReadUserRecord(File().string(), longName, &info), 0);
    // The password field holds 19 characters and a terminator; 20 are one too many, although the
    // name "Eve" itself fits.
    EXPECT_EQ(ReadUserRecord(File().string(), "Eve", &info), 0);
    EXPECT_TRUE(IsMarked(info));
    // The longest that fit are taken whole.
    WriteUserFile(File(),
                  {{std::string(29, 'n'), std::string(19, 'p'), std::string(40, 'g'), "1", "1", "1"}});
    ASSERT_EQ(ReadUserRecord(File().string(), std::string(29, 'n'), &info), 1);
    EXPECT_EQ(std::string(info.password), std::string(19, 'p'));
    // A group of 40 is cut to 29 and the user is kept, unlike a name or password that is too long,
    // which rejects the user.
    EXPECT_EQ(std::string(info.group), std::string(29, 'g')) << "a long group is cut to its field";
}

TEST(UserFileName, FollowsTheVariantAndWhetherTheSiteSentItsOwnList) {
    struct Case {
        int oem, state;
        const char* name;
    };
    // States 1 and 2 both lead to User_Org.Dat and state 0 to User.Dat. Variant 202 stays with
    // User.Dat even in state 1, while 203 follows the plain variant.
    for (const Case& c : {Case{0, 1, "User_Org.Dat"}, Case{0, 2, "User_Org.Dat"}, Case{0, 0, "User.Dat"},
                          Case{202, 1, "User.Dat"}, Case{203, 1, "User_Org.Dat"}})
        EXPECT_STREQ(GetUserFileName(c.oem, c.state), c.name) << c.oem << " " << c.state;
}

// The class adds nothing to the session fixture; it gives these tests a suite name of their own.
class CurrentSiteUsers : public users_test::SiteSessionFixture {};

TEST_F(CurrentSiteUsers, LoadUserRecordReadsTheCurrentSitesFile) {
    tagUSER_INFO info = Marked();
    // This call has to come before Connect, because it tests the answer while no site is current.
    EXPECT_EQ(LoadUserRecord("0000001", "Alice", &info, 0), 0) << "no current site";
    Connect();
    // Both files hold an Alice with different passwords, so the password that comes back tells
    // which file was read.
    WriteUserFile(siteFolder / "User_Org.Dat", {{"Alice", "org", "", "1", "2", "3"}});
    WriteUserFile(siteFolder / "User.Dat", {{"Alice", "plain", "", "4", "5", "6"}});
    struct Case {
        int oem, state;
        const char* password;
    };
    for (const Case& c : {Case{0, 1, "org"}, Case{0, 2, "org"}, Case{0, 0, "plain"}, Case{202, 1, "plain"}}) {
        // The state changes between calls without a new connection, so LoadUserRecord must look it
        // up on each call and not keep the file name from the first.
        contexts.SetExpiryState(0, c.state);
        ASSERT_EQ(LoadUserRecord("0000001", "Alice", &info, c.oem), 1);
        EXPECT_STREQ(info.password, c.password) << c.oem << " " << c.state;
    }
    // The site folder's files are found whatever their spelling.
    fs::rename(siteFolder / "User.Dat", siteFolder / "USER.DAT");
    // State 0 asks for User.Dat, which now exists as USER.DAT. Where file names are
    // case-sensitive, a plain open of the expected name would fail.
    contexts.SetExpiryState(0, 0);
    ASSERT_EQ(LoadUserRecord("0000001", "Alice", &info, 0), 1);
    EXPECT_STREQ(info.password, "plain");
}

// --- the store ---

std::string ReadBytes(const fs::path& path) {
    return testing_support::TempStation::ReadFile(path);
}

// The names come out in list order with duplicates kept, so the tests can check positions as well
// as content.
std::vector<std::string> Names(const CUserStore& store) {
    std::vector<std::string> names;
    for (int i = 0; i < store.GetCount(); ++i)
        names.push_back(store.GetNameAt(i));
    return names;
}

// The record starts zeroed and the copies stop one byte short of the field, so longer texts are
// cut and still end in a terminator. The group stays empty.
tagUSER_INFO Record(const char* name, const char* password, uint16_t camstate, uint16_t psa, uint16_t psa1) {
    tagUSER_INFO info{};
    std::strncpy(info.name, name, sizeof info.name - 1);
    std::strncpy(info.password, password, sizeof info.password - 1);
    info.camstate = camstate;
    info.psa = psa;
    info.psa1 = psa1;
    return info;
}

TEST_F(UserFileTest, TheStoreSavesWhatItLoadedByteForByte) {
    // A file as the client writes it, with the site's version section after the users.
    fs::create_directories(File().parent_path());
    {
        CIniStore file(File().string());
        // The file is built in the key and section order in which the store saves, because the
        // result is compared byte for byte. Names and groups are in lower case since a load
        // returns them so; the password can have a capital.
        file.SetValue("userinfo", "count", "3", true);
        file.SetValue("userinfo", "name1", "admin", true);
        file.SetValue("userinfo", "name2", "guard", true);
        file.SetValue("userinfo", "name3", "logout", true);
        const std::vector<std::vector<std::string>> sections = {
            {"admin", "Top5ecret", "", "-1", "-1", "32"},
            {"guard", "g", "night shift", "-32768", "0", "2"},
            {"logout", "", "", "0", "0", "0"},
        };
        for (const auto& u : sections) {
            file.SetValue(u[0], "password", u[1], true);
            file.SetValue(u[0], "group", u[2], true);
            file.SetValue(u[0], "camstate", u[3], true);
            file.SetValue(u[0], "psa", u[4], true);
            file.SetValue(u[0], "psa1", u[5], true);
        }
        ASSERT_TRUE(file.WriteFile());
    }
    // The copy is taken before the version section goes in, so the comparison at the end also
    // proves that saving leaves that section out.
    const std::string before = ReadBytes(File());
    {
        // The site's version section after the users, which the store does not own.
        CIniStore file(File().string());
        ASSERT_TRUE(file.ReadFile());
        file.SetValue("version", "version", "3", true);
        ASSERT_TRUE(file.WriteFile());
    }
    ASSERT_EQ(ReadUserFileVersion(File().string()), "3");
    CUserStore store;
    ASSERT_EQ(store.LoadFrom(File().string()), 1);
    // The file's "logout" counts as the LOGOUT user although the case differs, so the store does
    // not append its own entry.
    EXPECT_EQ(Names(store), (std::vector<std::string>{"admin", "guard", "logout"}))
        << "LOGOUT is not added twice";
    tagUSER_INFO admin{};
    ASSERT_TRUE(store.GetUser("admin", admin));
    EXPECT_EQ(admin.camstate, 0xFFFF);
    EXPECT_EQ(admin.psa, 0xFFFF);
    EXPECT_STREQ(admin.password, "Top5ecret");
    tagUSER_INFO guard{};
    ASSERT_TRUE(store.GetUser("guard", guard));
    // In memory the word is 0x8000, and saving must turn it back into "-32768". Written unsigned
    // it would be "32768", and the byte comparison below would fail.
    EXPECT_EQ(guard.camstate, 0x8000);
    ASSERT_EQ(store.SaveTo(File().string()), 1);
    EXPECT_EQ(ReadBytes(File()), before) << "the signed words come back as they were, the version is dropped";
    // The saved file has no version section, so the "1" is the answer for a file without one.
    EXPECT_EQ(ReadUserFileVersion(File().string()), "1");
}

TEST_F(UserFileTest, TheStoreKeepsTheFilesListOrderAndOddities) {
    WriteUserFile(File(), {{"ann", "a", "", "1", "0", "0"},
                           {"bob", "b", "", "2", "0", "0"},
                           {"ann", "a", "", "1", "0", "0"}, // listed twice
                           {"cy", "", "", "-", "", ""}});   // listed without a section
    CUserStore store;
    ASSERT_EQ(store.LoadFrom(File().string()), 1);
    // The duplicate ann stays, and LOGOUT is added at the end because the file does not list it.
    EXPECT_EQ(Names(store), (std::vector<std::string>{"ann", "bob", "ann", "cy", "LOGOUT"}));
    tagUSER_INFO cy = Marked();
    // Starting from a marked record shows that GetUser writes the empty password and zero words
    // itself for a user without a section.
    ASSERT_TRUE(store.GetUser("cy", cy));
    EXPECT_STREQ(cy.password, "");
    EXPECT_EQ(cy.camstate | cy.psa | cy.psa1, 0);
    tagUSER_INFO info{};
    // The two readers differ on purpose in this case: the store keeps a listed name so that saving
    // does not lose it, while ReadUserRecord wants a section.
    EXPECT_EQ(ReadUserRecord(File().string(), "cy", &info), 0) << "no section, no user for the reader";

    // PutUser moves a user to the end; the saved name keys follow the list.
    ASSERT_EQ(store.PutUser(Record("bob", "new", 7, 0, 0)), 1);
    // bob leaves the second place and goes behind even LOGOUT, so after saving he is name5 and the
    // entries that followed him have each moved up by one.
    EXPECT_EQ(Names(store), (std::vector<std::string>{"ann", "ann", "cy", "LOGOUT", "bob"}));
    // Removing an unknown name answers -1 and leaves the list alone, as the saved order below
    // confirms.
    EXPECT_EQ(store.RemoveUser("nobody"), -1);
    ASSERT_EQ(store.SaveTo(File().string()), 1);
    CUserStore again;
    ASSERT_EQ(again.LoadFrom(File().string()), 1);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"ann", "ann", "cy", "logout", "bob"}))
        << "the added LOGOUT is saved (and reads back in lower case)";
    // Reading through the other reader checks the file itself and not merely that the store
    // understands its own output.
    ASSERT_EQ(ReadUserRecord(File().string(), "bob", &info), 1);
    EXPECT_STREQ(info.password, "new");
    EXPECT_EQ(info.camstate, 7);
    EXPECT_EQ(ReadUserFileVersion(File().string()), "1") << "the file had no version";
}

// A user whose name has brackets of its own keeps its section, and so its password and rights,
// through a save and a load.
TEST_F(UserFileTest, NamesInBracketsKeepTheirRightsThroughASave) {
    CUserStore store;
    const char* names[] = {"[x]", "[[guard]]", "[open", "close]", "[]"};
    // The camera words run from 1 to 5, so a mix-up between sections shows. None is 0, because 0
    // is what a user with a lost section would get.
    for (uint16_t i = 0; i < std::size(names); ++i)
        store.AddUser(Record(names[i], "pw", uint16_t(i + 1), 0x0F0F, 3));
    fs::create_directories(File().parent_path());
    ASSERT_EQ(store.SaveTo(File().string()), 1);
    CUserStore again;
    ASSERT_EQ(again.LoadFrom(File().string()), 1);
    for (uint16_t i = 0; i < std::size(names); ++i) {
        tagUSER_INFO info{};
        ASSERT_TRUE(again.GetUser(names[i], info)) << names[i];
        EXPECT_EQ(info.camstate, i + 1) << names[i];
        EXPECT_EQ(info.psa, 0x0F0F) << names[i];
        EXPECT_STREQ(info.password, "pw") << names[i];
        // Both readers must translate the name into the same section name, or a user saved by the
        // store would be missing at ReadUserRecord.
        ASSERT_EQ(ReadUserRecord(File().string(), names[i], &info), 1) << names[i];
        EXPECT_EQ(info.camstate, i + 1) << names[i];
    }
}

TEST_F(UserFileTest, NamesThatDifferOnlyInCaseShareOneSection) {
    CUserStore store;
    // In memory the two are separate users, but section names ignore case, so on disk they share
    // one password and one set of words.
    store.AddUser(Record("Kim", "first", 1, 0, 0));
    store.AddUser(Record("kim", "second", 2, 0, 0));
    EXPECT_TRUE(store.Contains("Kim"));
    EXPECT_FALSE(store.Contains("KIM")) << "names compare exactly";
    fs::create_directories(File().parent_path());
    ASSERT_EQ(store.SaveTo(File().string()), 1);
    tagUSER_INFO info{};
    ASSERT_EQ(ReadUserRecord(File().string(), "kim", &info), 1);
    // Sections are written in list order and the second overwrites the first, so swapping the two
    // AddUser calls would change the result.
    EXPECT_STREQ(info.password, "second") << "the later one's values win";
}

TEST_F(UserFileTest, TheStoreCutsTextsToTheirFieldsAndRefusesFilesWithoutUsers) {
    WriteUserFile(File(),
                  {{std::string(40, 'n'), std::string(30, 'p'), std::string(40, 'g'), "1", "0", "0"}});
    CUserStore store;
    ASSERT_EQ(store.LoadFrom(File().string()), 1);
    tagUSER_INFO info{};
    // The store cuts the 40 letters to 29 and keeps the user, where ReadUserRecord would refuse.
    // The password still arrives, so the section is looked up under the full name from the file,
    // before the cut.
    ASSERT_TRUE(store.GetUser(std::string(29, 'n'), info));
    EXPECT_EQ(std::string(info.password), std::string(19, 'p'));
    EXPECT_EQ(std::string(info.group), std::string(29, 'g'));

    for (const char* count : {"0", "none"}) {
        WriteUserFile(File(), {{"ann", "a", "", "1", "0", "0"}}, count);
        CUserStore empty;
        EXPECT_EQ(empty.LoadFrom(File().string()), 0) << count;
        // A refused file leaves the store quite empty; not even LOGOUT is added.
        EXPECT_EQ(empty.GetCount(), 0);
    }
    // A count far beyond the names the file holds takes only what the list section can name.
    WriteUserFile(File(), {{"ann", "a", "", "1", "0", "0"}, {"bob", "b", "", "2", "0", "0"}}, "2000000000");
    CUserStore large;
    ASSERT_EQ(large.LoadFrom(File().string()), 1);
    // The count promises two billion users, but names without a key add no blank entries. Trusting
    // the number would flood the list.
    EXPECT_EQ(Names(large), (std::vector<std::string>{"ann", "bob", "LOGOUT"}));
    fs::remove(File());
    CUserStore missing;
    EXPECT_EQ(missing.LoadFrom(File().string()), 0);
    EXPECT_EQ(missing.GetCount(), 0);
    // A missing file answers "1" just like a file without a version section, so this value does
    // not show that a file exists.
    EXPECT_EQ(ReadUserFileVersion(File().string()), "1");
    // A place that cannot be written is reported.
    fs::create_directories(File());
    // The store whose load failed can still be filled. It gets a user here so that the save below
    // fails because of the folder and not for want of content.
    missing.AddUser(Record("ann", "a", 0, 0, 0));
    EXPECT_EQ(missing.SaveTo(File().string()), 0);
}

TEST_F(CurrentSiteUsers, TheStoreWorksOnTheCurrentSitesFile) {
    CUserStore none;
    // Load takes its path from the current site, so it has nothing to read before Connect.
    EXPECT_EQ(none.Load(), 0) << "no current site";
    Connect();
    // State 0 selects User.Dat, the name under which the test writes its file next.
    contexts.SetExpiryState(0, 0);
    WriteUserFile(siteFolder / "User.Dat", {{"ann", "a", "", "1", "0", "0"}});
    CUserStore store;
    ASSERT_EQ(store.Load(), 1);
    store.AddUser(Record("bob", "b", 0, 0, 0));
    ASSERT_EQ(store.Save(), 1);
    tagUSER_INFO info{};
    // Finding bob through LoadUserRecord shows that Save wrote to the same file that this reader
    // picks for the current site.
    EXPECT_EQ(LoadUserRecord("0000001", "bob", &info, 0), 1);
    EXPECT_EQ(GetUserFileVersion("0000001", 0), "1");
}

} // namespace
