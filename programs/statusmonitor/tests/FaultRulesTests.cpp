// The unattended edition's fault rules: classification against the history, the opening and
// closing of fault records over a series of results, the mail texts and the history file.
#include "programs/statusmonitor/FaultRules.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using corvina::Fault;

// Lies at 2023-11-14 22:13:20 UTC and still fits a 32-bit record time, which is why the tests can
// cast sums and differences of it to int32_t.
constexpr time_t kStart = 1700000000;

// A result of a site: every camera on but those in video loss; DVR down when not connected.
CSiteAutoCheckInfo Site(const char* code, std::initializer_list<int> losses, bool connected = true,
                        const char* address = "10.0.0.1") {
    // Value-initialised so that the three times start at 0. A tAction of 0 is what makes a record
    // count as open, so a plain Site() can stand in a history as an open fault.
    CSiteAutoCheckInfo site{};
    osprane::WriteField(site.SiteItem.SiteInfo.szSiteID, code);
    osprane::WriteField(site.SiteItem.SiteInfo.szSiteName, "Gate");
    osprane::WriteField(site.SiteItem.SiteInfo.szAddress, address);
    site.SiteItem.nKind = CSiteItem::kSite;
    for (int32_t& state : site.nCameraState)
        state = corvina::kCameraOn;
    // Losses are camera numbers counted from 1 while the array counts from 0, so camera 3 lands in
    // nCameraState[2]. The numbers must lie between 1 and corvina::kCameras, as nothing here
    // checks them.
    for (int camera : losses)
        site.nCameraState[camera - 1] = corvina::kCameraVideoLoss;
    site.nConnected = connected ? 1 : 0;
    return site;
}

// Takes its record by value, so the argument stays open. Any tAction other than 0 marks a fault as
// ended; ten seconds before kStart puts that end in the past.
CSiteAutoCheckInfo Closed(CSiteAutoCheckInfo record) {
    record.tAction = static_cast<int32_t>(kStart - 10);
    return record;
}

// The outcome depends on the newest record of the same site: if it is open and covers the same
// fault, the fault continues, otherwise a fault is new. Each row differs from a neighbour in one
// respect, so a failing name points at the rule that broke.
TEST(FaultClassification, PartCasesAgainstTheHistory) {
    // Same lost camera as the history record, but one other state differs. Since the set of lost
    // cameras still matches, this has to give Changed and not New, whereas losing camera 5 as well
    // gives New.
    CSiteAutoCheckInfo changedCamera = Site("A1", {3});
    changedCamera.nCameraState[6] = 4; // camera 7 no longer answers, camera 3 still lost
    const struct {
        const char* name;
        // Order matters: with the open record first and the closed one last, the closed one is the
        // newer and hides the older open fault, so the result is New.
        std::vector<CSiteAutoCheckInfo> history; // oldest first
        CSiteAutoCheckInfo result;
        // Matters when an open fault matches: it turns Continues into ContinuesFirstLook. A fault
        // without a matching record is New with or without it.
        bool firstLook;
        Fault expected;
    } cases[] = {
        {"all in order, no history", {}, Site("A1", {}), false, Fault::Normal},
        {"video loss, no history", {}, Site("A1", {3}), true, Fault::New},
        {"DVR down, no history", {}, Site("A1", {}, false), false, Fault::New},
        {"open fault seen first", {Site("A1", {3})}, Site("A1", {3}), true, Fault::ContinuesFirstLook},
        {"open fault unchanged", {Site("A1", {3})}, Site("A1", {3}), false, Fault::Continues},
        {"open fault, other camera state changed", {Site("A1", {3})}, changedCamera, false, Fault::Changed},
        {"another camera fails too", {Site("A1", {3})}, Site("A1", {3, 5}), false, Fault::New},
        {"DVR stays down", {Site("A1", {}, false)}, Site("A1", {}, false), false, Fault::Continues},
        {"DVR stays down, first look",
         {Site("A1", {}, false)},
         Site("A1", {}, false),
         true,
         Fault::ContinuesFirstLook},
        {"DVR goes down over a video loss", {Site("A1", {3})}, Site("A1", {3}, false), false, Fault::New},
        {"a closed record ends the search",
         {Site("A1", {3}), Closed(Site("A1", {3}))},
         Site("A1", {3}),
         false,
         Fault::New},
        {"another site's fault is not this one's", {Site("B2", {3})}, Site("A1", {3}), false, Fault::New},
        {"same code at another address is another site",
         {Site("A1", {3}, true, "10.0.0.2")},
         Site("A1", {3}),
         false,
         Fault::New},
        {"DVR answers again without loss", {Site("A1", {}, false)}, Site("A1", {}), false, Fault::Normal},
    };
    for (const auto& c : cases) {
        // The table holds vectors for easy brace lists; ClassifyFault wants the list type, and the
        // range copy keeps the oldest-first order.
        const CSiteAutoCheckInfoList history(c.history.begin(), c.history.end());
        EXPECT_EQ(c.expected, corvina::ClassifyFault(history, c.result, c.firstLook)) << c.name;
    }
}

// The check list's site and the history file over passes of the automatic check.
class FaultSeries : public ::testing::Test {
protected:
    // The history file is kept in the data folder under the station root, so the folder is made
    // before a first Visit may save into it.
    FaultSeries() { std::filesystem::create_directories(station.Root() / "data"); }
    // Plays one pass for the site: take over the new states, advance the clock, apply the rules,
    // save if told to. Site and history carry over from call to call, so the order of the visits
    // in a test is part of the case.
    corvina::ResultEffect Visit(const CSiteAutoCheckInfo& result, bool firstLook = false) {
        // The processor overwrites the states in place; the times stay the view's.
        for (int c = 0; c < corvina::kCameras; ++c)
            site.nCameraState[c] = result.nCameraState[c];
        site.nConnected = result.nConnected;
        // Ten minutes pass on each visit, changed or not: the first runs at kStart + 600, the
        // second at kStart + 1200. A stamp equal to now can therefore come from no earlier visit.
        now += 600;
        corvina::ResultEffect effect = corvina::ApplyCheckResult(site, history, firstLook, now);
        // Saving hangs on historyChanged alone, which lets a test prove that a pass wrote nothing
        // by deleting the file and finding it still gone.
        if (effect.historyChanged) {
            EXPECT_TRUE(corvina::SaveErrorHistory((station.Root() / "data").string(), history));
        }
        return effect;
    }
    std::string FileBytes() {
        return testing_support::TempStation::ReadFile(station.Root() / "data" / "ErrHis.dat");
    }
    // Joins the raw records in list order. Comparing this with FileBytes() pins the file format:
    // bare records one after another, oldest first, with no header or trailer.
    std::string ListBytes() {
        std::string bytes;
        for (const CSiteAutoCheckInfo& record : history)
            bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        return bytes;
    }

    testing_support::TempStation station;
    // The row of the check list. It starts in order with zero times and is changed in place by
    // ApplyCheckResult.
    CSiteAutoCheckInfo site = Site("A1", {});
    CSiteAutoCheckInfoList history;
    time_t now = kStart;
};

// Four passes at kStart + 600, 1200, 1800 and 2400: camera 3 fails, stays lost, gives way to
// camera 5, and then all is well. The history grows to two records, and both stay in it after they
// end.
TEST_F(FaultSeries, VideoLossOpensMovesAndEndsItsRecords) {
    corvina::ResultEffect effect = Visit(Site("A1", {3}), true);
    EXPECT_EQ(Fault::New, effect.fault);
    EXPECT_TRUE(effect.redraw);
    ASSERT_EQ(1u, history.size());
    EXPECT_EQ(now, site.tOccurrence);
    // The pictures run 0 for in order, 1 for video loss and 2 for a DVR that is down.
    EXPECT_EQ(1, corvina::StatePicture(site));
    // A fresh record carries zeros here: nobody has been told yet, and the fault is still open.
    EXPECT_EQ(0, history.back().tNotified);
    EXPECT_EQ(0, history.back().tAction);
    EXPECT_EQ(ListBytes(), FileBytes());
    // Kept aside because the next Visit moves now on, and the row must go on showing when the
    // fault began.
    const time_t began = now;

    // The same result on the next pass changes nothing and writes nothing.
    std::filesystem::remove(station.Root() / "data" / "ErrHis.dat");
    effect = Visit(Site("A1", {3}));
    EXPECT_EQ(Fault::Continues, effect.fault);
    EXPECT_FALSE(effect.historyChanged);
    EXPECT_FALSE(effect.redraw);
    EXPECT_EQ(began, site.tOccurrence);
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "data" / "ErrHis.dat"));

    // Camera 3 recovers as camera 5 fails: the first record ends, a second opens.
    effect = Visit(Site("A1", {5}));
    // The open record covers camera 3 and the result loses camera 5, so it cannot be continued;
    // one pass both ends the old record and appends the new one.
    EXPECT_EQ(Fault::New, effect.fault);
    ASSERT_EQ(2u, history.size());
    EXPECT_EQ(now, history.front().tAction);
    // Ending a record stamps its time but leaves its camera states as they were, so the history
    // can still name the camera that had failed.
    EXPECT_EQ(corvina::kCameraVideoLoss, history.front().nCameraState[2]);
    EXPECT_EQ(0, history.back().tAction);
    EXPECT_EQ(corvina::kCameraVideoLoss, history.back().nCameraState[4]);
    EXPECT_EQ(now, site.tOccurrence);
    EXPECT_EQ(ListBytes(), FileBytes());

    // All well again: the second record ends and the site's times are cleared.
    site.tNotified = static_cast<int32_t>(now);
    effect = Visit(Site("A1", {}));
    EXPECT_EQ(Fault::Normal, effect.fault);
    EXPECT_TRUE(effect.redraw);
    EXPECT_EQ(now, history.back().tAction);
    EXPECT_EQ(0, site.tOccurrence);
    EXPECT_EQ(0, site.tNotified);
    EXPECT_EQ(0, corvina::StatePicture(site));
    EXPECT_EQ(ListBytes(), FileBytes());
}

TEST_F(FaultSeries, DvrDownEndsWhenTheSiteAnswersAgain) {
    // No camera is lost here, so being disconnected is enough by itself to open a record, and a
    // first look with an empty history still gives New.
    EXPECT_EQ(Fault::New, Visit(Site("A1", {}, false), true).fault);
    EXPECT_EQ(2, corvina::StatePicture(site));
    EXPECT_EQ(Fault::Continues, Visit(Site("A1", {}, false)).fault);
    // Still one record after two passes: the second found the open one and added nothing.
    ASSERT_EQ(1u, history.size());

    const corvina::ResultEffect effect = Visit(Site("A1", {}));
    EXPECT_EQ(Fault::Normal, effect.fault);
    EXPECT_TRUE(effect.historyChanged);
    EXPECT_EQ(now, history.front().tAction);
    EXPECT_EQ(0, site.tOccurrence);
    EXPECT_EQ(0, corvina::StatePicture(site));
    EXPECT_EQ(ListBytes(), FileBytes());
}

// A restart is imitated by a history that already holds an open record while the row is fresh,
// with zero times. The first look must tie the two together and not append a duplicate.
TEST_F(FaultSeries, AfterARestartTheOpenFaultGoesOnWithoutASecondRecord) {
    CSiteAutoCheckInfo open = Site("A1", {3});
    // An hour before kStart, so it cannot be mistaken for the visit's time of kStart + 600.
    open.tOccurrence = static_cast<int32_t>(kStart - 3600);
    history.push_back(open);
    const corvina::ResultEffect effect = Visit(Site("A1", {3}), true);
    EXPECT_EQ(Fault::ContinuesFirstLook, effect.fault);
    EXPECT_TRUE(effect.redraw);
    // A redraw without a history change: the row needs its picture and time, but Visit has nothing
    // to save.
    EXPECT_FALSE(effect.historyChanged);
    EXPECT_EQ(1u, history.size());
    EXPECT_EQ(now, site.tOccurrence) << "the row shows the restart time";
}

TEST(FaultNotice, NotifiedStampsTheSiteAndItsOpenUnreportedRecords) {
    CSiteAutoCheckInfo site = Site("A1", {3, 5});
    // One record for each reason to stamp or to skip: already ended, open and not yet reported,
    // another site's, and open but reported earlier.
    CSiteAutoCheckInfoList history{Closed(Site("A1", {3})), Site("A1", {3}), Site("B2", {3}),
                                   Site("A1", {5})};
    // A small value that differs from both 0 and kStart, so an overwritten stamp would show.
    std::next(history.begin(), 3)->tNotified = 5; // told before
    corvina::StampNotified(site, history, kStart);
    EXPECT_EQ(kStart, site.tNotified);
    std::vector<int32_t> stamps;
    for (const CSiteAutoCheckInfo& record : history)
        stamps.push_back(record.tNotified);
    // The second record alone gets the new time. The closed one and B2's keep 0, and the last
    // keeps its 5.
    EXPECT_EQ((std::vector<int32_t>{0, static_cast<int32_t>(kStart), 0, 5}), stamps);
}

TEST(FaultNotice, MailTextsNameTheLostCamerasOrTheDownDvr) {
    // The mail body prints local time, so the zone is fixed to UTC; tzset then makes the C library
    // take up the changed variable.
    testing_support::ScopedEnv tz("TZ", "UTC0");
    tzset();
    CSiteAutoCheckInfo lost = Site("A1", {3, 5, 16});
    osprane::WriteField(lost.SiteItem.SiteInfo.szSiteName, "North Gate");
    lost.tOccurrence = 1700000000; // 2023-11-14 22:13:20 UTC
    // Camera 3 is lost as well, yet the texts expect just "DVR Down": a DVR that is down
    // suppresses the camera list.
    CSiteAutoCheckInfo down = Site("B2", {3}, false);
    const struct {
        // Binding a reference to the temporary C3 site is valid here because brace initialisation
        // of the array extends its life to that of cases.
        const CSiteAutoCheckInfo& site;
        const char* history;
        const char* mail;
    } cases[] = {
        {lost, "3,5,16 카메라 번호", "3,5,16 카메라 번호 Video loss"},
        {down, "DVR Down", "DVR Down"},
        {Site("C3", {}), "", ""},
    };
    // Both texts share the camera list, numbered from 1 and joined by commas; the mail adds "
    // Video loss". A site in order gives empty texts.
    for (const auto& c : cases) {
        EXPECT_EQ(c.history, corvina::HistoryFaultText(c.site));
        EXPECT_EQ(c.mail, corvina::MailErrorText(c.site));
    }
    EXPECT_EQ("A1[North Gate] 장애가 보고되었습니다.", corvina::MailSubject(lost));
    // The time has month, day, hour and minute but no year or seconds, so 22:13:20 appears as
    // 22:13. The last line repeats the mail error text.
    EXPECT_EQ("지점코드 : A1\n지점명 : North Gate\n발생시간 : 11.14 22:13\n장애내용 : 3,5,16 카메라 번호 "
              "Video loss",
              corvina::MailBody(lost));
}

TEST(FaultNotice, ReportAddressMustBeSetAndNotThePlaceholder) {
    tagSetupForQuillaComm comm{};
    // The generated defaults already fill the report address with a placeholder, which must count
    // as no address just as an empty field does.
    CUtil::GenerateDefaultCommConfig(&comm);
    EXPECT_FALSE(corvina::HasReportAddress(comm));
    osprane::WriteField(comm.szReportMail, "");
    EXPECT_FALSE(corvina::HasReportAddress(comm));
    osprane::WriteField(comm.szReportMail, "chief@site.example");
    EXPECT_TRUE(corvina::HasReportAddress(comm));
}

TEST(FaultView, RowMarksAndPictures) {
    EXPECT_STREQ("O", corvina::CameraMark(1));
    EXPECT_STREQ("X", corvina::CameraMark(2));
    // Values other than 1 and 2, negative ones included, fall through to the dash, so an unknown
    // state is never shown as working or lost.
    for (int32_t other : {0, 3, 4, -1})
        EXPECT_STREQ("-", corvina::CameraMark(other));
    // A down DVR outranks the video loss it last reported.
    EXPECT_EQ(2, corvina::StatePicture(Site("A1", {3}, false)));
}

} // namespace
