// The installed modems through their profiles in the settings store (names, ports, speeds, the
// initialisation string), and the client's dialer over the pseudo-terminal modem and the stand-in
// PPP daemon: the entry it makes, dials that work and fail, a nested dial, a link another user
// holds, and the error texts.
#include "source/center/common/ModemList.h"
#include "source/center/connect/RasDialer.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/testing/PtyModem.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

namespace {

using dialup_testing::PtyModem;
// Hive shared by the helpers that write settings and by the tests that change a profile between
// two looks at it.
constexpr auto kHive = plat::Hive::LocalMachine;

void SetDialUp(std::string_view value, const std::string& text) {
    plat::Settings::SetString(kHive, plat::dialup::kSettingsKey, value, text);
}

// A profile as an operator or an older station left it.
void WriteProfile(int index, const std::string& model, const std::string& port, uint32_t speed,
                  const std::vector<std::pair<const char*, const char*>>& fragments = {}) {
    // Each profile is a sub-key named by its formatted index; the tests expect GetModemKey(3) to
    // end in "\0003". The index is a property of the key, so gaps or unusable profiles do not
    // renumber the ones after them.
    const std::string key = CModemList::kModemKey + std::string("\\") + CModemList::FormatModemIndex(index);
    plat::Settings::SetString(kHive, key, "Model", model);
    plat::Settings::SetString(kHive, key, "AttachedTo", port);
    // A DCB is 28 bytes with the baud rate as a little-endian 32-bit number at offset 4. For 9600
    // (0x2580) the bytes at 4 to 7 are 80 25 00 00, and the rest stay zero.
    uint8_t dcb[28] = {};
    plat::WriteLe32(dcb + 4, speed);
    plat::Settings::SetValue(kHive, key, "DCB", plat::kRegBinary, dcb, sizeof dcb);
    // Command fragments live one level down, in "Settings". Without fragments this loop writes
    // nothing and the profile has no such sub-key from here.
    for (const auto& [name, value] : fragments)
        plat::Settings::SetString(kHive, key + "\\Settings", name, value);
}

class ModemListTest : public ::testing::Test {
protected:
    // Names a device path inside the temporary station that nothing creates, so the list finds no
    // modem of the machine and the tests see just the profiles they write.
    void SetUp() override { SetDialUp(plat::dialup::kModemsValue, (station.Root() / "no-modem").string()); }
    testing_support::TempStation station;
};

TEST_F(ModemListTest, NoModemInstalled) {
    CModemList modems;
    EXPECT_EQ(modems.GetCount(), 0);
    EXPECT_EQ(modems.GetFirstModem(), "");
    // An empty name is not a match for "nothing installed": it gives -1 like any unknown name.
    EXPECT_EQ(modems.FindModem(""), -1);
    EXPECT_EQ(modems.FindModem("Any"), -1);
    // An unknown modem has speed 0, not an error, so a caller has to test for 0 before using the
    // speed.
    EXPECT_EQ(modems.GetBaudRate("Any"), 0);
    EXPECT_EQ(modems.BuildInitString("Any", 3), "AT<cr>") << "built from empty fragments";
    EXPECT_EQ(modems.GetModemClassGuid(), "{4D36E96D-E325-11CE-BFC1-08002BE10318}");
    EXPECT_EQ(modems.GetModemKey(3), "SOFTWARE\\ZER4\\DialUp\\Modem\\0003");
}

TEST_F(ModemListTest, FoundModemsGetProfilesWithTheirPortOfTheMap) {
    // The first device does not answer AT. It gets no profile, yet it keeps its place in the port
    // map: silent is COM1, first COM2, second COM3, while the profiles of the last two are
    // numbered 0 and 1.
    PtyModem silent({.answerAt = false}), first, second;
    ASSERT_FALSE(first.Device().empty());
    SetDialUp(plat::dialup::kModemsValue, silent.Device() + " " + first.Device() + " " + second.Device());
    CModemList modems;
    EXPECT_EQ(modems.GetCount(), 2);
    EXPECT_EQ(modems.GetFirstModem(), first.Device());
    EXPECT_EQ(modems.GetPortName(0), "COM2") << "the second device of the port map";
    EXPECT_EQ(modems.GetPortName(1), "COM3");
    EXPECT_EQ(modems.GetPortNumber(second.Device()), 3);
    EXPECT_EQ(plat::dialup::PortDevice(3), second.Device());
    EXPECT_EQ(modems.FindModem(second.Device()), 1);
    EXPECT_EQ(modems.GetBaudRate(first.Device()), 115200);
    EXPECT_EQ(modems.BuildInitString(first.Device()), "AT<cr>");
    // All the questions above, from the count to the initialisation string, cost the modem a
    // single AT. Probing again for each question would add entries here.
    EXPECT_EQ(first.Commands(), std::vector<std::string>{"AT"}) << "probed once for every question";

    // A model an operator gave the profile stays on the next look.
    plat::Settings::SetString(kHive, modems.GetModemKey(0), "Model", "Office modem");
    // A second list looks at the same devices and store. It must keep the changed model instead of
    // writing the device name over it, and the name search ignores case.
    CModemList again;
    EXPECT_EQ(again.GetFirstModem(), "Office modem");
    EXPECT_EQ(again.FindModem("OFFICE MODEM"), 0);
}

TEST_F(ModemListTest, NamesPortsAndSpeedsOfTheProfiles) {
    // Five profiles, each with one peculiarity: 0 has no name, 1 is a virtual modem, 2 has no
    // port, 3 has an odd speed, 4 is ordinary. The count and the names cover 2, 3 and 4.
    WriteProfile(0, "", "COM1", 9600);
    WriteProfile(1, "Some IP Virtual Modem", "COM4", 57600);
    WriteProfile(2, "Hayes 56K", "", 57600);
    WriteProfile(3, "Hayes 56K", "COM2", 56000);
    WriteProfile(4, "USR Sportster", "COM7", 230400);
    CModemList modems;
    EXPECT_EQ(modems.GetCount(), 3) << "empty and virtual names do not count";
    EXPECT_EQ(modems.GetFirstModem(), "Hayes 56K");
    EXPECT_EQ(modems.GetModemNames(), (std::vector<std::string>{"Hayes 56K", "Hayes 56K", "USR Sportster"}));
    // FindModem returns the profile index, not the position among the counted names. The virtual
    // modem is left out of the count but is still found, at 1.
    EXPECT_EQ(modems.FindModem("Some IP Virtual Modem"), 1) << "found by name when it has a port";
    EXPECT_EQ(modems.FindModem("hayes 56k"), 3) << "the one without a port is passed over";
    EXPECT_EQ(modems.GetPortNumber(2), 0);
    // Shows which of the two equal names is used: profile 2 holds 57600 but has no port, so the
    // answer comes from profile 3, whose 56000 is turned into 0.
    EXPECT_EQ(modems.GetBaudRate("Hayes 56K"), 0) << "56000 is no port speed";
    EXPECT_EQ(modems.GetBaudRate("USR Sportster"), 230400);
    EXPECT_EQ(modems.GetBaudRate("Some IP Virtual Modem"), 57600);
}

TEST_F(ModemListTest, TheInitialisationString) {
    // In a fragment "<#>" marks where a number goes. The expected strings below put 60 into the
    // call timer and 0 into the inactivity timer, giving "S7=60" and "S30=0".
    const std::vector<std::pair<const char*, const char*>> full = {
        {"CallSetupFailTimer", "S7=<#>"}, {"InactivityTimeout", "S30=<#>"}, {"SpeakerMode_Dial", "M1"},
        {"SpeakerMode_OFF", "M0"},        {"SpeakerVolume_Low", "L1"},      {"SpeakerVolume_Med", "L2"},
        {"SpeakerVolume_High", "L3"},     {"ErrorControl_On", "\\N3"},      {"Compression_On", "%C1"},
        {"FlowControl_Hard", "&K3"},      {"Modulation_CCITT", "B0"},       {"Blind_Off", "X4"}};
    std::vector<std::pair<const char*, const char*>> noVolumes;
    // rfind with position 0 matches at the start of the name alone, so this drops the three volume
    // fragments and keeps the others in order.
    for (const auto& fragment : full)
        if (std::string(fragment.first).rfind("SpeakerVolume", 0) != 0)
            noVolumes.push_back(fragment);
    std::vector<std::pair<const char*, const char*>> noSpeaker = noVolumes;
    // With the volumes gone the order is CallSetupFailTimer, InactivityTimeout, SpeakerMode_Dial,
    // SpeakerMode_OFF, so the fourth element is at 3. A change to the order of the full list has
    // to be followed here.
    noSpeaker.erase(noSpeaker.begin() + 3); // no "SpeakerMode_OFF"
    WriteProfile(0, "Full", "COM1", 115200, full);
    WriteProfile(1, "NoVolumes", "COM2", 115200, noVolumes);
    WriteProfile(2, "NoSpeaker", "COM3", 115200, noSpeaker);
    // Error control, compression, flow control, modulation and blind dialling follow the speaker
    // part in this order, whatever the speaker setting is.
    const std::string tail = "\\N3%C1&K3B0X4<cr>";
    // Speaker 0 adds the OFF fragment; 1 to 3 add the volume and then the dial mode, so 2 gives
    // "L2M1". Values outside that range, -1 and 7, add nothing. Without volumes 1 still gives
    // "M1", but 2 and 3 add nothing. Without an OFF fragment there is no speaker control, and even
    // 1 adds nothing.
    const struct {
        const char* model;
        int speaker;
        std::string expected;
    } cases[] = {
        {"Full", -1, "ATS7=60S30=0" + tail},       {"Full", 0, "ATS7=60S30=0M0" + tail},
        {"Full", 1, "ATS7=60S30=0L1M1" + tail},    {"Full", 2, "ATS7=60S30=0L2M1" + tail},
        {"Full", 3, "ATS7=60S30=0L3M1" + tail},    {"Full", 7, "ATS7=60S30=0" + tail},
        {"NoVolumes", 1, "ATS7=60S30=0M1" + tail}, {"NoVolumes", 2, "ATS7=60S30=0" + tail},
        {"NoVolumes", 3, "ATS7=60S30=0" + tail},   {"NoVolumes", 0, "ATS7=60S30=0M0" + tail},
        {"NoSpeaker", 1, "ATS7=60S30=0" + tail},   {"Missing", 1, "AT<cr>"},
    };
    CModemList modems;
    for (const auto& c : cases)
        EXPECT_EQ(modems.BuildInitString(c.model, c.speaker), c.expected) << c.model << " " << c.speaker;
    EXPECT_EQ(modems.CountSpeakerVolumes("Full"), 3);
    EXPECT_FALSE(modems.HasSpeakerControl("NoSpeaker"));
    // The stored word "none" stands for no reset command and must come back as an empty string,
    // not be sent to the modem as text.
    plat::Settings::SetString(kHive, modems.GetModemKey(0), "Reset", "none");
    EXPECT_EQ(modems.GetResetString("Full"), "");
    EXPECT_EQ(modems.GetFirstSubKey(modems.GetModemKey(0), ""), "Settings");
}

// --- the dialer ---

class RasDialerTest : public ::testing::Test {
protected:
    PtyModem& AddModem(dialup_testing::ModemScript script = {}) {
        modem = std::make_unique<PtyModem>(std::move(script));
        SetDialUp(plat::dialup::kModemsValue, modem->Device());
        SetDialUp(plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
        return *modem;
    }
    testing_support::TempStation station;
    std::unique_ptr<PtyModem> modem;
    // Texts the dialers hand to their error box. The callbacks capture this member by reference,
    // so it gathers the boxes of every dialer in a test until it is cleared.
    std::vector<std::string> boxes;
};

TEST_F(RasDialerTest, ADialThatConnectsMakesTheEntryAndKeepsTheLinkUp) {
    AddModem({.expectUser = "Guest", .expectPassword = "9157", .remoteAddress = "127.0.0.1"});
    CRasDialer dialer;
    dialer.SetErrorBox([&](const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(dialer.GetEntryDeviceName(), "");
    // The script expects a particular user and password while the call passes the configured
    // defaults, so the dial connects when the two agree.
    ASSERT_EQ(dialer.Dial("5551234", plat::dialup::DialUpUser(), plat::dialup::DialUpPassword()), 1);
    EXPECT_EQ(dialer.GetStatusText(), "Connect to remote server successfully!\nPlease wait...");
    EXPECT_EQ(dialer.GetFarEndAddress(), "127.0.0.1");
    EXPECT_EQ(dialer.GetEntryDeviceName(), modem->Device());
    plat::dialup::Entry entry;
    ASSERT_EQ(plat::dialup::GetEntry("V Network", entry), plat::dialup::kOk);
    // Masking first requires all of kEntryOptions to be set and lets the entry carry further
    // option bits.
    EXPECT_EQ(entry.options & CRasDialer::kEntryOptions, CRasDialer::kEntryOptions);
    EXPECT_EQ(entry.localPhoneNumber, "5551234");
    EXPECT_TRUE(boxes.empty());
    // The connections are listed straight after HangUp with no wait between, so the link has to be
    // gone by the time HangUp returns.
    dialer.HangUp();
    std::vector<plat::dialup::ActiveConnection> active;
    plat::dialup::EnumConnections(active);
    EXPECT_TRUE(active.empty());
    EXPECT_EQ(dialer.GetFarEndAddress(), "192.168.55.1") << "no link: the fixed far end";
}

TEST_F(RasDialerTest, FailedDialsShowTheirErrorAndReturnZero) {
    const struct {
        dialup_testing::ModemScript script;
        const char* text;
    } cases[] = {
        {{.dialAnswer = "BUSY"}, "Error: The line is busy."},
        {{.dialAnswer = "NO CARRIER"}, "Error: No carrier was detected."},
        {{.peer = dialup_testing::ModemPeer::kDeny},
         "Error: Access was denied: the user name or password is not valid."},
    };
    for (const auto& c : cases) {
        // Each case on a station that never dialled: the entry names the case's modem.
        std::error_code ignored;
        // The error_code overload does not throw when the delete fails; a phone book that does not
        // exist is simply left at that.
        std::filesystem::remove(plat::dialup::DefaultPhoneBook(), ignored);
        AddModem(c.script);
        boxes.clear();
        CRasDialer dialer;
        dialer.SetErrorBox([&](const std::string& text) { boxes.push_back(text); });
        EXPECT_EQ(dialer.Dial("5551234", "Guest", "secret-9157"), 0) << c.text;
        // An assertion that stops the test, since boxes[0] below must not be read from an empty
        // vector. It also catches a failure that is shown twice.
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0], c.text);
        // The status text is shown to the user, so the password used for the dial must not appear
        // in it.
        EXPECT_EQ(dialer.GetStatusText().find("secret-9157"), std::string::npos);
    }
}

TEST_F(RasDialerTest, ANestedDialIsRefusedAndTheRunningDialGoesOn) {
    plat::Event hold(true, false);
    AddModem({.holdLogin = &hold, .remoteAddress = "127.0.0.1"});
    CRasDialer dialer;
    // Starts at -1, which no expectation accepts, so a posted call that never ran is told apart
    // from a dial refused with 0.
    int nested = -1;
    // Posted before the outer dial starts and run while that dial waits, so Dial has to serve this
    // thread's message queue. The login is held until the nested dial has been answered; setting
    // the event then lets the outer dial finish.
    plat::MessageQueue::Current()->PostCall([&] {
        nested = dialer.Dial("5559999", "Guest", "9157");
        hold.Set();
    });
    EXPECT_EQ(dialer.Dial("5551234", "Guest", "9157"), 1);
    EXPECT_EQ(nested, 0);
    // One dial at the modem shows that the nested call was refused before it reached the line.
    EXPECT_EQ(modem->Dials(), 1);
    dialer.HangUp();
}

TEST_F(RasDialerTest, CancelEndsTheDialAndALinkOfAnotherUserIsLeftAlone) {
    plat::Event hold(true, false);
    AddModem({.holdLogin = &hold, .remoteAddress = "127.0.0.1"});
    {
        CRasDialer dialer;
        // The login is held and nothing releases it inside this block, so the dial can end only
        // through the posted HangUp. It then returns 0.
        plat::MessageQueue::Current()->PostCall([&] { dialer.HangUp(); });
        EXPECT_EQ(dialer.Dial("5551234", "Guest", "9157"), 0);
    }
    // Releases the held login before AddModem below replaces the modem that was given this event.
    hold.Set();
    // Another user of the program holds "V Network", on a fresh line.
    std::error_code ignored;
    std::filesystem::remove(plat::dialup::DefaultPhoneBook(), ignored);
    AddModem({.remoteAddress = "127.0.0.1"});
    CRasConnection other;
    other.CreateEntry("V Network", "modem", modem->Device(), 4, 1, "5551234", "");
    // kOk means that the dial was started. Whether the link is up has to be learned from the
    // status loop below.
    ASSERT_EQ(other.Dial("V Network", "5551234", "Guest", "9157", "", ""), plat::dialup::kOk);
    std::string text;
    int connected = 0;
    plat::Event poll(true, false); // never set: a bounded pause between looks at the status
    // At most 200 looks. The pause is taken when the status call returns 0 and the link is not up
    // yet; any other return goes straight to the next look.
    for (int i = 0; i < 200 && !connected; ++i) {
        if (!other.GetConnectStatus(text, connected))
            poll.Wait(25);
    }
    ASSERT_EQ(connected, 1);
    CRasDialer dialer;
    dialer.SetErrorBox([&](const std::string& box) { boxes.push_back(box); });
    EXPECT_EQ(dialer.Dial("5551234", "Guest", "9157"), 0);
    // Here the text has no "Error: " in front, unlike the failed dials above. The dialer must
    // refuse without hanging up, which the search for the link below confirms.
    EXPECT_EQ(boxes, std::vector<std::string>{"V Network is in use by another connection!"});
    plat::dialup::ConnHandle handle = 0;
    EXPECT_EQ(other.FindConnection("V Network", handle), 1) << "still up";
    other.HangUp("V Network");
}

// The return is 0 when a text was found. A non-zero extended code is then appended, as 12 is for
// 691, while 0 adds nothing. Codes without a text, here 0 and 12345, give a non-zero return and
// the fallback text, and the extended 9 is not appended to it.
TEST(RasErrorText, TextsAndTheExtendedCode) {
    std::string text;
    EXPECT_EQ(CRasConnection::GetErrorText(0, 9, text), 756);
    EXPECT_EQ(text, "Fail to get error string");
    EXPECT_EQ(CRasConnection::GetErrorText(676, 0, text), 0);
    EXPECT_EQ(text, "The line is busy.");
    EXPECT_EQ(CRasConnection::GetErrorText(691, 12, text), 0);
    EXPECT_EQ(text, "Access was denied: the user name or password is not valid. Extended Error Code: 12");
    EXPECT_NE(CRasConnection::GetErrorText(12345, 0, text), 0);
    EXPECT_EQ(text, "Fail to get error string");
}

} // namespace
