// The Communication page against the fake site: the emergency settings edited through the page's
// buttons and edits go back byte-exact, and a file the site never gave is never sent.
#include "platform/ui/ComboBox.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeModemSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <cstring>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeModemSetup;

// SetUp only fills the record members. Nothing reaches the fake site until ServeAll or SiteFile
// puts the bytes there, so a test can serve just some of the files. Each test serves first, then
// connects, then runs the sheet, and reads back what was sent with Sent.
class ModemPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0x0008;
        host.psa1 = 0;
        // Each record is zeroed whole before its fields are set, so bytes no field sets are known
        // too and can be compared after a Send.
        std::memset(&central, 0, sizeof central);
        std::strcpy(central.szAddress, "station.example");
        central.dwPort = 10000; // read as 5124
        std::memset(&modem, 0, sizeof modem);
        modem.dwPort = 1;
        modem.dwBaud = 57600;
        modem.dwLineType = 0;
        modem.dwPassword = 1234;
        modem.dwIrq = 2;
        std::strcpy(modem.szAttention, "AT&C1\r");
        std::memset(&callback, 0, sizeof callback);
        std::strcpy(callback.aszTel[0], "0123");
        // No test edits this slot. It shows that a Send carries untouched numbers over.
        std::strcpy(callback.aszTel[5], "kept");
        callback.dwKind = 1;
        std::memset(&stream, 0, sizeof stream);
        stream.nBandwidth = 2;
        // A marker in the part of the record no control edits; it has to come back unchanged.
        stream.abRest[10] = 0x5A;
        std::memset(&hw, 0, sizeof hw);
        hw.abCamera[0] = hw.abCamera[2] = 1;
        std::strcpy(hw.szEmergencySensors, "1,12,");
        hw.bTransferTime = 60;
        // Bit 0 is camera 1, so 0x4 is camera 3, one of the two cameras marked in abCamera above.
        hw.dwEmergencyMotion = 0x4;
    }
    void ServeAll() {
        SiteFile("csdvr.dat", &central, sizeof central);
        SiteFile("ModemCfg.Dat", &modem, sizeof modem);
        SiteFile("CBackTel.Dat", &callback, sizeof callback);
        SiteFile("StreamProperty.Dat", &stream, sizeof stream);
        SiteFile("HWSetup.Dat", &hw, sizeof hw);
    }
    void ConnectSite() {
        Connect();
        store.m_nSiteModel = 1016;
        store.m_nCcValue = 0;
        for (int s = 0; s < 8; ++s)
            store.m_abHwSetup[736 + s] = 1;
    }
    // The answers are queued before the sheet opens, because OpenSetupSheet is modal and action
    // runs inside it. boxes is how many message boxes the action will raise; each is answered with
    // OK.
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action, int boxes = 0) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            // The cast of page 0 below is unchecked, so the sheet must first be known to hold a
            // single tab besides Other.
            ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
            auto* page = static_cast<Page*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            action(sheet, *page);
            // A failed ASSERT inside action returns from action alone, so this still runs and ends
            // the modal sheet.
            sheet.CloseSheet();
        });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    // Reads a file back from the site as a record. A wrong size fails the test but does not stop
    // it, since ASSERT cannot be used in a function that returns a value. The copy is therefore
    // cut to the shorter length, and what is missing stays zero.
    template <class T> T Sent(const std::string& name) {
        const std::string bytes = SiteBytes(name);
        T record;
        std::memset(&record, 0, sizeof record);
        EXPECT_EQ(bytes.size(), sizeof record) << name;
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }

    tagCENTRAL_STATION central;
    tagMODEM_CFG modem;
    tagCALLBACK_TEL callback;
    tagSTREAM_PROPERTY stream;
    tagHW_SETUP hw;
};

TEST_F(ModemPageTest, EditedEmergencySettingsGoBackByteExact) {
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(page.GetSensorCount(), 8);
        EXPECT_TRUE(page.IsSensorLatched(1));
        EXPECT_FALSE(page.IsSensorLatched(12)); // beyond the site's eight sensors
        EXPECT_TRUE(page.IsLongBandwidthList());
        auto* bandwidth = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_BANDWIDTH));
        EXPECT_EQ(bandwidth->GetCount(), 8);
        EXPECT_EQ(bandwidth->GetCurSel(), 4); // code 2 in the long list
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CENTRAL_PORT), "5124");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_ATTENTION), "AT&C1");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_TRANSFER), "60");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SENSOR_FIRST + 2)); // sensor 3
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST));     // camera 1
        page.SetDlgItemText(Page::IDC_PHONE2, "555");
        page.SetDlgItemText(Page::IDC_TRANSFER, "90");
        // Cleared after the edits and just before Send, so the names below come from this Send
        // alone. Their order is checked as well.
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"ModemCfg.Dat", "csdvr.dat", "CBackTel.Dat",
                                                             "HWSetup.Dat", "StreamProperty.Dat"}));
        EXPECT_TRUE(prompter.Boxes().empty());
    });
    const auto sentHw = Sent<tagHW_SETUP>("HWSetup.Dat");
    // From "1,12,": sensor 1 stays, 12 is dropped because the site has eight sensors, and the
    // clicked 3 is added.
    EXPECT_EQ(std::string(sentHw.szEmergencySensors), "1,3,");
    // Clicking camera 1 adds bit 0 to the stored bit 2: 0x4 | 0x1 = 0x5.
    EXPECT_EQ(sentHw.dwEmergencyMotion, 0x5u);
    EXPECT_EQ(sentHw.bTransferTime, 90);
    // After a Send the store holds the same bytes the site received.
    EXPECT_EQ(std::memcmp(store.m_abHwSetup, &sentHw, sizeof sentHw), 0);
    const auto sentModem = Sent<tagMODEM_CFG>("ModemCfg.Dat");
    EXPECT_EQ(sentModem.dwPort, 1u);
    EXPECT_EQ(sentModem.dwBaud, 57600u);
    EXPECT_EQ(sentModem.dwPassword, 1234u);
    // SetUp left this 0 and the test touches no control for it; the page itself sends 1.
    EXPECT_EQ(sentModem.dwLineFlag, 1u);
    EXPECT_EQ(sentModem.dwIrq, 2u);
    // The edit showed the command without its carriage return; the record gets it back.
    EXPECT_EQ(std::string(sentModem.szAttention), "AT&C1\r");
    const auto sentCentral = Sent<tagCENTRAL_STATION>("csdvr.dat");
    EXPECT_EQ(std::string(sentCentral.szAddress), "station.example");
    // The stored 10000 was shown as 5124, and it is the shown value that is sent.
    EXPECT_EQ(sentCentral.dwPort, 5124u);
    const auto sentCallback = Sent<tagCALLBACK_TEL>("CBackTel.Dat");
    EXPECT_EQ(std::string(sentCallback.aszTel[0]), "0123");
    EXPECT_EQ(std::string(sentCallback.aszTel[1]), "555");
    EXPECT_EQ(std::string(sentCallback.aszTel[5]), "kept");
    EXPECT_EQ(sentCallback.dwKind, 1u);
    const auto sentStream = Sent<tagSTREAM_PROPERTY>("StreamProperty.Dat");
    EXPECT_EQ(sentStream.nBandwidth, 2);
    EXPECT_EQ(sentStream.abRest[10], 0x5A);
}

TEST_F(ModemPageTest, FilesTheSiteNeverGaveAreNeverSentAndTheSendNamesThem) {
    SiteFile("HWSetup.Dat", &hw, sizeof hw);
    ConnectSite();
    RunSheet(
        [&](CDizudeSetupSheet&, Page& page) {
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
            EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"HWSetup.Dat"}));
        },
        1);
    for (const char* name : {"csdvr.dat", "ModemCfg.Dat", "CBackTel.Dat", "StreamProperty.Dat"})
        EXPECT_TRUE(SiteBytes(name).empty()) << name;
    // Checked with ASSERT because the next line indexes the first box. The names in its text
    // follow the order of a full Send, without HWSetup.Dat.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text,
              "The site never gave these files, so they were not sent: ModemCfg.Dat, "
              "csdvr.dat, CBackTel.Dat, StreamProperty.Dat");
}

// Each case is just past a limit or a mismatch: 300 does not fit a byte, 75 characters is one over
// 74, and 4321 differs from the record's password 1234.
TEST_F(ModemPageTest, ValuesTheRecordCannotHoldAreRefused) {
    struct Case {
        int id;
        std::string text;
        const char* message;
    };
    for (const Case& c :
         {Case{Page::IDC_TRANSFER, "300", "The transfer time must be a number from 0 to 255."},
          Case{Page::IDC_ATTENTION, std::string(75, 'A'),
               "The modem command is too long: at most 74 characters."},
          Case{Page::IDC_CONFIRM, "4321", "Invalid password.\n\n Reenter the password."}}) {
        // The prompter keeps the boxes of earlier rounds, so this round's box is found at the old
        // count.
        const size_t before = prompter.Boxes().size();
        ServeAll();
        ConnectSite();
        RunSheet(
            [&](CDizudeSetupSheet&, Page& page) {
                page.SetDlgItemText(c.id, c.text);
                site.ClearReceived();
                ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
                // One bad value stops the whole Send: the valid records are not uploaded either.
                EXPECT_TRUE(UploadedNames().empty()) << c.message;
            },
            1);
        ASSERT_EQ(prompter.Boxes().size(), before + 1);
        EXPECT_EQ(prompter.Boxes()[before].text, c.message);
        // Ends this round's connection, as the next round connects again.
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
    }
}

TEST_F(ModemPageTest, KeypadOfVariant202WritesAHyphenForItsCommaKey) {
    host.oem = 202;
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        // The record already holds "0123" here. Emptying the edit makes the text below come from
        // the keys alone.
        page.SetDlgItemText(Page::IDC_PHONE1, "");
        // In order, these keys write 0, 1, 2, 3 and the hyphen.
        for (int id : {1343, 1327, 1328, 1329, 1342})
            ASSERT_TRUE(testing_ui::ClickControl(page, id));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_PHONE1), "0123-");
        // This key takes off the last character, here the hyphen.
        ASSERT_TRUE(testing_ui::ClickControl(page, 1341));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_PHONE1), "0123");
    });
}

} // namespace
