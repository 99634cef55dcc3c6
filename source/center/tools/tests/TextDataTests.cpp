/*
 * Checks the text data tools: reading a site's database list, finding and deleting local files,
 * and the steps that start the search program. The file tests run in a temporary station folder,
 * where drive C: maps to drives/c, so Windows paths in the settings lead to real test files. The
 * launcher test replaces windows and processes with a recording host. It clears one obstacle after
 * another, so each refusal has its own cause and later steps depend on the files written earlier.
 */
#include "platform/base/Settings.h"
#include "source/center/common/AppUtil.h"
#include "source/center/tools/QtxLaunch.h"
#include "source/center/tools/QtxTextData.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// The site's list by kind: the flag, the names offered, "?" for kind 4, and names that are not
// one plain file name dropped.
TEST(TextData, ServerListByKind) {
    struct Case {
        int kind;
        std::string answer;
        bool flag;
        std::vector<std::string> names;
    };
    // Names are separated by backquotes, and empty pieces, as after a closing separator, give no
    // name. Names come back in lower case. For kind 1, ReportingDb.mdb sets the flag but is not
    // offered: the first row has it and gives true, the second lacks it and gives false. The last
    // row keeps only ok.mdb, since the others hold a path, a drive or just dots.
    const std::vector<Case> cases = {
        {1, "a.mdb`B.MDB`ReportingDb.mdb`", true, {"a.mdb", "b.mdb"}},
        {1, "a.mdb`b.mdb", false, {"a.mdb", "b.mdb"}},
        {3, "x.mdb``clone.mdb`cloneca.mdb`y.dat", true, {"x.mdb", "y.dat"}},
        {3, "nothing here", false, {"nothing here"}},
        {4, "?", true, {}},
        {4, "t.mdb", true, {"t.mdb"}},
        {2, "a.mdb", false, {"a.mdb"}},
        {1, "reportingdb.mdb`..`a\\b.mdb`../x.mdb`c:x.mdb`ok.mdb", true, {"ok.mdb"}},
    };
    for (const Case& c : cases) {
        const qtx::ServerList list = qtx::ParseServerList(c.kind, c.answer);
        EXPECT_EQ(list.hasDatabases, c.flag) << c.kind << " " << c.answer;
        EXPECT_EQ(list.names, c.names) << c.kind << " " << c.answer;
    }
    EXPECT_STREQ(qtx::KindFolder(1), "POS");
    EXPECT_STREQ(qtx::KindFolder(2), "ATM");
    EXPECT_STREQ(qtx::KindFolder(3), "CA");
    EXPECT_STREQ(qtx::KindFolder(4), "IOPC");
    // A kind outside the known ones falls back to the POS folder.
    EXPECT_STREQ(qtx::KindFolder(9), "POS");
}

// The data folder's default is written once through the drive map; local lists and deletion keep
// the report and tracking databases; the site folder's box files go except item.box.
TEST(TextData, LocalFoldersListsAndDeletion) {
    TempStation station;
    // This must come before the first DataFolder call, which stores the default that the second
    // InstalledFolder call then finds.
    EXPECT_EQ(qtx::InstalledFolder(), "");
    EXPECT_EQ(qtx::DataFolder(), "C:\\QTX\\DIZUDE\\");
    EXPECT_EQ(qtx::InstalledFolder(), "C:\\QTX\\DIZUDE\\");
    EXPECT_EQ(qtx::LocalFolder("C:\\QTX\\DIZUDE\\", "QTX-1", 3), "C:\\QTX\\DIZUDE\\QTX-1\\CA");
    // An id that could lead out of the data folder, such as dots or one with a backslash, gives an
    // empty path.
    EXPECT_EQ(qtx::LocalFolder("C:\\QTX\\DIZUDE\\", "..", 3), "");
    EXPECT_EQ(qtx::LocalFolder("C:\\QTX\\DIZUDE\\", "a\\b", 3), "");

    const fs::path pos = LocalFilePath(qtx::LocalFolder(qtx::DataFolder(), "QTX-1", 1));
    EXPECT_EQ(pos, station.Root() / "drives/c/QTX/DIZUDE/QTX-1/POS");
    for (const char* name :
         {"Sales.MDB", "sub/Old.mdb", "ReportingDb.mdb", "TrackingSetup.mdb", "x.dat", "note.txt"})
        station.WriteFile(fs::relative(pos / name, station.Root()), "x");
    // Lists reach into subfolders and return bare names, in lower case and sorted. Kind 1 leaves
    // out the report database and kind 4 the tracking one, while kind 2 lists all six files,
    // whatever their extension.
    EXPECT_EQ(qtx::ListLocalDatabases(1, pos),
              (std::vector<std::string>{"old.mdb", "sales.mdb", "trackingsetup.mdb"}));
    EXPECT_EQ(qtx::ListLocalDatabases(4, pos),
              (std::vector<std::string>{"old.mdb", "reportingdb.mdb", "sales.mdb"}));
    EXPECT_EQ(qtx::ListLocalDatabases(2, pos).size(), 6u);
    // The three deleted files are Sales.MDB, sub/Old.mdb and x.dat. The text file stays along with
    // the two kept databases.
    EXPECT_EQ(qtx::DeleteLocalDatabases(pos), 3);
    EXPECT_EQ(qtx::ListLocalDatabases(2, pos),
              (std::vector<std::string>{"note.txt", "reportingdb.mdb", "trackingsetup.mdb"}));

    for (const char* name : {"site/a.box", "site/ITEM.BOX", "site/b.BOX", "site/c.dat"})
        station.WriteFile(name, "x");
    // Box names keep their case, and capitals sort first, which puts ITEM.BOX ahead of a.box. The
    // extension and the kept name are matched without regard to case.
    EXPECT_EQ(qtx::ListBoxFiles(station.Root() / "site"),
              (std::vector<std::string>{"ITEM.BOX", "a.box", "b.BOX"}));
    EXPECT_EQ(qtx::DeleteBoxFiles(station.Root() / "site"), 2);
    EXPECT_EQ(qtx::ListBoxFiles(station.Root() / "site"), std::vector<std::string>{"ITEM.BOX"});
}

// A host that records what the launcher asked.
class FakeHost : public CQtxLaunchHost {
public:
    std::string folder, id = "QTX-1";
    bool managerUp = false, resultsUp = false, launchWorks = true;
    std::vector<unsigned> reports;
    std::vector<std::pair<std::string, unsigned>> posted;
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;

    std::string DataFolder() override { return folder; }
    bool IsEnterprise() override { return false; }
    std::string ManagerTitle(int kind) override { return "Manager " + std::to_string(kind); }
    std::string RequestQtxId() override { return id; }
    // Must agree with ManagerTitle above: a title that begins with "Manager" is the manager
    // window, and any other is taken for a result window.
    bool FindWindow(const std::string& title) override {
        return title.starts_with("Manager") ? managerUp : resultsUp;
    }
    void PostSysCommand(const std::string& title, unsigned command) override {
        posted.emplace_back(title, command);
    }
    bool Launch(const std::string& program, const std::vector<std::string>& args) override {
        // The attempt is recorded even when the launch is set to fail.
        launched.emplace_back(program, args);
        return launchWorks;
    }
    void Report(unsigned id) override { reports.push_back(id); }
};

// The install check, the id and database checks, the argument vector, the window toggling and a
// failed start.
TEST(TextData, LaunchSteps) {
    TempStation station;
    FakeHost host;
    CQtxLauncher launcher(host);
    EXPECT_EQ(launcher.LaunchTextDataSearch(1), 0); // no folder value
    host.folder = "C:\\QTX\\";
    station.WriteFile("drives/c/QTX/qtx.exe", "program");
    EXPECT_EQ(launcher.LaunchTextDataSearch(3), 0); // no chart library
    station.WriteFile("drives/c/QTX/dundaswinchart.dll", "library");
    host.id = "";
    EXPECT_EQ(launcher.LaunchTextDataSearch(3), 0);
    host.id = "../x";
    EXPECT_EQ(launcher.LaunchTextDataSearch(3), 0);
    host.id = "QTX-1";
    EXPECT_EQ(launcher.LaunchTextDataSearch(1), 0); // POS needs its report database
    // The five refusals in order: no folder, no chart library, an empty id, an id with a path in
    // it, and no report database. The first two share one message, as do the two bad ids.
    EXPECT_EQ(host.reports, (std::vector<unsigned>{9583, 9583, 9582, 9582, 9584}));
    EXPECT_TRUE(host.launched.empty());

    // Card access and object count need no report database; the manager gets its word.
    ASSERT_EQ(launcher.LaunchTextDataSearch(4), 1);
    ASSERT_EQ(host.launched.size(), 1u);
    EXPECT_EQ(host.launched[0].first, (station.Root() / "drives/c/QTX/qtx.exe").string());
    EXPECT_EQ(host.launched[0].second, std::vector<std::string>{"IOPC"});
    // The report database is looked for directly in the id's folder, not in its POS subfolder.
    station.WriteFile("drives/c/QTX/QTX-1/reportingdb.mdb", "db");
    ASSERT_EQ(launcher.LaunchTextDataSearch(1), 1);
    EXPECT_EQ(host.launched[1].second, std::vector<std::string>{"POS"});

    // With the window up: old result windows are closed, and presses put it away and back.
    host.managerUp = host.resultsUp = true;
    host.posted.clear();
    ASSERT_EQ(launcher.LaunchTextDataSearch(1), 1);
    // The fake's result window stays up however often it is closed, so this count also shows that
    // the closing stops after a fixed number of tries. The last post goes to the manager window.
    ASSERT_EQ(host.posted.size(), 7u);
    EXPECT_EQ(host.posted[0], std::make_pair(launcher.ResultTitle(), 0xF060u));
    EXPECT_EQ(host.posted[6], std::make_pair(std::string("Manager 1"), 0xF020u));
    ASSERT_EQ(launcher.LaunchTextDataSearch(1), 1);
    EXPECT_EQ(host.posted.back(), std::make_pair(std::string("Manager 1"), 0xF120u));
    // While the manager window is up, a press only toggles it. The count stays at the two earlier
    // starts.
    EXPECT_EQ(host.launched.size(), 2u);

    // With the manager window gone the launcher has to start the program again, which is how the
    // failing launch is reached.
    host.managerUp = false;
    host.launchWorks = false;
    EXPECT_EQ(launcher.LaunchTextDataSearch(3), 0);
    EXPECT_EQ(host.reports.back(), CQtxLauncher::IDS_QTX_START_FAILED);
}

} // namespace
