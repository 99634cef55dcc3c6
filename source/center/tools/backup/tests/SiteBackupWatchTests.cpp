// What the operator is told of a connected site's own backup, step by step: started and the folder
// of this station it goes to, arriving, ended with the set's size, or failed and why (a drive
// without room for it among the reasons), with the deadlines on the tick count (which may wrap).
#include "platform/base/DriveMap.h"
#include "platform/strings/ResString.h"
#include "source/center/tools/backup/SiteBackupWatch.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using backup::CSiteBackupWatch;
using backup::SiteBackupReport;

constexpr const char* kSet = "{5EEDF00D-1234-4321-0908-070605040302}";

struct Fixture {
    testing_support::TempStation station;
    std::filesystem::path folder = station.Root() / "set";
    CSiteBackupWatch watch;
    Fixture() {
        std::filesystem::create_directories(folder / "sub");
        std::ofstream(folder / "00000001.box", std::ios::binary) << std::string(3000, 'x');
        std::ofstream(folder / "sub" / "descrpt.ini", std::ios::binary) << std::string(72, 'y');
    }
};

TEST(SiteBackupWatchTest, AnAnnouncedSetEndsTheBackupWithItsSize) {
    Fixture f;
    const uint32_t t0 = 0xFFFFF000u; // the tick count wraps on the way
    const SiteBackupReport started = f.watch.Started("DEMO01", 'e', kSet, f.folder, false, t0);
    EXPECT_EQ(started.line1, "Backup of DEMO01 started");
    EXPECT_EQ(started.line2, "to " + f.folder.string()) << "the folder a person on this station opens";
    EXPECT_TRUE(started.message.empty());
    EXPECT_TRUE(f.watch.IsWaiting());

    const auto arriving = f.watch.OnServerActivity(true, t0 + 2000);
    ASSERT_TRUE(arriving);
    EXPECT_EQ(arriving->line1, "Backup of DEMO01 arriving");
    EXPECT_FALSE(f.watch.Tick(t0 + 10 * 60 * 1000)) << "a transfer in progress has no deadline";
    EXPECT_FALSE(f.watch.OnServerActivity(false, t0 + 10 * 60 * 1000 + 1));
    // Another site's set, or another drive, is not the awaited one.
    EXPECT_FALSE(f.watch.OnSetAnnounced("D:", kSet));
    EXPECT_FALSE(f.watch.OnSetAnnounced("E:", "{00000000-0000-0000-0000-000000000000}"));
    const auto ended = f.watch.OnSetAnnounced("e:", kSet);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->failed);
    EXPECT_EQ(ended->line1, "Backup of DEMO01 ended: 3.0 KB");
    EXPECT_EQ(ended->message, "Backup of DEMO01 ended: 3.0 KB in " + f.folder.string() + ".");
    EXPECT_FALSE(f.watch.IsWaiting());
    EXPECT_FALSE(f.watch.OnSetAnnounced("E:", kSet)) << "told once";
    EXPECT_FALSE(f.watch.Tick(t0 + 20 * 60 * 1000));
}

// The free space every drive reports, while the test runs.
struct DriveSpaceOf {
    explicit DriveSpaceOf(uint64_t freeBytes) {
        plat::SetDriveSpaceSource([freeBytes](char) { return plat::DriveSpace{freeBytes, 1ull << 40}; });
    }
    ~DriveSpaceOf() { plat::SetDriveSpaceSource({}); }
};

TEST(SiteBackupWatchTest, DeadlinesAndRefusalsFailWithTheirReason) {
    struct Case {
        const char* what;
        bool arrive; // the backup server's sessions ran and ended
        uint64_t freeBytes;
        uint32_t before; // a tick that is not yet late
        uint32_t late;   // a tick at the deadline
        std::string why; // empty: no room on the drive, named with its folder
    } cases[] = {
        {"nothing reaches the backup server", false, 1ull << 40, CSiteBackupWatch::kFirstArrivalMs - 1,
         CSiteBackupWatch::kFirstArrivalMs, "nothing arrived from the site in 60 s"},
        {"the transfer ends, the set is never announced", true, 1ull << 40,
         5000 + CSiteBackupWatch::kWholeAfterEndMs - 1, 5000 + CSiteBackupWatch::kWholeAfterEndMs,
         "the transfer ended, but the site has not reported"},
        {"nothing arrives on a full drive",
         false,
         12ull << 20,
         CSiteBackupWatch::kFirstArrivalMs - 1,
         CSiteBackupWatch::kFirstArrivalMs,
         {}},
        {"the transfer ends on a full drive",
         true,
         12ull << 20,
         5000 + CSiteBackupWatch::kWholeAfterEndMs - 1,
         5000 + CSiteBackupWatch::kWholeAfterEndMs,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveSpaceOf space(c.freeBytes);
        Fixture f;
        f.watch.Started("DEMO01", 'E', kSet, f.folder, false, 0);
        if (c.arrive) {
            f.watch.OnServerActivity(true, 1000);
            f.watch.OnServerActivity(false, 5000);
        }
        EXPECT_FALSE(f.watch.Tick(c.before));
        const auto failed = f.watch.Tick(c.late);
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->failed);
        EXPECT_EQ(failed->line1, "Backup of DEMO01 failed:");
        const std::string why = !c.why.empty()
                                    ? c.why
                                    : "there is no room for it on drive E:, only 12.0 MB free in " +
                                          plat::DriveFolder('E').string() + ".";
        EXPECT_EQ(failed->line2.rfind(why, 0), 0u) << failed->line2;
        if (c.arrive && !c.why.empty()) {
            EXPECT_NE(failed->line2.find(f.folder.string()), std::string::npos) << "where what arrived lies";
        }
        EXPECT_EQ(failed->message, failed->line1 + "\n" + failed->line2);
        EXPECT_FALSE(f.watch.OnSetAnnounced("E:", kSet)) << "a failed backup stays failed";
    }

    // A site's queued backup waits without a deadline until the server's sessions start.
    Fixture f;
    EXPECT_EQ(f.watch.Started("DEMO01", 'E', kSet, f.folder, true, 0).line1,
              "Backup of DEMO01 waits for the site's running backup");
    EXPECT_FALSE(f.watch.Tick(60 * 60 * 1000));
    ASSERT_TRUE(f.watch.OnServerActivity(true, 60 * 60 * 1000));

    const SiteBackupReport refused = f.watch.Refused("DEMO01", CSiteBackupWatch::ServerRefusesText());
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.line2,
              "The station's backup server refuses: set its password (Menu, Change Password).");
    EXPECT_FALSE(f.watch.IsWaiting());
    EXPECT_EQ(f.watch.Current().line1, "Backup of DEMO01 failed:");
}

// The station loses its link to the site whose backup it awaits: the report fails at once, named
// as the lost site, whatever step the backup was at; another site's loss, or one after the end,
// changes nothing.
TEST(SiteBackupWatchTest, TheLossOfTheBackedUpSiteFailsTheBackupAtOnce) {
    struct Case {
        const char* what;
        bool queued;
        int serverRuns; // 0 none, 1 running, 2 ran and ended
        const char* lost;
        bool fails;
    } cases[] = {
        {"nothing arrived yet", false, 0, "DEP01", true},
        {"queued behind the site's running backup", true, 0, "DEP01", true},
        {"arriving", false, 1, "DEP01", true},
        {"arrived, not yet announced", false, 2, "DEP01", true},
        {"another site", false, 0, "YARD", false},
        {"a site without an ID", false, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.watch.Started("Depot", 'E', kSet, f.folder, c.queued, 0, "DEP01");
        if (c.serverRuns >= 1)
            f.watch.OnServerActivity(true, 1000);
        if (c.serverRuns >= 2)
            f.watch.OnServerActivity(false, 2000);
        const auto lost = f.watch.OnSiteLost(c.lost);
        ASSERT_EQ(lost.has_value(), c.fails);
        if (!c.fails) {
            EXPECT_TRUE(f.watch.IsWaiting());
            continue;
        }
        EXPECT_TRUE(lost->failed);
        EXPECT_EQ(lost->line1, "Backup of Depot failed:");
        EXPECT_EQ(lost->line2, "the connection to Depot was lost before its backup had arrived whole.");
        EXPECT_EQ(lost->message, lost->line1 + "\n" + lost->line2);
        EXPECT_FALSE(f.watch.IsWaiting());
        EXPECT_FALSE(f.watch.OnSiteLost("DEP01")) << "told once";
        EXPECT_FALSE(f.watch.Tick(CSiteBackupWatch::kFirstArrivalMs)) << "no later deadline either";
    }
    // Without an ID of its own the site is known by its text; after the end its loss is nothing.
    Fixture f;
    f.watch.Started("DEP01", 'E', kSet, f.folder, false, 0);
    f.watch.OnSetAnnounced("E:", kSet);
    EXPECT_FALSE(f.watch.OnSiteLost("DEP01"));
    f.watch.Started("DEP01", 'E', kSet, f.folder, false, 0);
    EXPECT_TRUE(f.watch.OnSiteLost("DEP01"));
}

TEST(SiteBackupWatchTest, SizesReadAsTheOperatorReadsThem) {
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "0 bytes"}, {1023, "1023 bytes"}, {1536, "1.5 KB"}, {5u << 20, "5.0 MB"}, {3ull << 30, "3.0 GB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(CSiteBackupWatch::SizeText(bytes), text) << bytes;
    EXPECT_EQ(CSiteBackupWatch::FolderBytes("/nonexistent/folder"), 0u);
}

} // namespace

// The lines come from the string table of the person's language, the site and the folder put in
// their places.
TEST(SiteBackupWatchTest, TheLinesAreSaidInThePersonsLanguage) {
    Fixture f;
    const std::filesystem::path tables = f.station.Root() / "strings";
    std::filesystem::create_directories(tables);
    std::filesystem::copy_file(GetStringTableFolder() / "en.txt", tables / "en.txt");
    f.station.WriteFile("strings/fr.txt", "27631\tSauvegarde de %s lancée\n27635\tvers %s\n"
                                          "27630\tSauvegarde de %s manquée :\n");
    testing_support::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
        lang("LANG", "fr_FR.UTF-8");
    SetStringTableFolder(tables);
    struct Reset {
        ~Reset() { SetStringTableFolder({}); }
    } reset;
    const SiteBackupReport started = f.watch.Started("DEMO01", 'e', kSet, f.folder, false, 0);
    EXPECT_EQ(started.line1, "Sauvegarde de DEMO01 lancée");
    EXPECT_EQ(started.line2, "vers " + f.folder.string());
    EXPECT_EQ(f.watch.Refused("DEMO01", "pourquoi").line1, "Sauvegarde de DEMO01 manquée :");
}
