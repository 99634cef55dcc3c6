// The Motion page's files against a site kept in a folder: the load chain and where it stops,
// the Send order and its bytes on the site, the as-loaded copies moving only with a file that
// reached the site, and the count of the wait for a new capture size.
#include "source/center/setup/MotionSetupData.h"

#include "platform/setupfiles/CfgFile.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/StillPreview.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

// The length is passed on, so zero bytes inside a structure are kept. The string serves both as
// file content and for comparing byte for byte.
std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

// Plays the site with two folders: "remote" is what the site holds and "site" is the station's
// working copy. The link's fetch copies from remote to site and its upload copies back, while both
// note the names in order. A test changes the remote files or the refused names, runs the load or
// the send, and then looks at the notes and the remote bytes. SetUp builds a complete older site
// anew for each test.
class MotionSite : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(station.Root() / "site");
        fs::create_directories(station.Root() / "remote");
        link.folder = (station.Root() / "site").string() + "/";
        // The name is noted before anything can fail, so the list holds what was asked for, not
        // what arrived. The working copy is removed first, so a file missing on the site cannot be
        // replaced by one left from an earlier load.
        link.fetch = [this](const std::string& name) {
            fetched.push_back(name);
            fs::remove(station.Root() / "site" / name);
            if (!fs::exists(Remote(name)))
                return false;
            fs::copy_file(Remote(name), station.Root() / "site" / name);
            return true;
        };
        // A refused name returns before it is noted, so the list holds only files that reached the
        // remote folder, in the order they went.
        link.upload = [this](const std::string& name) {
            if (refused.count(name))
                return false;
            uploaded.push_back(name);
            fs::copy_file(station.Root() / "site" / name, Remote(name), fs::copy_options::overwrite_existing);
            return true;
        };
        // Both answers are fixed to yes, so the results of these tests depend on the files and
        // flags alone.
        link.hardwareHeld = [] { return true; };
        link.requestCapabilities = [] { return true; };

        // A site of the older kind: every file but CameraSetup.ini.
        for (int n = 0; n < 16; ++n) {
            areas.GetData()->nWidth[n] = 320;
            areas.GetData()->nHeight[n] = 240;
            areas.GetData()->bySensitivity[n] = 30;
        }
        const IMGRECT area{10, 20, 110, 120};
        // Camera 3 gets the one area that the tests look up and change later.
        areas.SetArea(2, 0, &area);
        PutRemote(kMDSetupFile, Bytes(areas.GetData(), sizeof(MDSetupEx)));
        wtime.abRow[0][2] = 1;
        wtime.anFrameRate[2] = 15;
        PutRemote(kWTimeFile, Bytes(&wtime, sizeof wtime));
        PutRemote(kMdsEtcFile, "\x05");
        // Built by count because a literal would end at its first zero byte and give an empty
        // file.
        PutRemote(kMdsAlarmFile, std::string(16, '\0'));
        PutRemote(kPreAlarmFile, std::string(16, '\x01'));
        PutRemote(kDCSetupFile, std::string(24, '\0'));
        tagCAPTURE_SETUP capture{};
        capture.bRecQuality = 1;
        capture.nWidth = 320;
        capture.nHeight = 240;
        PutRemote(kCaptureFile, Bytes(&capture, kCaptureSetupSize));
        PutRemote(kMotionControlFile, "[MotionControl]\nCTRUSE=1\nCTRNUM=2\n");
        // Camera 2 tracks objects; the third record is cut short.
        std::string track(2 * kObjectTrackRecordSize + 100, '\0');
        track[kObjectTrackRecordSize + kObjectTrackFlagOffset] = 1;
        track[2 * kObjectTrackRecordSize + kObjectTrackFlagOffset] = 1;
        PutRemote(kObjectTrackFile, track);
    }

    fs::path Remote(const std::string& name) const { return station.Root() / "remote" / name; }
    void PutRemote(const std::string& name, const std::string& bytes) const {
        station.WriteFile(fs::path("remote") / name, bytes);
    }
    std::string RemoteBytes(const std::string& name) const { return TempStation::ReadFile(Remote(name)); }
    // True also for a file that was asked for but not found, which is what the tests of the load
    // chain need.
    bool WasFetched(const std::string& name) const {
        return std::find(fetched.begin(), fetched.end(), name) != fetched.end();
    }

    // CameraSetup.ini of an extended site: the adjustment (every camera small) and the areas.
    void PutCameraSetupIni() {
        // Both sections go into one file, with the areas taken from the fixture as they are at the
        // time of the call. A failed ASSERT leaves only this helper, and the calling test goes on.
        tagADJUST_EXT adjust{};
        for (int n = 0; n < 16; ++n) {
            adjust.anImageSizeX[n] = 320;
            adjust.anImageSizeY[n] = 240;
        }
        CfgFile file;
        ASSERT_EQ(file.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount), CFG_OK);
        ASSERT_EQ(file.SetData(areas.GetData(), MDSetupExtSchema, MDSetupExtSchemaCount), CFG_OK);
        ASSERT_EQ(file.Save(Remote(kCameraSetupFile).string(), true), CFG_OK);
    }

    TempStation station;
    MotionSiteLink link;
    // What the remote folder is filled from; the object under test has its own copy, so edits
    // there do not reach this one.
    CMotionDetectionInfoEx areas;
    tagWTIME_SETUP wtime{};
    // Grows over all calls, so a test that checks a second load or send has to clear the list
    // first. The same goes for the uploaded names.
    std::vector<std::string> fetched;
    std::vector<std::string> uploaded;
    std::set<std::string> refused;
};

// Covers a full round on an older site: load, a send without changes, a send with three changes,
// and a second load that must give the edited areas again.
TEST_F(MotionSite, OlderSiteLoadsWholeChainAndSendsAreasInTheOlderForm) {
    // Cutting the capture file to its old length makes the load take the path for old files, and
    // the later send must write back the same short form.
    PutRemote(kCaptureFile, RemoteBytes(kCaptureFile).substr(0, kOldCaptureSetupSize));
    CMotionSetupData data;
    ASSERT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    EXPECT_FALSE(data.IsExtended());
    EXPECT_FALSE(WasFetched(kCameraSetupFile));
    EXPECT_TRUE(data.IsOldCapture());
    EXPECT_EQ(data.capture.bTrsQuality, 2); // preset for a file without it
    EXPECT_EQ(data.capture.nWidth, 320);
    // Bit 1 is camera 2, the only one with its flag in a complete record.
    EXPECT_EQ(data.GetTrackedMask(), 0x0002); // the cut third record is not read
    EXPECT_EQ(data.mdsEtc, 5);
    EXPECT_EQ(data.preAlarm[15], 1);
    EXPECT_EQ(data.control.abUse[0], 1);
    EXPECT_EQ(data.control.anNum[0], 2);
    EXPECT_EQ(data.wtime.anFrameRate[2], 15);
    IMGRECT got{};
    ASSERT_TRUE(data.motion.GetArea(2, 0, &got));
    EXPECT_EQ(got.right, 110);

    // Nothing changed: nothing goes.
    EXPECT_TRUE(data.SendChanged(link, true).notSent.empty());
    EXPECT_TRUE(uploaded.empty());

    // Camera 3's second area and camera 1's alarm: the alarm file, then the areas.
    const IMGRECT second{40, 40, 200, 160};
    ASSERT_TRUE(data.motion.SetArea(2, 1, &second));
    data.alarm[0] = 1;
    data.capture.acBrightness[3] = -5;
    const MotionSendResult result = data.SendChanged(link, true);
    EXPECT_TRUE(result.notSent.empty());
    EXPECT_FALSE(result.sizeChanged);
    // The order is fixed by the send and not by the edits: the areas were changed first here but
    // go last.
    EXPECT_EQ(uploaded, (std::vector<std::string>{kMdsAlarmFile, kCaptureFile, kMDSetupFile}));
    EXPECT_FALSE(fs::exists(Remote(kCameraSetupFile)));
    // The site started with the areas in the full structure. The send writes the older form, so
    // the expected bytes are converted in the same way before comparing.
    uint8_t old[MD_OLD_FILE_BYTES];
    CMotionDetectionInfoEx::ToOldForm(*data.motion.GetData(), old);
    EXPECT_EQ(RemoteBytes(kMDSetupFile), Bytes(old, sizeof old));
    EXPECT_EQ(RemoteBytes(kCaptureFile), Bytes(&data.capture, kOldCaptureSetupSize)); // 124 bytes back

    // The areas read back from the site are the ones edited.
    CMotionSetupData again;
    fetched.clear();
    // A fresh object has nothing in memory from the edits, so equal structures mean that the older
    // form has lost nothing of these areas.
    ASSERT_EQ(again.LoadAll(link), MotionLoad::Loaded);
    EXPECT_EQ(Bytes(again.motion.GetData(), sizeof(MDSetupEx)),
              Bytes(data.motion.GetData(), sizeof(MDSetupEx)));
}

TEST_F(MotionSite, ExtendedSiteKeepsTheAreasInCameraSetupIni) {
    PutCameraSetupIni();
    // With the areas file gone from the site, the load can succeed only if it takes the areas from
    // CameraSetup.ini.
    fs::remove(Remote(kMDSetupFile));
    link.extendedSite = true;
    CMotionSetupData data;
    ASSERT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    EXPECT_TRUE(data.IsExtended());
    EXPECT_TRUE(data.AreasFromIni());
    EXPECT_FALSE(WasFetched(kMDSetupFile));

    const IMGRECT moved{20, 30, 120, 130};
    ASSERT_TRUE(data.motion.SetArea(2, 0, &moved));
    const MotionSendResult result = data.SendChanged(link, true);
    EXPECT_TRUE(result.notSent.empty());
    // Changed areas make only the ini go up. The separate areas file must not come into being on a
    // site that keeps its areas in the ini.
    EXPECT_EQ(uploaded, (std::vector<std::string>{kCameraSetupFile}));
    EXPECT_FALSE(fs::exists(Remote(kMDSetupFile)));

    // Read back byte for byte, the adjustment section kept beside the areas.
    CfgFile back;
    ASSERT_EQ(back.Load(Remote(kCameraSetupFile).string(), true), CFG_OK);
    MDSetupEx md{};
    tagADJUST_EXT adjust{};
    ASSERT_EQ(back.GetData(&md, MDSetupExtSchema, MDSetupExtSchemaCount, true), CFG_OK);
    ASSERT_EQ(back.GetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount, true), CFG_OK);
    EXPECT_EQ(Bytes(&md, sizeof md), Bytes(data.motion.GetData(), sizeof md));
    // Sending the areas rewrites the whole ini, so the other section could be lost on the way;
    // this compares it with the one in memory.
    EXPECT_EQ(Bytes(&adjust, sizeof adjust), Bytes(&data.adjust, sizeof adjust));
}

TEST_F(MotionSite, CaptureSizeChangeSendsCaptureAndCameraSetupAndAsksForTheWait) {
    PutCameraSetupIni();
    link.extendedSite = true;
    CMotionSetupData data;
    ASSERT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    // Selection 1 is the large size, 640 x 480, and is written to both the capture record and the
    // adjustment. That is why two files go up, the capture first.
    ASSERT_TRUE(ApplyCaptureSizeSelection(data.capture, data.adjust, 1, 0xFFFF, false));
    const MotionSendResult result = data.SendChanged(link, true);
    EXPECT_TRUE(result.sizeChanged);
    EXPECT_EQ(uploaded, (std::vector<std::string>{kCaptureFile, kCameraSetupFile}));
    EXPECT_EQ(RemoteBytes(kCaptureFile), Bytes(&data.capture, kCaptureSetupSize));
    // The areas now refer to the field-high large picture.
    EXPECT_EQ(data.motion.GetData()->nWidth[2], 640);
    EXPECT_EQ(data.motion.GetData()->nHeight[2], 240);

    // While the new size is not confirmed, Capture.dat waits.
    uploaded.clear();
    data.capture.bRecQuality = 4;
    // With false the changed quality is held back but not lost: the as-loaded copy stays as it
    // was, so the next send with true still finds the difference.
    EXPECT_FALSE(data.SendChanged(link, false).sizeChanged);
    EXPECT_TRUE(uploaded.empty());
    data.SendChanged(link, true);
    EXPECT_EQ(uploaded, (std::vector<std::string>{kCaptureFile}));
}

// A refused file must not stop the ones behind it, and must not count as sent. The alarm is
// refused while the file after it still goes through.
TEST_F(MotionSite, FileThatDidNotReachTheSiteIsNamedAndGoesAgain) {
    CMotionSetupData data;
    ASSERT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    data.alarm[4] = 1;
    data.wtime.abRow[0][4] = 1;
    refused = {kMdsAlarmFile};
    MotionSendResult result = data.SendChanged(link, true);
    EXPECT_EQ(result.notSent, (std::vector<std::string>{kMdsAlarmFile}));
    EXPECT_EQ(uploaded, (std::vector<std::string>{kWTimeFile}));
    // The as-loaded copy is what the next send compares with. Had it moved to 1 here, the alarm
    // would look unchanged and would not be sent again.
    EXPECT_EQ(data.alarmLoaded[4], 0); // still what the site holds

    refused.clear();
    uploaded.clear();
    result = data.SendChanged(link, true);
    EXPECT_TRUE(result.notSent.empty());
    // Only the refused file goes now; the other one reached the site the first time, and its
    // as-loaded copy moved with it.
    EXPECT_EQ(uploaded, (std::vector<std::string>{kMdsAlarmFile}));
    EXPECT_EQ(RemoteBytes(kMdsAlarmFile)[4], 1);
}

// Each row takes one file away and names a later one that must not be asked for, since the chain
// ends at the gap. The result tells missing areas and a missing capture file apart from other
// failures.
TEST_F(MotionSite, ChainStopsAtTheFirstMissingFile) {
    struct Case {
        const char* missing;
        bool extended;
        MotionLoad expected;
        const char* notFetched; // a later file the chain never asked for
    };
    const Case cases[] = {
        {kMDSetupFile, false, MotionLoad::NoMotionAreas, kWTimeFile},
        {kWTimeFile, false, MotionLoad::Failed, kMdsEtcFile},
        {kPreAlarmFile, false, MotionLoad::Failed, kCaptureFile},
        {kCaptureFile, false, MotionLoad::NoCapture, kMotionControlFile},
        {kCameraSetupFile, true, MotionLoad::Failed, kMDSetupFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        PutCameraSetupIni();
        // The bytes are read before the file is removed and put back at the end of the round, so
        // each row is short of just its own file.
        const std::string kept = RemoteBytes(c.missing);
        fs::remove(Remote(c.missing));
        fetched.clear();
        link.extendedSite = c.extended;
        // A new object for each row keeps data loaded in one round out of the next.
        CMotionSetupData data;
        EXPECT_EQ(data.LoadAll(link), c.expected);
        EXPECT_FALSE(WasFetched(c.notFetched));
        PutRemote(c.missing, kept);
    }
    // A missing DCSetup.Dat or MotionControlSetup.ini does not stop it.
    fs::remove(Remote(kDCSetupFile));
    fs::remove(Remote(kMotionControlFile));
    link.extendedSite = false;
    CMotionSetupData data;
    EXPECT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    // The object track file comes after both missing files, so asking for it shows that the chain
    // went on past them.
    EXPECT_TRUE(WasFetched(kObjectTrackFile));
    // Not connected: nothing is asked.
    fetched.clear();
    link.connected = false;
    EXPECT_EQ(data.LoadAll(link), MotionLoad::NotConnected);
    EXPECT_TRUE(fetched.empty());
}

// The class only counts polls and hands out delays, so the test runs through a whole minute
// without waiting.
TEST(SizeWait, PollsAfterThreeSecondsThenEverySecondUntilTheBound) {
    CSizeWait wait;
    EXPECT_EQ(wait.Start(), CSizeWait::kFirstPollMs);
    EXPECT_EQ(wait.OnPoll(false), CSizeWait::Step::Again);
    EXPECT_EQ(wait.OnPoll(true), CSizeWait::Step::Done);
    // A picture that arrives ends the wait, and the same object can then be started again.
    EXPECT_FALSE(wait.IsWaiting());

    // No picture ever: the polls at 3 s and each second up to 59 s ask again; the one at 60 s gives up.
    wait.Start();
    // Two polls were already made in the first wait. The count below comes out right only if Start
    // sets the elapsed time back.
    int again = 0;
    CSizeWait::Step step;
    while ((step = wait.OnPoll(false)) == CSizeWait::Step::Again)
        ++again;
    EXPECT_EQ(step, CSizeWait::Step::GiveUp);
    // One poll at each second from 3 to 59 makes 59 - 3 + 1 = 57; the one at 60 ends the loop and
    // is not counted.
    EXPECT_EQ(again, 57);
    EXPECT_FALSE(wait.IsWaiting());
}

} // namespace
