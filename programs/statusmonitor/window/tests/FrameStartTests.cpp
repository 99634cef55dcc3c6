// The monitor's start: the client's conversion check, the files written with defaults, the pid
// file, the site tree and the camera-status pane before any link.
#include "programs/statusmonitor/window/tests/MonitorFixture.h"

#include "libs/statuslink/Util.h"
#include "programs/statusmonitor/CorvinaIds.h"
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

} // namespace
