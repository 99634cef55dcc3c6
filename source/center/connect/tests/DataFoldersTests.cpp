// The temporary data folder: the user's runtime folder when it is a RAM disk, else the station's
// RamDrv folder; both texts filled and the folders made at start.
#include "source/center/connect/DataFolders.h"

#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Always, Never and OnlyRun are fixed answers handed to ChooseRamDataFolder in place of the real
// check, so the choice can be tested without a RAM disk on the machine.
bool Always(const std::filesystem::path&) {
    return true;
}
bool Never(const std::filesystem::path&) {
    return false;
}
// True for this one path and no other, so a case with it also shows which folder the check was
// asked about.
bool OnlyRun(const std::filesystem::path& folder) {
    return folder == "/run/user/1000";
}

// A mount point of a tmpfs on this machine, when there is one.
std::optional<std::filesystem::path> SomeTmpfs() {
    // Each line begins with the device, the mount point and the file system type, in that order.
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // The file writes a space in a mount point as an octal escape. Such a text names no folder
        // here, so the directory test passes over it and the search goes on.
        if (fields >> device >> point >> type && type == "tmpfs" && std::filesystem::is_directory(point))
            return std::filesystem::path(point);
    }
    return std::nullopt;
}

} // namespace

// A RAM disk gives runtime folder, dizude, station key, Data; anything else gives RamDrv under the
// root. In the last three cases the check answers yes, so it is the unset, empty or relative path
// itself that sends the choice to the station.
TEST(DataFolders, TheRuntimeFolderIsUsedOnlyWhenItIsARamDisk) {
    const std::filesystem::path root = "/home/op/.local/share/dizude";
    const std::string key = StationKey(root);
    struct Case {
        const char* runtime;
        bool (*isRamDisk)(const std::filesystem::path&);
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"/run/user/1000", Always, "/run/user/1000/dizude/" + key + "/Data"},
        {"/run/user/1000", OnlyRun, "/run/user/1000/dizude/" + key + "/Data"},
        {"/run/user/1000", Never, root / "RamDrv"},
        {"/var/tmp/elsewhere", OnlyRun, root / "RamDrv"},
        {nullptr, Always, root / "RamDrv"},
        {"", Always, root / "RamDrv"},
        {"relative/run", Always, root / "RamDrv"}, // not a place anyone named on purpose
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRamDataFolder(c.runtime, root, c.isRamDisk), c.expected)
            << (c.runtime ? c.runtime : "<unset>");
}

TEST(DataFolders, EachStationRootHasItsOwnFolderInTheRuntimeFolder) {
    // The key serves as a folder name, so its form is fixed: 16 lower-case hexadecimal digits,
    // with no character that a path could take apart.
    const std::string a = StationKey("/home/op/.local/share/dizude");
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Spellings of the same root name the same station; other roots have other folders.
    EXPECT_EQ(StationKey("/home/op/.local/share/dizude/"), a);
    EXPECT_EQ(StationKey("/home/op/.local/share/./dizude"), a);
    EXPECT_NE(StationKey("/home/op/demo-station"), a);
    EXPECT_NE(StationKey("/home/op/.local/share/dizude2"), a);

    // Two stations, one runtime folder on a RAM disk: two folders, and preparing one leaves the
    // other's files alone.
    testing_support::TempStation first;
    testing_support::TempStation second;
    // Both stations share the first one's runtime folder, so only the key can keep their data
    // apart.
    testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", first.RuntimeDir().string());
    const std::filesystem::path firstFolder =
        ChooseRamDataFolder(first.RuntimeDir().c_str(), first.Root(), Always);
    const std::filesystem::path secondFolder =
        ChooseRamDataFolder(first.RuntimeDir().c_str(), second.Root(), Always);
    EXPECT_NE(firstFolder, secondFolder);
    // Two steps up from Data lies the dizude folder, past the key, and that is the same for both
    // stations.
    EXPECT_EQ(firstFolder.parent_path().parent_path(), secondFolder.parent_path().parent_path());
    // The paths above were chosen with a fixed answer, but PrepareDataFolders asks the real check.
    // This part therefore runs only where the runtime folder truly lies on a tmpfs.
    if (IsRamDisk(first.RuntimeDir())) {
        testing_support::ScopedEnv home("DIZUDE_HOME", first.Root().string());
        PrepareDataFolders();
        EXPECT_EQ(GetRamDataFolder(), firstFolder.string());
        // The inner setting covers the outer one until the block ends, so the second call prepares
        // the other station and the reported folder changes with it.
        testing_support::ScopedEnv otherHome("DIZUDE_HOME", second.Root().string());
        PrepareDataFolders();
        EXPECT_EQ(GetRamDataFolder(), secondFolder.string());
        EXPECT_TRUE(std::filesystem::is_directory(firstFolder));
        EXPECT_TRUE(std::filesystem::is_directory(secondFolder));
    }
}

TEST(DataFolders, ARamDiskIsATmpfs) {
    EXPECT_FALSE(IsRamDisk("/proc")) << "procfs";
    EXPECT_FALSE(IsRamDisk("/no/such/folder/anywhere"));
    // A machine need not have a tmpfs, so the positive half is left out when none is found.
    const std::optional<std::filesystem::path> tmpfs = SomeTmpfs();
    if (tmpfs) {
        EXPECT_TRUE(IsRamDisk(*tmpfs)) << *tmpfs;
    }
}

TEST(DataFolders, PreparingFillsBothTextsAndMakesTheFolders) {
    testing_support::TempStation station;
    // Both texts are globals that an earlier test may have filled; clearing them shows that this
    // call sets them.
    g_strWorkingFolder.clear();
    g_strRamDataFolder.clear();
    PrepareDataFolders();
    EXPECT_EQ(g_strWorkingFolder, std::filesystem::current_path().string());
    // The expected folder follows the real check, so the test holds on machines of either kind.
    const std::filesystem::path expected =
        IsRamDisk(station.RuntimeDir())
            ? station.RuntimeDir() / "dizude" / StationKey(station.Root()) / "Data"
            : station.Root() / "RamDrv";
    EXPECT_EQ(GetRamDataFolder(), expected.string());
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "Data")) << "the client's own data folder";

    // Without a runtime folder the station's own disk serves, and a second start finds its
    // folders in place.
    testing_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // The file is put there between the two starts, so its survival shows that preparing a folder
    // that exists leaves its content in place.
    station.WriteFile("RamDrv/left.tmp", "x");
    PrepareDataFolders();
    EXPECT_EQ(GetRamDataFolder(), (station.Root() / "RamDrv").string());
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "RamDrv" / "left.tmp"))
        << "emptying is not its work";
}

TEST(DataFolders, AFolderThatCannotBeMadeKeepsItsPath) {
    testing_support::TempStation station;
    testing_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // A plain file takes the name the folder needs. The call must neither throw nor remove it, and
    // the path it reports is still the RamDrv one.
    station.WriteFile("RamDrv", "a file in the folder's place");
    PrepareDataFolders();
    EXPECT_EQ(GetRamDataFolder(), (station.Root() / "RamDrv").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(station.Root() / "RamDrv")) << "nothing is lost";
}
