// The Audio page against the fake site: the card kinds and the cameras they admit, the mask that
// goes back, both files uploaded on every Send, and nothing sent over settings that never arrived.
#include "libs/engine/CFGAudio.h"
#include "source/center/setup/windows/DizudeAudioSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <cstring>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeAudioSetup;

// SiteWith puts the files and capabilities on the fake site, ConnectWithCameras opens the
// connection, RunSheet works the page in a live sheet, and SentRecord reads back what the site
// holds afterwards. The data thus goes through a real download and upload.
class AudioPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0x0080;
        host.psa1 = 0;
    }
    // The site: cameras 1..16 in use, its audio record and play switch, its capture units.
    void SiteWith(uint8_t cardKind, uint16_t mask, int32_t save, int32_t play,
                  const std::vector<uint32_t>& units) {
        uint8_t hw[1444] = {};
        for (int c = 0; c < 16; ++c)
            hw[c] = 1;
        SiteFile("HWSetup.Dat", hw, sizeof hw);
        stAUDIO_SAVE_CONFIG record;
        // Clearing the whole record first makes the bytes not set below zero, so what the site
        // serves is the same on each run.
        std::memset(&record, 0, sizeof record);
        record.wVersion = 1;
        record.wSize = 48;
        record.nAudioSave = save;
        record.wCameraMask = mask;
        record.byMode = cardKind;
        record.byReserved[5] = 0x6C; // the site's own bytes travel back unchanged
        SiteFile("AudioSaveCfg.Dat", &record, sizeof record);
        SiteFile("AudioPlayCfg.Dat", &play, sizeof play);
        // The unit count lies at offset 4 and the units follow from offset 12, four bytes each:
        // two units give a count of 2 and values at 12 and 16. Zeroing the block first removes the
        // units of an earlier call.
        site.UpdateState([&](fakesite::SiteState& s) {
            s.capabilities.fill(0);
            const auto count = static_cast<int32_t>(units.size());
            std::memcpy(s.capabilities.data() + 4, &count, sizeof count);
            for (size_t u = 0; u < units.size(); ++u)
                std::memcpy(s.capabilities.data() + 12 + 4 * u, &units[u], sizeof(uint32_t));
        });
    }
    // The in-use flags are put straight into the store, apart from HWSetup.Dat, so a test whose
    // site lacks that file still starts with sixteen cameras marked there.
    void ConnectWithCameras() {
        Connect();
        for (int c = 0; c < 16; ++c)
            store.m_abHwSetup[c] = 1;
    }
    // The action is registered before the sheet opens and runs while it is up. A failed ASSERT
    // inside an action returns from that action only, so CloseSheet still follows and the modal
    // sheet ends.
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
            auto* page = static_cast<Page*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            action(sheet, *page);
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    stAUDIO_SAVE_CONFIG SentRecord() const {
        stAUDIO_SAVE_CONFIG record;
        std::memset(&record, 0, sizeof record);
        const std::string bytes = SiteBytes("AudioSaveCfg.Dat");
        EXPECT_EQ(bytes.size(), sizeof record);
        // An upload that is missing or short leaves the rest of the record zero, and the size
        // check above reports it. The copy is bounded by both sizes, so neither buffer is overrun.
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }
    // Camera n's box is enabled, for n = 1..16, as a mask.
    static uint16_t EnabledBoxes(Page& page) {
        // Camera n owns bit n - 1, as in the record's mask: camera 12 is 0x0800.
        uint16_t mask = 0;
        for (int n = 1; n <= 16; ++n)
            if (page.GetDlgItem(Page::CameraCheckId(n))->IsWindowEnabled())
                mask = static_cast<uint16_t>(mask | (1u << (n - 1)));
        return mask;
    }
    static uint16_t CheckedBoxes(Page& page) {
        uint16_t mask = 0;
        for (int n = 1; n <= 16; ++n)
            if (page.IsDlgButtonChecked(Page::CameraCheckId(n)) == BST_CHECKED)
                mask = static_cast<uint16_t>(mask | (1u << (n - 1)));
        return mask;
    }
};

// The site offers all sixteen bits each time, so the card alone limits the boxes. A one-channel
// card admits every camera, while the boards' channels add up: 12 channels admit the low twelve
// bits, 0x0FFF, and the unit 0x1234 adds none. Kind 21 without audio boards keeps its switches
// although no camera can be chosen; kinds 0 and 7 disable them too.
TEST_F(AudioPageTest, CardKindsDecideTheTextTheCamerasAndTheSwitches) {
    const struct Case {
        const char* name;
        uint8_t kind;
        std::vector<uint32_t> units;
        const char* text;
        uint16_t selectable;
        bool switches;
    } cases[] = {
        {"one-channel card", 1, {}, "1 Channel(s) of Audio Available", 0xFFFF, true},
        {"eight-channel card", 11, {0x81002003}, "8 Channel(s) of Audio Available", 0x00FF, true},
        {"boards of 4 and 8 channels",
         21,
         {0x2002, 0x81002003, 0x1234},
         "12 Channel(s) of Audio Available",
         0x0FFF,
         true},
        {"boards without audio", 21, {0x1234}, "TRX-7700(s) is(are) not found", 0x0000, true},
        {"no card", 0, {0x2002}, "Not found audio capture card", 0x0000, false},
        {"a kind nobody knows", 7, {}, "Not found audio capture card", 0x0000, false},
    };
    ConnectWithCameras();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One connection serves all cases. The site's files are replaced before each sheet opens,
        // so each sheet has to show the new card and not the one before.
        SiteWith(c.kind, 0xFFFF, 1, 1, c.units);
        RunSheet([&](CDizudeSetupSheet&, Page& page) {
            EXPECT_EQ(page.GetDlgItemText(Page::IDC_CARD_TEXT), c.text);
            EXPECT_EQ(EnabledBoxes(page), c.selectable);
            // Every camera that may carry audio shows the site's bit; no other box is checked.
            EXPECT_EQ(CheckedBoxes(page), c.selectable);
            EXPECT_EQ(page.GetDlgItem(Page::IDC_SAVE)->IsWindowEnabled() != FALSE, c.switches);
            EXPECT_EQ(page.GetDlgItem(Page::IDC_PLAY)->IsWindowEnabled() != FALSE, c.switches);
            // The site's save value of 1 shows even where the card leaves the switch disabled.
            EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_SAVE), BST_CHECKED);
            EXPECT_FALSE(page.GetDlgItem(Page::IDC_SINGLE_LIST)->GetStyle() & WS_VISIBLE);
        });
    }
}

// The mask 0x0803 reaches past the eight channels, so only 0x0003 is shown. Clicking camera 2 off
// and camera 5 on leaves 0x0001 and 0x0010, which is the 0x0011 sent.
TEST_F(AudioPageTest, CameraTwelveOnAnEightChannelCardIsNeverSentSetAndEachSendUploadsBothFiles) {
    SiteWith(11, 0x0803, 1, 0, {}); // cameras 1, 2 and 12
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(CheckedBoxes(page), 0x0003);
        EXPECT_FALSE(page.GetDlgItem(Page::CameraCheckId(12))->IsWindowEnabled());
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_PLAY), BST_UNCHECKED);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::CameraCheckId(2)));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::CameraCheckId(5)));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_PLAY));
        // Dropping what the site received so far leaves just the uploads of the two Sends in the
        // list.
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // Nothing changed since the first Send, yet both files go again, the save record before
        // the play switch.
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"AudioSaveCfg.Dat", "AudioPlayCfg.Dat",
                                                             "AudioSaveCfg.Dat", "AudioPlayCfg.Dat"}));
    });
    EXPECT_TRUE(prompter.Boxes().empty()) << "a Send that reached the site stays silent";
    const stAUDIO_SAVE_CONFIG sent = SentRecord();
    EXPECT_EQ(sent.wCameraMask, 0x0011) << "cameras 1 and 5; camera 12's bit is gone";
    EXPECT_EQ(sent.nAudioSave, 1);
    EXPECT_EQ(sent.wVersion, 1);
    EXPECT_EQ(sent.byMode, 11) << "the card kind is the site's, never changed";
    EXPECT_EQ(sent.byReserved[5], 0x6C);
    // The click turned the play value from 0 to 1, stored as four bytes with the low one first.
    // The explicit length is needed because the string would otherwise end at its first zero byte.
    EXPECT_EQ(SiteBytes("AudioPlayCfg.Dat"), std::string("\x01\0\0\0", 4));
}

TEST_F(AudioPageTest, BoardsOfMoreThanEightChannelsCarryCamerasNineToSixteen) {
    SiteWith(21, 0x0F01, 0, 1, {0x2002, 0x81002003}); // cameras 1 and 9..12 on 12 channels
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(CheckedBoxes(page), 0x0F01);
        // Camera 10 is bit 9, 0x0200; taking it from 0x0F01 leaves 0x0D01. This proves that the
        // upper half of the mask is both read and written.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::CameraCheckId(10)));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    const stAUDIO_SAVE_CONFIG sent = SentRecord();
    EXPECT_EQ(sent.wCameraMask, 0x0D01);
    EXPECT_EQ(sent.nAudioSave, 1);
    EXPECT_EQ(sent.byMode, 21);
}

TEST_F(AudioPageTest, FilesThatNeverArrivedAreNeverSent) {
    // The site has none of the three files: no camera, no card, and nothing to send back.
    site.UpdateState([](fakesite::SiteState& s) { s.capabilities.fill(0); });
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CARD_TEXT), "Not found audio capture card");
        EXPECT_EQ(EnabledBoxes(page), 0);
        EXPECT_EQ(page.GetCardKind(), 0);
        site.ClearReceived();
        // The click itself works, but with no record from the site there is nothing to upload, and
        // no message appears. The site's files stay absent rather than being created from
        // defaults.
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());
    });
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_TRUE(SiteBytes("AudioSaveCfg.Dat").empty());
    EXPECT_TRUE(SiteBytes("AudioPlayCfg.Dat").empty());
}

// A one-channel card admits all sixteen cameras, so the limits seen here come from the model and
// the rights alone. Eight cameras leave 0x00FF, and the missing right to camera 4, bit 3, makes it
// 0x00F7.
TEST_F(AudioPageTest, CamerasBeyondTheModelAndOutsideTheUsersRightsStayOff) {
    SiteWith(1, 0xFFFF, 1, 1, {});
    host.camState = 0x00F7; // camera 4 is not the user's
    ConnectWithCameras();
    store.m_nSiteModel = 1008; // eight cameras
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(page.GetCameraCount(), 8);
        EXPECT_EQ(EnabledBoxes(page), 0x00F7);
        EXPECT_EQ(CheckedBoxes(page), 0x00F7);
        // Boxes beyond the model's camera count are hidden, not just disabled; camera 8 is the
        // last one visible.
        EXPECT_FALSE(page.GetDlgItem(Page::CameraCheckId(9))->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(page.GetDlgItem(Page::CameraCheckId(8))->GetStyle() & WS_VISIBLE);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    // The site's mask was 0xFFFF, so the bits of cameras the page does not offer are cleared on
    // Send and not carried over.
    EXPECT_EQ(SentRecord().wCameraMask, 0x00F7);
}

TEST_F(AudioPageTest, SiteConnectedByAnEmergencyAlarmIsSentNothing) {
    SiteWith(1, 0x0001, 1, 1, {});
    host.emergency = true;
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        // The answer has to be queued before the click, because the refusal's message box opens
        // during the Send.
        prompter.AnswerMessageBox(IDOK);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, LoadResString(27238));
}

} // namespace

TEST_F(AudioPageTest, ABoxShowsItsTickAndACameraTheCardCannotCarryCannotBeTicked) {
    ConnectWithCameras();
    SiteWith(11, 0xFFFF, 1, 1, {0x81002003});
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        CWnd& first = *page.GetDlgItem(Page::CameraCheckId(1));
        CWnd& ninth = *page.GetDlgItem(Page::CameraCheckId(9));
        // The picture is taken before the click, while the box still shows its tick, so that the
        // drawing is checked as well as the button state.
        const QImage ticked = testing_ui::Grab(first);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::CameraCheckId(1)));
        EXPECT_EQ(page.IsDlgButtonChecked(Page::CameraCheckId(1)), BST_UNCHECKED);
        EXPECT_NE(testing_ui::Grab(first), ticked) << "the tick goes from what a person sees";

        const QImage greyed = testing_ui::Grab(ninth);
        // The click's result is not asserted, since this box is disabled. What counts is that
        // neither the check state nor the picture changes.
        testing_ui::ClickControl(page, Page::CameraCheckId(9));
        EXPECT_EQ(page.IsDlgButtonChecked(Page::CameraCheckId(9)), BST_UNCHECKED);
        EXPECT_EQ(testing_ui::Grab(ninth), greyed);
    });
}
