// The monitor's start: the client's conversion check, the files written with defaults, the pid
// file, the site tree and the camera-status pane before any link, built from its form.
#include "programs/statusmonitor/window/tests/MonitorFixture.h"

#include "libs/statuslink/Util.h"
#include "platform/ui/ControlFactory.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/window/TestTree.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

using corvina_test::Bytes;
using corvina_test::MonitorTest;
using testing_support::TempStation;

TEST_F(MonitorTest, SitesNotConvertedByTheClientEndTheProgram) {
    std::filesystem::remove(station.Root() / "data" / "cflist.dat");
    prompter.AnswerMessageBox(IDOK);
    EXPECT_FALSE(MakeFrame());
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("Run first Zuzera software.", prompter.Boxes()[0].text);
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "Corvina.pid"));
}

TEST_F(MonitorTest, MissingSettingsAreWrittenWithDefaultsAndThePidFileHoldsTheTitle) {
    ASSERT_TRUE(MakeFrame());
    EXPECT_EQ("Corvina v1.0a", CMainFrame::Title());
    EXPECT_EQ(std::string("Corvina v1.0a\0", 14), TempStation::ReadFile(station.Root() / "Corvina.pid"));
    const std::string modem = TempStation::ReadFile(station.Root() / "data" / "ModemA.cfg");
    ASSERT_EQ(100u, modem.size());
    EXPECT_EQ(std::string("\x03\0\0\0", 4), modem.substr(0, 4));
    tagSetup defaults{};
    CUtil::GenerateDefaultConfig(&defaults);
    EXPECT_EQ(Bytes(defaults), TempStation::ReadFile(station.Root() / "data" / "CorvinaSetup.dat"));
    EXPECT_EQ(1, frame->ConnectionType());
}

TEST_F(MonitorTest, TreeShowsTheLanListAndOnlyASiteEnablesConnect) {
    ASSERT_TRUE(MakeFrame());
    EXPECT_EQ((std::vector<std::string>{"North", "  N1 (Gate)", "  N2 (Yard)"}), TreeTexts());
    EXPECT_FALSE(CommandEnabled(corvina::ID_CONNECT));
    EXPECT_FALSE(CommandEnabled(corvina::ID_DISCONNECT));

    CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
    HTREEITEM group = tree.GetRootItem();
    tree.SelectItem(group);
    EXPECT_EQ(0, frame->SiteTree()->SelectedIndex());
    EXPECT_FALSE(CommandEnabled(corvina::ID_CONNECT)) << "a group cannot be connected to";

    HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(group));
    tree.SelectItem(second);
    EXPECT_EQ(2, frame->SiteTree()->SelectedIndex());
    EXPECT_EQ("N2", osprane::ReadField(frame->CurrentSite().SiteInfo.szSiteID));
    EXPECT_TRUE(CommandEnabled(corvina::ID_CONNECT));
}

// The tree's column keeps its layout width while the sites' IDs and names fit, and widens for a
// longer one (a demo recorder's) so that the row is read whole, never beyond half the frame.
TEST_F(MonitorTest, TheTreeColumnWidensUntilTheLongestRowShowsWhole) {
    struct Case {
        const char* name;
        bool widened;
        bool whole;
    };
    for (const Case& c : {Case{"Gate", false, true}, Case{"Demo recorder", true, true},
                          Case{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true, false}}) {
        SCOPED_TRACE(c.name);
        station.WriteFile("data/LSiteCInfo.dat",
                          Bytes(corvina_test::Item(0, "", "Demo")) +
                              Bytes(corvina_test::Item(1, "DEMO01", c.name, "127.0.0.1")));
        ASSERT_TRUE(MakeFrame());
        CTestTree* tree = frame->SiteTree();
        ASSERT_NE(tree, nullptr);
        CRect pane, client;
        tree->GetWindowRect(&pane);
        tree->GetClientRect(&client);
        EXPECT_EQ(pane.Width() > CMainFrame::kTreeWidth, c.widened) << pane.Width();
        EXPECT_LE(pane.Width(), CMainFrame::kWidth / 2);
        EXPECT_EQ(tree->RowsRight() <= client.Width(), c.whole)
            << tree->RowsRight() << " in " << client.Width();
        frame->DestroyWindow();
        frame = nullptr;
    }
}

TEST_F(MonitorTest, DialUpSettingsSwitchTheTreeToTheDialUpListWhenTheClientReportsIt) {
    ASSERT_TRUE(MakeFrame());
    std::string dialList = Bytes(corvina_test::Item(1, "P1", "Far", "0123"));
    station.WriteFile("data/PSiteCInfo.dat", dialList);
    // The same type reported again changes nothing.
    frame->SendMessage(corvina::WM_MODEM_SITE_LIST_CHANGED, 0, 0);
    EXPECT_EQ(3u, TreeTexts().size());

    std::string modem(100, '\0');
    modem[0] = 1;
    station.WriteFile("data/ModemA.cfg", modem);
    frame->SendMessage(corvina::WM_MODEM_SITE_LIST_CHANGED, 0, 0);
    EXPECT_EQ(2, frame->ConnectionType());
    EXPECT_EQ(std::vector<std::string>{"P1 (Far)"}, TreeTexts());
}

TEST_F(MonitorTest, MissingSiteListShowsItsMessageAndAnEmptyTree) {
    std::filesystem::remove(station.Root() / "data" / "LSiteCInfo.dat");
    prompter.AnswerMessageBox(IDOK);
    ASSERT_TRUE(MakeFrame());
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("Error: not found to list data file", prompter.Boxes()[0].text);
    EXPECT_TRUE(TreeTexts().empty());
}

TEST_F(MonitorTest, CameraPaneShowsUnknownLampsAndNoRecordTimeBeforeAnyLink) {
    ASSERT_TRUE(MakeFrame());
    CCorvinaPane* pane = frame->CameraPane();
    ASSERT_NE(nullptr, pane);
    for (int i = 0; i < CStateDisplayManager::kPictures; ++i) {
        EXPECT_EQ(CStatePictureCtrl::kUnknown, pane->CameraPicture(i).Shown()) << "camera " << i + 1;
        EXPECT_EQ(CStatePictureCtrl::kUnknown, pane->ControlPicture(i).Shown()) << "control " << i + 1;
    }
    EXPECT_EQ(CStatePictureCtrl::kNotRecording, pane->RecordPicture().Shown());
    EXPECT_EQ("", pane->RecordTimeText());

    // What a person sees: the pane's dark blue ground and the unknown lamp of camera 1.
    QImage image = testing_ui::Grab(*pane);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(0, 32, 66), image.pixelColor(2, image.height() - 2));
    CRect lamp;
    pane->CameraPicture(0).GetWindowRect(&lamp);
    pane->ScreenToClient(&lamp);
    const COLORREF unknown = CStatePictureCtrl::ColourOf(CStatePictureCtrl::kUnknown);
    EXPECT_EQ(QColor(GetRValue(unknown), GetGValue(unknown), GetBValue(unknown)),
              image.pixelColor(lamp.CenterPoint().x, lamp.CenterPoint().y));
}

// The pane's controls come from its form, in dialog units of the form's Arial: the groups with
// their captions, the lamps of cameras and control outputs in two rows of eight, the record lamp,
// its label and the record time; and what the pane shows has each lamp at its place.
TEST_F(MonitorTest, CameraPaneIsBuiltFromItsForm) {
    ASSERT_TRUE(MakeFrame());
    CCorvinaPane* pane = frame->CameraPane();
    ASSERT_NE(nullptr, pane);
    const ui::DlgTemplate& form = CCorvinaPane::Template();
    EXPECT_EQ(130u, form.id);
    EXPECT_STREQ("Arial", form.fontFace);
    const ui::BaseUnits base = ui::TemplateBaseUnits(form);
    auto inPixels = [&](int x, int y, int cx, int cy) {
        CRect r(x, y, x + cx, y + cy);
        ui::MapDialogUnits(&r, base);
        return r;
    };
    auto placeOf = [&](CWnd& control) {
        CRect r;
        control.GetWindowRect(&r);
        pane->ScreenToClient(&r);
        return r;
    };
    struct Place {
        UINT id;
        int x, y, cx, cy;
        const char* text; // null: not a text of its own
    };
    const Place places[] = {
        {1127, 14, 7, 368, 80, "Camera Status"},
        {1128, 14, 93, 368, 77, "Control Status"},
        {1129, 15, 178, 367, 38, "Record"},
        {1130, 45, 194, 60, 12, "Record Time"},
        {CCorvinaPane::IDC_RECORD_TIME, 109, 194, 257, 12, ""},
        {CCorvinaPane::IDC_RECORD_PICTURE, 24, 191, 13, 11, nullptr},
        {CCorvinaPane::IDC_FIRST_CAMERA, 24, 28, 13, 11, nullptr},         // camera 1
        {CCorvinaPane::IDC_FIRST_CAMERA + 7, 325, 28, 13, 11, nullptr},    // camera 8
        {CCorvinaPane::IDC_FIRST_CAMERA + 8, 24, 66, 13, 11, nullptr},     // camera 9
        {CCorvinaPane::IDC_FIRST_CAMERA + 15, 325, 66, 13, 11, nullptr},   // camera 16
        {CCorvinaPane::IDC_FIRST_CONTROL, 24, 115, 13, 11, nullptr},       // control 1
        {CCorvinaPane::IDC_FIRST_CONTROL + 10, 110, 149, 13, 11, nullptr}, // control 11
    };
    CRect client;
    pane->GetClientRect(&client);
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        CWnd* control = pane->GetDlgItem(static_cast<int>(p.id));
        ASSERT_NE(nullptr, control);
        EXPECT_TRUE(control->IsWindowVisible());
        EXPECT_EQ(inPixels(p.x, p.y, p.cx, p.cy), placeOf(*control));
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(client, placeOf(*control)) && inside == placeOf(*control))
            << "whole inside the pane";
        if (p.text) {
            EXPECT_EQ(p.text, control->GetWindowText());
        }
    }
    // The lamps the display manager drives are the form's own windows.
    for (int i = 0; i < CStateDisplayManager::kPictures; ++i) {
        EXPECT_EQ(pane->GetDlgItem(static_cast<int>(CCorvinaPane::IDC_FIRST_CAMERA) + i),
                  &pane->CameraPicture(i));
        EXPECT_EQ(pane->GetDlgItem(static_cast<int>(CCorvinaPane::IDC_FIRST_CONTROL) + i),
                  &pane->ControlPicture(i));
    }
    EXPECT_EQ(pane->GetDlgItem(static_cast<int>(CCorvinaPane::IDC_RECORD_PICTURE)), &pane->RecordPicture());

    // What a person sees: every lamp where the form puts it, in the colour of its state, and the
    // number of camera 16 above its lamp.
    const QImage image = testing_ui::Grab(*pane);
    auto colourAt = [&](CPoint at) { return image.pixelColor(at.x, at.y); };
    auto colourOf = [](int picture) {
        const COLORREF c = CStatePictureCtrl::ColourOf(picture);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    for (int i = 0; i < CStateDisplayManager::kPictures; ++i) {
        const int x = 24 + 43 * (i % 8);
        EXPECT_EQ(colourOf(CStatePictureCtrl::kUnknown),
                  colourAt(inPixels(x, i < 8 ? 28 : 66, 13, 11).CenterPoint()))
            << "camera " << i + 1;
        EXPECT_EQ(colourOf(CStatePictureCtrl::kUnknown),
                  colourAt(inPixels(x, i < 8 ? 115 : 149, 13, 11).CenterPoint()))
            << "control " << i + 1;
    }
    EXPECT_EQ(colourOf(CStatePictureCtrl::kNotRecording), colourAt(inPixels(24, 191, 13, 11).CenterPoint()));
    const CRect number16 = inPixels(325 - 2, 66 - 10, 17, 9);
    int written = 0;
    for (int y = number16.top; y < number16.bottom; ++y)
        for (int x = number16.left; x < number16.right; ++x)
            written += colourAt({x, y}) != QColor(0, 32, 66);
    EXPECT_GT(written, 0) << "the number 16 above its lamp";
}

} // namespace
