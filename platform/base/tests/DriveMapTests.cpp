// The drive map: letters name folders, by default below the station root, else as the settings say.
#include "platform/base/DriveMap.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace plat;
using testing_support::TempStation;

namespace {

TEST(DriveMap, DefaultFolderIsBelowTheStationRoot) {
    TempStation station;
    EXPECT_EQ(DriveFolder('c'), station.Root() / "drives" / "c");
    EXPECT_EQ(DriveFolder('C'), station.Root() / "drives" / "c");
    EXPECT_EQ(DriveFolder('1'), std::filesystem::path());
    EXPECT_EQ(DriveFolder(':'), std::filesystem::path());
    EXPECT_TRUE(LocalDrives().empty());
    std::filesystem::create_directories(station.Root() / "drives" / "e");
    std::filesystem::create_directories(station.Root() / "drives" / "c");
    EXPECT_EQ(LocalDrives(), (std::vector<char>{'C', 'E'}));
}

TEST(DriveMap, AMappedLetterFollowsTheSetting) {
    TempStation station;
    const auto elsewhere = station.Root() / "disks" / "second";
    ASSERT_TRUE(SetDriveFolder('d', elsewhere));
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\Drives", "D"), elsewhere.string());
    EXPECT_EQ(DriveFolder('D'), elsewhere);
    EXPECT_TRUE(LocalDrives().empty()); // not there yet
    std::filesystem::create_directories(elsewhere);
    EXPECT_EQ(LocalDrives(), std::vector<char>{'D'});
    EXPECT_EQ(ToLocalPath("d:\\vdb\\x"), elsewhere / "vdb" / "x");
    // A relative folder in the setting is below the station root.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\Drives", "F", "mnt/f"), kRegOk);
    EXPECT_EQ(DriveFolder('f'), station.Root() / "mnt" / "f");
    // An empty folder gives the letter its default back.
    ASSERT_TRUE(SetDriveFolder('D', {}));
    EXPECT_EQ(DriveFolder('d'), station.Root() / "drives" / "d");
    EXPECT_FALSE(SetDriveFolder('?', elsewhere));
}

TEST(DriveMap, WindowsPathsBecomeLocalPaths) {
    TempStation station;
    const auto root = station.Root();
    EXPECT_EQ(ToLocalPath("C:\\vdb\\Site\\Box.lst"), root / "drives" / "c" / "vdb" / "Site" / "Box.lst");
    EXPECT_EQ(ToLocalPath("\\data\\A.dat"), root / "data" / "A.dat");
    EXPECT_EQ(ToLocalPath("data\\A.dat"), root / "data" / "A.dat");
    // What exists is found whatever the spelling in the record.
    std::filesystem::create_directories(root / "drives" / "c" / "VDB" / "site");
    std::ofstream(root / "drives" / "c" / "VDB" / "site" / "box.lst").put('x');
    std::filesystem::create_directories(root / "Data");
    EXPECT_EQ(ToLocalPath("C:\\vdb\\Site\\Box.lst"), root / "drives" / "c" / "VDB" / "site" / "box.lst");
    EXPECT_EQ(ToLocalPath("\\data\\A.dat"), root / "Data" / "A.dat");
    // A record's path never leaves its drive: ".." stops at the drive's root, as on Windows.
    EXPECT_EQ(ToLocalPath("c:\\vdb\\..\\..\\..\\etc\\passwd"), root / "drives" / "c" / "etc" / "passwd");
    EXPECT_EQ(ToLocalPath("\\..\\outside"), root / "outside");
    EXPECT_EQ(ToLocalPath("c:/vdb/./site"), root / "drives" / "c" / "VDB" / "site");
}

TEST(DriveMap, SpaceOfADrive) {
    TempStation station;
    EXPECT_FALSE(GetDriveSpace('c').has_value());
    std::filesystem::create_directories(station.Root() / "drives" / "c");
    const auto space = GetDriveSpace('C');
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->freeBytes, space->totalBytes);
    EXPECT_FALSE(GetDriveSpace('#').has_value());
}

} // namespace

namespace {

TEST(DriveMap, KindsAndTheTypeOfARoot) {
    TempStation station;
    for (char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G'})
        std::filesystem::create_directories(DriveFolder(letter));
    struct Case {
        char letter;
        std::optional<DriveKind> set; // nullopt: nothing stored
        DriveKind kind;
        uint32_t type;
    };
    const Case cases[] = {
        {'C', std::nullopt, DriveKind::Fixed, kDriveFixed},
        {'A', DriveKind::Floppy, DriveKind::Floppy, kDriveRemovable},
        {'B', DriveKind::Floppy, DriveKind::Floppy, kDriveRemovable},
        // A floppy has no other letters.
        {'D', DriveKind::Floppy, DriveKind::Removable, kDriveRemovable},
        {'E', DriveKind::CdRom, DriveKind::CdRom, kDriveCdRom},
        {'F', DriveKind::Network, DriveKind::Network, kDriveRemote},
        {'G', DriveKind::Removable, DriveKind::Removable, kDriveRemovable},
        // The default given back.
        {'G', DriveKind::Fixed, DriveKind::Fixed, kDriveFixed},
    };
    for (const Case& c : cases) {
        if (c.set) {
            ASSERT_TRUE(SetDriveKind(c.letter, *c.set));
        }
        EXPECT_EQ(GetDriveKind(c.letter), c.kind) << c.letter;
        EXPECT_EQ(GetDriveKind(static_cast<char>(c.letter - 'A' + 'a')), c.kind) << c.letter;
        EXPECT_EQ(GetDriveType(c.letter), c.type) << c.letter;
    }
    // A stored word the map does not know is a fixed drive.
    Settings::SetString(Hive::LocalMachine, "SOFTWARE\\ZER4\\DriveKinds", "C", "tape");
    EXPECT_EQ(GetDriveKind('C'), DriveKind::Fixed);
    // A letter without a folder has no root; a character that is no letter is unknown.
    EXPECT_EQ(GetDriveType('H'), kDriveNoRootDir);
    EXPECT_EQ(GetDriveType('1'), kDriveUnknown);
    EXPECT_FALSE(SetDriveKind('1', DriveKind::CdRom));
}

} // namespace
