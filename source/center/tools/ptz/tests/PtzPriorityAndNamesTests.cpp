/*
 * Checks three separate rules of the PTZ tools: which AUX button kinds a panel state accepts,
 * which priority a user's requests carry, and which name belongs to a receiver number. The
 * priority tests share a fixture that puts a user file into a temporary site folder. They write
 * that file directly, through the PTZ list or through the users page, then read it back with
 * GetPtzUserPriority, so the three ways to the same file must agree. The PTZ list holds raw
 * pointers, and the tests release them themselves.
 */
#include "source/center/common/IniStore.h"
#include "source/center/tools/ptz/PtzPanelState.h"
#include "source/center/tools/ptz/PtzReceiverName.h"
#include "source/center/tools/ptz/PtzUserPriority.h"
#include "source/center/users/UserPtzPriorities.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(PtzPanelState, AButtonKindOutsideTheSkinnedKindsIsTakenAsLatching) {
    const struct {
        // Kinds 1001 to 1007 are kept. Both neighbours, 1000 and 1008, fall back to 1003 instead
        // of the nearer end of the range.
        int32_t fromFile;
        int32_t taken;
    } cases[] = {{1001, 1001}, {1006, 1006}, {1007, 1007}, {1000, 1003},
                 {1008, 1003}, {0, 1003},    {-1, 1003},   {2147483647, 1003}};
    for (const auto& c : cases) {
        tagPTZ_SPEC record{};
        // The four fields get the same value so that each button's own check is exercised, not
        // just the first one's.
        record.nAux1Kind = c.fromFile;
        record.nAux2Kind = c.fromFile;
        record.nAux3Kind = c.fromFile;
        record.nAux4Kind = c.fromFile;
        CPtzPanelState state;
        state.LoadSpec(record, 0);
        EXPECT_EQ(state.GetAux1Kind(), c.taken) << c.fromFile;
        EXPECT_EQ(state.GetAux2Kind(), c.taken) << c.fromFile;
        EXPECT_EQ(state.GetAux3Kind(), c.taken) << c.fromFile;
        EXPECT_EQ(state.GetAux4Kind(), c.taken) << c.fromFile;
    }
}

class PtzUserPriorities : public ::testing::Test {
protected:
    // The folder ends in a backslash, while the station's files lie under a native path, so the
    // code under test has to cope with the mix.
    std::string Folder() const { return (station.Root() / "dizude" / "SiteA").string() + "\\"; }
    // Writes one section per user with its "priority" key. The folder is created first because a
    // save into a missing folder fails.
    void WriteUsers(const std::vector<std::pair<std::string, std::string>>& users) {
        std::filesystem::create_directories(station.Root() / "dizude" / "SiteA");
        CIniStore ini;
        ini.SetPath(Folder() + kPtzUserFile);
        for (const auto& [name, value] : users)
            ini.SetValue(name, "priority", value, true);
        ASSERT_TRUE(ini.WriteFile());
    }
    // GoogleTest builds a new fixture for each test, so a user file written by one test is not
    // seen by the next.
    testing_support::TempStation station;
};

TEST_F(PtzUserPriorities, TheLookUp) {
    // No file: every named user gets 30, a request without a user name 1.
    EXPECT_EQ(GetPtzUserPriority(Folder(), "admin"), kPtzPriorityNewUser);
    // A request without a user name gets 1, with or without a file.
    EXPECT_EQ(GetPtzUserPriority(Folder(), ""), kPtzPriorityNoUserName);

    // The 99 under the empty name is bait: a look-up that searched the file for "" would answer 99
    // instead of 1.
    WriteUsers({{"Admin", "7"}, {"", "99"}, {"guard", "12abc"}, {"night", ""}});
    const struct {
        const char* user;
        int32_t priority;
    } cases[] = {
        {"admin", 7},   {"ADMIN", 7}, {"Admin", 7}, // names ignore case
        {"", 1},                                    // even with a section of an empty name
        {"guard", 12},                              // the leading digits of the value
        {"night", 0},                               // a value that is no number
        {"visitor", 0},                             // no section for the user
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPtzUserPriority(Folder(), c.user), c.priority) << "'" << c.user << "'";
    // The folder without its trailing separator names the same file.
    std::string bare = Folder();
    bare.pop_back();
    EXPECT_EQ(GetPtzUserPriority(bare, "admin"), 7);
}

TEST_F(PtzUserPriorities, SaveAndLoadKeepNamesPrioritiesAndOrder) {
    CPtzUserPriorityArray list;
    LoadPtzUserPriorities(Folder(), list);
    EXPECT_TRUE(list.empty()) << "no file: no entry";

    // A new entry starts at priority 30 with an empty name, so the caller fills in the name before
    // saving.
    CPtzUserPriority* fresh = CreateDefaultPtzUserPriority();
    EXPECT_EQ(fresh->GetPriority(), 30);
    EXPECT_EQ(fresh->GetUserName(), "");
    fresh->SetUserName("Zed");
    fresh->SetPriority(3);
    CPtzUserPriority* second = CreateDefaultPtzUserPriority();
    second->SetUserName("Admin");
    second->SetPriority(45);
    list = {fresh, second};
    std::filesystem::create_directories(station.Root() / "dizude" / "SiteA");
    ASSERT_TRUE(SavePtzUserPriorities(Folder(), list));
    // The list is emptied before the load below, so what it holds afterwards can only come from
    // the file.
    ClearPtzUserPriorities(list);
    EXPECT_TRUE(list.empty());

    // The file holds passwords' neighbours: its owner alone reads it.
    struct stat st {};
    const std::string path = (station.Root() / "dizude" / "SiteA" / kPtzUserFile).string();
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 0077 covers the permission bits of group and others; all six must be clear.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    LoadPtzUserPriorities(Folder(), list);
    ASSERT_EQ(list.size(), 2u);
    // Names come back in lower case, "Zed" as "zed", and in the order saved: sorting would put
    // "admin" first.
    EXPECT_EQ(list[0]->GetUserName(), "zed");
    EXPECT_EQ(list[0]->GetPriority(), 3);
    EXPECT_EQ(list[1]->GetUserName(), "admin");
    EXPECT_EQ(list[1]->GetPriority(), 45);

    // Starts at 7, which is no valid result here, so the index must really be written: the
    // position when found, -1 when not.
    int index = 7;
    EXPECT_EQ(FindPtzUserPriorityIndex("ADMIN", list, index), list[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindPtzUserPriority("Zed", list), list[0]);
    EXPECT_EQ(FindPtzUserPriorityIndex("nobody", list, index), nullptr);
    EXPECT_EQ(index, -1);

    // A save replaces the file: a user no longer listed is gone.
    delete list[0];
    // Erasing drops only the pointer, which is why the entry is deleted first.
    list.erase(list.begin());
    ASSERT_TRUE(SavePtzUserPriorities(Folder(), list));
    ClearPtzUserPriorities(list);
    // The file exists but no longer lists "zed", so the answer is 0, not the 30 given when there
    // is no file.
    EXPECT_EQ(GetPtzUserPriority(Folder(), "zed"), 0);
    EXPECT_EQ(GetPtzUserPriority(Folder(), "admin"), 45);
}

// The users page's list is this one: each user it holds has the priority his requests send, a
// section without the key included, and what it saves the look-up reads.
TEST_F(PtzUserPriorities, TheUsersPagesListAnswersAsTheLookUp) {
    WriteUsers({{"Admin", "7"}, {"guard", "12abc"}, {"night", ""}});
    {
        CIniStore ini;
        ini.SetPath(Folder() + kPtzUserFile);
        // The file is read before the new section is added, so that writing it back keeps the
        // three users already there.
        ASSERT_TRUE(ini.ReadFile());
        ini.SetValue("porter", "level", "5", true); // a section without "priority"
        ASSERT_TRUE(ini.WriteFile());
    }
    const auto page = MakeFilePtzPriorities();
    page->Load(Folder());
    const struct {
        const char* user;
        // An empty optional means the user is not listed. The look-up gives 0 both for such a user
        // and for a listed one without a number, so the two are compared only for held users.
        std::optional<int> held;
    } cases[] = {
        {"admin", 7}, {"ADMIN", 7}, {"guard", 12}, {"night", 0}, {"porter", 0}, {"visitor", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(page->Find(c.user), c.held);
        if (c.held) {
            EXPECT_EQ(*c.held, GetPtzUserPriority(Folder(), c.user));
        }
    }

    // Changed, added and removed, then saved: the requests send what the page shows.
    page->Set("Guard", 20);
    page->Set("visitor", IUserPtzPriorities::kDefaultPriority);
    page->Remove("night");
    ASSERT_TRUE(page->Save(Folder()));
    const struct {
        const char* user;
        int32_t sent;
    } saved[] = {{"admin", 7}, {"guard", 20}, {"visitor", 30}, {"night", 0}, {"porter", 0}};
    // "Guard" was set with a capital and must change the existing "guard", from 12 to 20.
    for (const auto& c : saved)
        EXPECT_EQ(GetPtzUserPriority(Folder(), c.user), c.sent) << c.user;
    const auto again = MakeFilePtzPriorities();
    again->Load(Folder());
    // A second page is needed to prove the removal: the look-up's 0 for "night" would be the same
    // if the section had stayed without a number.
    EXPECT_EQ(again->Find("night"), std::nullopt);
    EXPECT_EQ(again->Find("visitor"), 30);
}

TEST_F(PtzUserPriorities, ASaveThatCannotWriteAnswersFalse) {
    CPtzUserPriorityArray list = {CreateDefaultPtzUserPriority()};
    list[0]->SetUserName("admin");
    // The site folder does not exist.
    EXPECT_FALSE(SavePtzUserPriorities((station.Root() / "no" / "such").string() + "\\", list));
    // A failed save leaves the entries with the caller, who still has to release them.
    ClearPtzUserPriorities(list);
}

TEST(PtzReceiverName, Rows) {
    // The variant matters for number 0: 4 and 14 have names of their own, while 0 and 100 give the
    // common one.
    constexpr int kDefaultSkin = 100;
    const struct {
        int number;
        int variant;
        const char* name;
    } cases[] = {
        {0, kDefaultSkin, "Garrowin: KRE-301"},
        {0, 4, "PXU-520 RX"},
        {0, 14, "VRN427YQ-R RX"},
        {0, 0, "Garrowin: KRE-301"},
        {1, kDefaultSkin, ""},
        {2, kDefaultSkin, "Kalatel"},
        {11, kDefaultSkin, ""},
        {20, kDefaultSkin, "Pelco: D"},
        {27, 4, "Sensormantic: RAS-716LS"},
        {68, kDefaultSkin, "Sensormatic Universal"},
        {69, kDefaultSkin, ""},
        {70, kDefaultSkin, "Torvel: QMB-400"},
        {75, kDefaultSkin, ""},
        {79, kDefaultSkin, "Pelco: P"},
        {81, kDefaultSkin, "Pentrix: SD: 2400"},
        {82, kDefaultSkin, ""},
        {-1, kDefaultSkin, ""},
        {100000, kDefaultSkin, ""},
    };
    for (const auto& c : cases) {
        // The old text shows that a number without a name empties the string instead of leaving it
        // as it was.
        std::string name = "stale";
        GetPtzReceiverName(c.number, name, c.variant);
        EXPECT_EQ(name, c.name) << c.number << " with variant " << c.variant;
    }
    // Only the four numbers inside the table lack a name.
    int unnamed = 0;
    // The rows above name the four: 1, 11, 69 and 75. Number 0 is left out because its name
    // depends on the variant.
    for (int n = 1; n < kPtzReceiverCount; ++n) {
        std::string name;
        GetPtzReceiverName(n, name, kDefaultSkin);
        unnamed += name.empty();
    }
    EXPECT_EQ(unnamed, 4);
}

} // namespace
