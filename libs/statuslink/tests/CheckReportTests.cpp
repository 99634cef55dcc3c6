// The automatic check and the error report together, as the monitor's error view drives them: a
// site that fails is mailed about once, however many runs find it down, and its recovery clears
// the fault.
#include "libs/statuslink/AutomaticCheckProcessor.h"
#include "libs/statuslink/EmailReport.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/tests/SiteFixture.h"
#include "testing/NoticeRecorder.h"
#include "testing/smtpsink/SmtpSink.h"

using namespace osprane;
using namespace statuslink_test;

namespace {

// Runs the site checker against a local site and mails faults to a local mail sink, so that one
// fault can be followed from failure to recovery. The view's hook joins the two: the processor
// announces a checked site by WM_CHECK_SITE_DONE, and the hook stamps that site's list entry and
// sends the mail. Clock and timers are driven by hand, so a check happens only when Run advances
// them. SetUp has to configure the report and both windows before the first Run.
struct CheckAndReport : SiteFixture {
    ScopedClock clock{1700000000};
    testing_support::NoticeRecorder notices;
    testing_support::SmtpSink sink{{.offerStartTls = true, .signedByTestCa = true}};
    tagSetupForQuillaComm mail{};
    CEmailReport report;
    RecorderWindow view;
    RecorderWindow frame;
    CAutomaticCheckProcessor processor;
    CSiteAutoCheckInfoList list;
    uint16_t sitePort = 0;

    void SetUp() override {
        SiteFixture::SetUp();
        if (HasFatalFailure())
            return;
        WriteField(mail.szMailServer, "127.0.0.1");
        WriteField(mail.szReportMail, "duty@example.com");
        WriteField(mail.szAdminMail, "station@example.com");
        plat::Settings::SetDword(plat::Hive::LocalMachine, kLinkSettingsKey,
                                 CEmailReport::kMailServerPortValue, sink.Port());
        const auto caFile = station.Root() / "mail-ca.pem";
        ASSERT_TRUE(sink.WriteCaFile(caFile));
        plat::Settings::SetString(plat::Hive::LocalMachine, kLinkSettingsKey, kMailCaFileValue,
                                  caFile.string());
        report.SetConfigure(&mail);
        CSiteAutoCheckInfo entry{};
        WriteField(entry.SiteItem.SiteInfo.szAddress, "127.0.0.1");
        WriteField(entry.SiteItem.SiteInfo.szSiteID, "S01");
        for (int32_t& state : entry.nCameraState)
            state = 4;
        list.push_back(entry);
        processor.SetNotifyHWnd(&view);
        processor.SetNotifyMainHWnd(&frame);
        // The view's part: a new fault is mailed once; a site that answers again has none.
        view.hook = [&](UINT message, WPARAM index, LPARAM) {
            if (message != WM_CHECK_SITE_DONE)
                return;
            CSiteAutoCheckInfo& site = *std::next(list.begin(), static_cast<long>(index));
            // tOccurrence marks the fault as open and is set before the mail goes out. If
            // SendEmail fails, tNotified stays 0, yet later runs still skip the fault because
            // tOccurrence is no longer 0.
            if (site.nConnected == 0 && site.tOccurrence == 0) {
                site.tOccurrence = static_cast<int32_t>(CurrentTime());
                if (report.SendEmail(ReadField(site.SiteItem.SiteInfo.szSiteID) + " DVR Down", "DVR Down"))
                    site.tNotified = static_cast<int32_t>(CurrentTime());
            } else if (site.nConnected == 1) {
                site.tOccurrence = 0;
                site.tNotified = 0;
            }
        };
    }
    void SitePort(uint16_t value) {
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT\\", "Corvina",
                                  std::to_string(value));
    }
    // One whole run of the one-site list, one check per second.
    void Run() {
        // A one-site list gives one site-done message per run, so the number of finished runs also
        // tells how many of those messages came before. The first second brings the check, the
        // next one the end of the run.
        const size_t runs = frame.Count(WM_CHECK_RUN_DONE);
        ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
        AdvanceManualTimers(1000);
        ASSERT_TRUE(PumpUntil([&] { return view.Count(WM_CHECK_SITE_DONE) > runs; }));
        AdvanceManualTimers(1000);
        ASSERT_EQ(frame.Count(WM_CHECK_RUN_DONE), runs + 1);
    }
};

} // namespace

TEST_F(CheckAndReport, AFailedSiteIsMailedOnceAndItsRecoveryClearsTheFault) {
    plat::net::TcpListener gone;
    // Port 0 takes a free port; closing the listener again leaves a port number where nothing
    // answers.
    gone.Listen("127.0.0.1", 0);
    const uint16_t closed = gone.Port();
    gone.Close();
    SitePort(closed);

    Run();
    const CSiteAutoCheckInfo& site = list.front();
    EXPECT_EQ(site.nConnected, 0);
    // The run's first 1000 ms move the clock from 1700000000 to 1700000001 before the site is
    // found down.
    EXPECT_EQ(site.tOccurrence, 1700000001);
    EXPECT_EQ(site.tNotified, 1700000001);
    ASSERT_TRUE(sink.WaitSessions(1));
    EXPECT_EQ(sink.Sessions()[0].data.find("Subject: S01 DVR Down\r\n") != std::string::npos, true);

    // Ten minutes later, a fault stamped anew would show 1700000600 or more instead of 1700000001.
    clock.Set(1700000600);
    Run();
    Run();
    EXPECT_FALSE(sink.WaitSessions(2, 200)) << "the open fault is not mailed again";
    EXPECT_EQ(site.tOccurrence, 1700000001);

    SitePort(port); // the site is back
    cameras.SetVideoLoss(2);
    DrainMessages();
    Run();
    EXPECT_EQ(site.nConnected, 1);
    EXPECT_EQ(site.tOccurrence, 0);
    EXPECT_EQ(site.tNotified, 0);
    // The channel index is zero-based, and the 2 replaces the 4 written in SetUp.
    EXPECT_EQ(site.nCameraState[2], 2);
    EXPECT_EQ(sink.Sessions().size(), 1u);
    EXPECT_TRUE(notices.Notices().empty());
}
