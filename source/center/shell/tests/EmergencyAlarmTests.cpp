// The main window's emergency part alone, without a window: how an alarm reaches its site, which
// slot may be ended by the display's end, the alarm's sound for a listed and an unknown site, and
// the mosaic and display-end rules.
#include "source/center/shell/EmergencyAlarm.h"

#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Way = CEmergencyAlarm::Way;

// Each row of the table is one question to ChooseWay, and an openSlot of -1 means that the alarm's
// site is not open. The order of the answers matters: an open slot wins even when every context is
// taken, as the last row shows, and a connection in progress gives Busy where ConnectFirst would
// otherwise be the answer.
TEST(EmergencyAlarm, AnAlarmConnectsFirstShowsAnOpenSiteConnectsBesideOrIsRefused) {
    struct Case {
        const char* name;
        bool connected;
        int siteTop;
        int openSlot;
        bool connecting;
        Way way;
    };
    // The limit lies one below this number: with 16 contexts a siteTop of 14 still gives
    // ConnectNew, while 15 gives Refuse.
    constexpr int kContexts = 16;
    for (const Case& c : {
             Case{"nothing open", false, 0, -1, false, Way::ConnectFirst},
             Case{"nothing open, another alarm connecting", false, 0, -1, true, Way::Busy},
             Case{"its site open in slot 2", true, 3, 2, false, Way::ShowOpen},
             Case{"its site open beside a current slot not connected", false, 1, 0, false, Way::ShowOpen},
             Case{"another site open", true, 0, -1, false, Way::ConnectNew},
             Case{"fifteen contexts in use", true, 14, -1, false, Way::ConnectNew},
             Case{"every context in use", true, 15, -1, false, Way::Refuse},
             Case{"every context in use, its site among them", true, 15, 9, false, Way::ShowOpen},
         }) {
        // A fresh object for each row, because BeginConnect leaves a state behind that would turn
        // later rows into Busy.
        CEmergencyAlarm alarm;
        if (c.connecting)
            alarm.BeginConnect();
        EXPECT_EQ(alarm.ChooseWay(c.connected, c.siteTop, c.openSlot, kContexts), c.way) << c.name;
    }
    // The arguments are those of the Busy row, so the different answer can come from EndConnect
    // alone. A caller that leaves out EndConnect keeps further alarms out.
    CEmergencyAlarm alarm;
    alarm.BeginConnect();
    alarm.EndConnect();
    EXPECT_EQ(alarm.ChooseWay(false, 0, -1, kContexts), Way::ConnectFirst) << "the connection has ended";
}

// Either flag is enough to make the slot an emergency slot. With both false the slot belongs to
// the operator, and the display's end must not disconnect it.
TEST(EmergencyAlarm, OnlyASlotAnAlarmConnectedIsAnEmergencySlot) {
    EXPECT_TRUE(CEmergencyAlarm::IsEmergencySlot(true, false));
    EXPECT_TRUE(CEmergencyAlarm::IsEmergencySlot(false, true));
    EXPECT_FALSE(CEmergencyAlarm::IsEmergencySlot(false, false)) << "the operator's site";
}

// SoundFor draws on two sources: the link store, read from the given path for a listed site, and
// the unknown sound held in the alarm object for any other name.
TEST(EmergencyAlarm, AListedSiteSoundsItsOwnSoundAnUnknownSiteTheStationsUnknownSound) {
    testing_support::TempStation station;
    // The path is built from the application directory while the files are written through the
    // station, so the station has to exist before this line.
    const std::string links = GetAppDirectory() + "\\data\\autolink.dat";
    station.WriteFile("data/autolink.dat", "");
    CIniStore written(links);
    written.SetValue("GATE", "sndfile", "C:\\sounds\\gate.wav", true);
    written.SetValueInt("GATE", "duration", 7, true);
    // YARD gets an empty sound and no duration, which makes it listed but silent. That is a
    // different case from a name the store lacks.
    written.SetValue("YARD", "sndfile", "", true);
    ASSERT_TRUE(written.WriteFile());
    // The unknown site's record: a path in 260 bytes, then its seconds in one byte (200 is more
    // than a signed byte holds).
    std::string record = "C:\\sounds\\unknown.wav";
    // The path takes 21 bytes and the padding fills up to 260, so that the seconds land at offset
    // 260, where the loader looks for them.
    record.resize(260, '\0');
    // Read back as a signed byte, 200 would become -56, so the loader has to treat this byte as
    // unsigned.
    record.push_back(static_cast<char>(200));
    station.WriteFile("Data/Unknown_soundfile.dat", record);

    CEmergencyAlarm alarm;
    EXPECT_EQ(alarm.SoundFor(links, "STRANGER").file, "") << "no unknown sound loaded yet";
    ASSERT_TRUE(alarm.LoadUnknownSound(GetAppDirectory() + "\\Data\\Unknown_soundfile.dat"));

    const CEmergencyAlarm::Sound gate = alarm.SoundFor(links, "GATE");
    EXPECT_EQ(gate.file, "c:\\sounds\\gate.wav") << "the store keeps its values in lower case";
    EXPECT_EQ(gate.seconds, 7);
    const CEmergencyAlarm::Sound yard = alarm.SoundFor(links, "YARD");
    // The unknown sound is already loaded here, so this also shows that an empty entry does not
    // fall back to it.
    EXPECT_EQ(yard.file, "") << "a listed site without a sound stays silent";
    EXPECT_EQ(yard.seconds, 0);
    const CEmergencyAlarm::Sound stranger = alarm.SoundFor(links, "STRANGER");
    // The capitals survive because this path comes from the record and does not pass through the
    // store, unlike the one for GATE.
    EXPECT_EQ(stranger.file, "C:\\sounds\\unknown.wav");
    EXPECT_EQ(stranger.seconds, 200);

    // A record cut short gives the bytes it holds and keeps the rest (the seconds); a missing one
    // changes nothing; the options' own choice replaces it.
    station.WriteFile("Data/Short.dat", std::string("C:\\x.wav") + '\0');
    // Nine bytes are enough for success: eight of path and the closing zero, which ends the new
    // path before any remains of the longer old one.
    EXPECT_TRUE(alarm.LoadUnknownSound(GetAppDirectory() + "\\Data\\Short.dat"));
    EXPECT_EQ(alarm.GetUnknownSound().file, "C:\\x.wav");
    EXPECT_EQ(alarm.GetUnknownSound().seconds, 200);
    EXPECT_FALSE(alarm.LoadUnknownSound(GetAppDirectory() + "\\Data\\Missing.dat"));
    EXPECT_EQ(alarm.GetUnknownSound().file, "C:\\x.wav");
    // Path and seconds are replaced together, and the next SoundFor for an unlisted name already
    // returns them.
    alarm.SetUnknownSound("C:\\other.wav", 3);
    EXPECT_EQ(alarm.SoundFor(links, "STRANGER").file, "C:\\other.wav");
    EXPECT_EQ(alarm.SoundFor(links, "STRANGER").seconds, 3);
}

// Both questions answer false until Begin has been called, whatever the mosaic's state.
TEST(EmergencyAlarm, TheMosaicIsLeftOnlyForACameraItLacksAndEnteredWhenOff) {
    CEmergencyAlarm alarm;
    EXPECT_FALSE(alarm.LeavesMosaicFirst(true, true, 0, 3)) << "no alarm carried out yet";
    EXPECT_FALSE(alarm.EntersMosaic(false));
    alarm.Begin();
    // The mask has one bit for each camera, counted from 0. 0x0007 covers cameras 0 to 2, so
    // camera 3 is missing and the mosaic must be left; 0x0008 in the next check is exactly camera
    // 3's bit.
    EXPECT_TRUE(alarm.LeavesMosaicFirst(true, true, 0x0007, 3));
    EXPECT_FALSE(alarm.LeavesMosaicFirst(true, true, 0x0008, 3)) << "the mosaic shows the camera";
    EXPECT_FALSE(alarm.LeavesMosaicFirst(false, true, 0, 3)) << "the mosaic is off";
    EXPECT_FALSE(alarm.LeavesMosaicFirst(true, false, 0, 3)) << "no store of the site";
    // The empty mask would make any camera count as missing, so the false comes from the range
    // check: valid numbers run from 0 to 15.
    EXPECT_FALSE(alarm.LeavesMosaicFirst(true, true, 0, 16)) << "no such camera";
    EXPECT_FALSE(alarm.LeavesMosaicFirst(true, true, 0, -1));
    EXPECT_TRUE(alarm.EntersMosaic(false));
    EXPECT_FALSE(alarm.EntersMosaic(true));
}

// ArmDisplayEnd takes seconds and returns milliseconds for the timer, with 0 meaning that nothing
// is to be armed. A time of zero or less, or a slot that is not an emergency slot, gives 0.
TEST(EmergencyAlarm, TheDisplaysEndIsArmedOnlyForAnEmergencySlotWithATime) {
    CEmergencyAlarm alarm;
    EXPECT_EQ(alarm.ArmDisplayEnd(0, true), 0u);
    EXPECT_EQ(alarm.ArmDisplayEnd(-5, true), 0u);
    EXPECT_EQ(alarm.ArmDisplayEnd(30, false), 0u) << "the end would disconnect the operator's site";
    // The three refused calls must leave no trace; the flag rises with the successful call below
    // and falls again with DisplayEnded.
    EXPECT_FALSE(alarm.IsAlarmConnected());
    EXPECT_EQ(alarm.ArmDisplayEnd(30, true), 30000u);
    EXPECT_TRUE(alarm.IsAlarmConnected());
    alarm.DisplayEnded();
    EXPECT_FALSE(alarm.IsAlarmConnected());
}

} // namespace
