// The skinned main window: its pictures, the face and kind of every skinned button by id, a window
// without pictures, and the "Connect" button that the dial-up link holds hidden.
#include "SkinWindowFixture.h"

#include "platform/base/Clock.h"

#include <vector>

namespace skin_test {
namespace {

struct FaceCase {
    int id;
    int cellX, cellY, cx, cy;
    int kind;
};

// The faces and kinds the window design gives by id; cells not given there are the skin record's.
std::vector<FaceCase> ExpectedFaces(const tagSKIN_INFO& s) {
    std::vector<FaceCase> cases = {
        {IDC_CURRENT_SCREEN, 435, 594, 94, 33, 1001},
        {IDC_CONNECT, 435, 696, 94, 33, 1001},
        {IDC_SEARCH, s.m_Search.bx, s.m_Search.by, 94, 33, 1001},
        {IDC_SITE_UP, s.m_SiteUp.bx, s.m_SiteUp.by, 29, 21, 1001},
        {IDC_SEARCH_SITE_UP, s.m_SiteUp.bx, s.m_SiteUp.by, 29, 21, 1001},
        {IDC_SEARCH_SITE_DOWN, s.m_SiteDown.bx, s.m_SiteDown.by, 29, 21, 1001},
        {IDC_MAIN_CLOSE, 854, 189, 83, 84, 1001},
        {IDC_DIVISION_4, 435, 308, 35, 36, 1001},
        {IDC_DIVISION_9, 435, 382, 35, 36, 1001},
        {IDC_DIVISION_16, 541, 345, 35, 36, 1001},
        {IDC_FULL_SCREEN, 541, 382, 35, 36, 1001},
        {IDC_SHOW_TREE, 746, 976, 94, 33, 1001},
        {IDC_ABOUT, 746, 884, 43, 16, 1001},
        {IDC_HELP, 746, 1011, 43, 16, 1001},
        {IDC_SHOW_LOG, 2, 1049, 94, 33, 1001},
        {IDC_CAMERA_FIRST, 1012, 274, 23, 25, 1003},
        {IDC_CAMERA_FIRST + 15, 1012, 274 + 26 * 15, 23, 25, 1003},
        {IDC_ALL_CAMERAS, 1044, 831, 23, 25, 1003},
        {IDC_SENSOR_FIRST + 2, 1012, 274 + 26 * 2, 23, 25, 1003},
        {IDC_OUTPUT_FIRST + 9, 1012, 274 + 26 * 9, 23, 25, 1003},
        {IDC_PTZ_FIRST, s.m_aPtzButton[0].bx, s.m_aPtzButton[0].by, s.m_aPtzButton[0].cx,
         s.m_aPtzButton[0].cy, 1006},
        {IDC_PTZ_FIRST + 7, s.m_aPtzButton[7].bx, s.m_aPtzButton[7].by, s.m_aPtzButton[7].cx,
         s.m_aPtzButton[7].cy, 1006},
        {IDC_IRIS_OPEN, s.m_IrisOpen.bx, s.m_IrisOpen.by, s.m_IrisOpen.cx, s.m_IrisOpen.cy, 1006},
        {IDC_IRIS_CLOSE, s.m_IrisClose.bx, s.m_IrisClose.by, s.m_IrisClose.cx, s.m_IrisClose.cy, 1006},
        {IDC_AUX_FIRST + 3, s.m_aAuxButton[3].bx, s.m_aAuxButton[3].by, s.m_aAuxButton[3].cx,
         s.m_aAuxButton[3].cy, 1003},
        // Presets 1 to 10 wear the faces of camera buttons 1 to 10.
        {IDC_PRESET_FIRST, 1012, 274, 23, 25, 1002},
        {IDC_PRESET_FIRST + 4, 1012, 274 + 26 * 4, 23, 25, 1002},
        {IDC_PRESET_FIRST + 6, 1012, 274 + 26 * 5, 23, 25, 1002},
        {IDC_PRESET_FIRST + 10, 1012, 274 + 26 * 9, 23, 25, 1002},
        {IDC_PRESET_MODE, 327, 850, 94, 26, 1003},
        {IDC_PATTERN_PRESET, 1, 984, 92, 22, 1003},
        {IDC_DATE_LIST, s.m_DateButton.bx, s.m_DateButton.by, s.m_DateButton.cx, s.m_DateButton.cy, 1002},
        {IDC_DATE_SPINNER_FIRST, s.m_aDateSpinner[0].bx, s.m_aDateSpinner[0].by, 13, 13, 1002},
        {IDC_DATE_SPINNER_FIRST + 9, s.m_aDateSpinner[9].bx, s.m_aDateSpinner[9].by, 13, 13, 1002},
        {IDC_SPEED_FIRST + 3, s.m_aSpeedSpinner[3].bx, s.m_aSpeedSpinner[3].by, 13, 13, 1002},
        {IDC_PLAY_FIRST, s.m_aPlayButton[0].bx, s.m_aPlayButton[0].by, s.m_aPlayButton[0].cx,
         s.m_aPlayButton[0].cy, 1005},
        {IDC_PLAY_FIRST + 1, s.m_aPlayButton[1].bx, s.m_aPlayButton[1].by, s.m_aPlayButton[1].cx,
         s.m_aPlayButton[1].cy, 1001},
        {IDC_PLAY_FIRST + 2, s.m_aPlayButton[2].bx, s.m_aPlayButton[2].by, s.m_aPlayButton[2].cx,
         s.m_aPlayButton[2].cy, 1005},
        {IDC_PLAY_FIRST + 6, s.m_aPlayButton[6].bx, s.m_aPlayButton[6].by, s.m_aPlayButton[6].cx,
         s.m_aPlayButton[6].cy, 1001},
        {IDC_TOOL_FIRST + 4, s.m_aToolButton[4].bx, s.m_aToolButton[4].by, s.m_aToolButton[4].cx,
         s.m_aToolButton[4].cy, 1001},
        {IDC_BACKUP, s.m_BackUp.bx, s.m_BackUp.by, 109, 55, 1001},
        {IDC_SEARCH_CAMERA_FIRST, 957, 274, 18, 18, 1003},
        {IDC_SEARCH_CAMERA_FIRST + 15, 957, 274 + 19 * 15, 18, 18, 1003},
        {IDC_ALL_SEARCH_CAMERAS, 957, 577, 18, 18, 1003},
        // The calendar: Sundays (the first column) on one face, the other days on another.
        {IDC_CALENDAR_FIRST, 337, 683, 19, 16, 1001},
        {1120, 337, 700, 19, 16, 1001},
        {1127, 337, 683, 19, 16, 1001},
        {1161, 337, 700, 19, 16, 1001},
        {IDC_SLIDE_OPEN, s.m_SlideOpen.bx, s.m_SlideOpen.by, 28, 28, 1001},
        {IDC_SLIDE_CLOSE, s.m_SlideClose.bx, s.m_SlideClose.by, 28, 28, 1001},
        {IDC_TOP_TOOL_FIRST, 878, 1011, 22, 19, 1001},
        {IDC_TOP_TOOL_FIRST + 4, 878, 1011 + 20 * 4, 22, 19, 1001},
        // The caption buttons, skinned by the window's initialisation.
        {IDC_CAPTION_CLOSE, 1043, 787, 18, 18, 1001},
        {IDC_MINIMIZE, 1043, 749, 18, 18, 1001},
        {IDC_P2P, 1043, 806, 18, 18, 1001},
    };
    return cases;
}

TEST_F(SkinWindowTest, EveryButtonWearsItsFaceAndKindById) {
    WriteSkinFiles();
    CreateWindow();
    ASSERT_FALSE(dlg->m_pSkinButtons->IsEmpty());
    for (const FaceCase& c : ExpectedFaces(*g_pSkinInfo)) {
        CSkinButton* button = dlg->GetSkinButton(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->GetKind(), c.kind) << "kind of " << c.id;
        // The normal face, shown at the face's own size wherever the layout put the button.
        button->SetWindowPos(nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(testing_ui::Grab(*button).convertToFormat(QImage::Format_RGB32),
                  ButtonCells(c.cellX, c.cellY, c.cx, c.cy))
            << "face of " << c.id;
    }
    // Every owner-drawn button of the template is a skinned button; nothing else is.
    for (int id : MainSkinButtonIds())
        EXPECT_NE(dlg->GetSkinButton(id), nullptr) << id;
    EXPECT_EQ(dlg->GetSkinButton(IDC_PATTERN_COMBO), nullptr);
    EXPECT_EQ(dlg->GetSkinButton(IDC_SITE_LIST), nullptr);
}

TEST_F(SkinWindowTest, HeldButtonsRepeatAtTheirPeriods) {
    WriteSkinFiles();
    CreateWindow();
    // Presets 1 to 10 every 100 ms, the date spinners after 1000 ms.
    struct Repeat {
        int id;
        uint32_t firstMs;
    };
    std::vector<Repeat> repeats;
    for (int k = 0; k < 10; ++k)
        repeats.push_back({IDC_PRESET_FIRST + k + (k >= 5 ? 1 : 0), 100});
    repeats.push_back({IDC_DATE_SPINNER_FIRST, 1000});
    repeats.push_back({IDC_SPEED_FIRST, 1000});
    for (const Repeat& r : repeats) {
        CWnd& button = Control(r.id);
        button.SetWindowPos(nullptr, 0, 0, 20, 20, SWP_NOZORDER | SWP_SHOWWINDOW);
        dlg->commands.clear();
        testing_ui::PressMouse(button, CPoint(5, 5));
        testing_ui::AdvanceTime(r.firstMs - 1);
        EXPECT_EQ(dlg->commands[r.id], 0) << r.id;
        testing_ui::AdvanceTime(1);
        EXPECT_EQ(dlg->commands[r.id], 1) << r.id;
        testing_ui::AdvanceTime(100);
        EXPECT_EQ(dlg->commands[r.id], 2) << r.id;
        testing_ui::ReleaseMouse(button, CPoint(5, 5));
        EXPECT_EQ(dlg->commands[r.id], 3) << r.id;
    }
}

TEST_F(SkinWindowTest, StartsInTheLiveLayoutWithThePtzPanelClosed) {
    WriteSkinFiles();
    CreateWindow();
    EXPECT_FALSE(dlg->IsSearchPanelShown());
    EXPECT_EQ(g_bSearchLayout, 0);
    EXPECT_EQ(Place(IDC_SEARCH), CRect(928, 274, 928 + 94, 274 + 33));
    EXPECT_TRUE(Visible(IDC_SEARCH));
    EXPECT_EQ(Place(IDC_MAIN_CLOSE), CRect(931, 676, 931 + 83, 676 + 84));
    for (int n = 0; n < 8; ++n)
        EXPECT_FALSE(Visible(IDC_PTZ_FIRST + n)) << n;
    for (int n = 0; n < 7; ++n)
        EXPECT_FALSE(Visible(IDC_PLAY_FIRST + n)) << n;
    // The box's closed field, one line of its font high; the 22 pixels given are its list's.
    EXPECT_EQ(Place(IDC_PATTERN_COMBO), CRect(430, 731, 430 + 92, 731 + 21));

    // What a person sees: the live background and the live panel piece beside the column.
    const QImage shot = Grab();
    EXPECT_EQ(At(shot, 500, 300), Rgb(kLiveBackground));
    EXPECT_EQ(At(shot, 925, 218), Rgb(ButtonPixel(311 + 5, 519 + 5)));
    EXPECT_EQ(At(shot, 928 + 10, 238 + 10), Rgb(ButtonPixel(435 + 10, 594 + 10))) << "Current screen's face";
}

TEST_F(SkinWindowTest, MissingPicturesLeaveTheWindowUnpaintedAndItsButtonsWorking) {
    // Only the backgrounds exist: the buttons have no faces.
    WritePicture("RX9Main.Bmp", Plain(kLiveBackground));
    CreateWindow();
    EXPECT_TRUE(dlg->m_pSkinButtons->IsEmpty());
    EXPECT_TRUE(dlg->m_pSkinSearch->IsEmpty());
    QImage shot = Grab();
    EXPECT_EQ(At(shot, 500, 300), Rgb(kLiveBackground));
    EXPECT_NE(At(shot, 925, 218), Rgb(ButtonPixel(311 + 5, 519 + 5))) << "no live panel piece";

    // The buttons still answer. Search without a connected site asks for a local source, which is
    // cancelled here.
    prompter.AnswerModal(IDCANCEL);
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_SEARCH));
    EXPECT_EQ(dlg->commands[IDC_SEARCH], 1);
    CSkinButton* camera = dlg->GetSkinButton(IDC_CAMERA_FIRST);
    camera->SetWindowPos(nullptr, 0, 0, 23, 25, SWP_NOZORDER | SWP_SHOWWINDOW);
    testing_ui::Click(*camera, CPoint(5, 5));
    EXPECT_TRUE(camera->IsLatched());
    EXPECT_EQ(dlg->commands[IDC_CAMERA_FIRST], 1);

    // Without any picture nothing of the skin is painted.
    dlg->DestroyWindow();
    std::filesystem::remove_all(station.Root() / "image");
    CreateWindow();
    shot = Grab();
    EXPECT_NE(At(shot, 500, 300), Rgb(kLiveBackground));
    // Setup opens the local options sheet, which is cancelled here.
    prompter.AnswerModal(IDCANCEL);
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_SETUP));
    EXPECT_EQ(dlg->commands[IDC_SETUP], 1);
    EXPECT_EQ(prompter.ModalRuns(), 2); // the source dialog, then the options sheet
}

TEST_F(SkinWindowTest, ModeTwoOfTheDialUpLinkKeepsConnectHiddenThroughLayoutChanges) {
    WriteSkinFiles();
    CreateWindow();
    EXPECT_TRUE(Visible(IDC_CONNECT)) << "shown in the live layout otherwise";
    dlg->DestroyWindow();

    dlg = std::make_unique<TestSkinDlg>();
    dlg->m_nModemLinkMode = 2;
    ASSERT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    EXPECT_FALSE(Visible(IDC_CONNECT));
    dlg->CreateSkinControls(FALSE);
    EXPECT_FALSE(Visible(IDC_CONNECT));
    dlg->ShowSearchLayout(TRUE);
    EXPECT_FALSE(Visible(IDC_CONNECT));
    dlg->ShowSearchLayout(FALSE);
    EXPECT_FALSE(Visible(IDC_CONNECT));
    std::strcpy(dlg->m_szPtzCamera, "01");
    dlg->CreateSkinControls(TRUE);
    dlg->CreateSkinControls(FALSE);
    EXPECT_FALSE(Visible(IDC_CONNECT));
}

TEST_F(SkinWindowTest, TheBuiltArtworkLoadsAsTheWindowsPictures) {
    g_strImageDir = std::string(DZ_ARTWORK_BUILD_DIR) + "/image";
    CreateWindow();
    // The start shows the live layout: the search background is read when its layout first paints.
    EXPECT_TRUE(dlg->m_pSkinSearch->IsEmpty());
    dlg->ShowSearchLayout(TRUE);
    Grab();
    for (const CDibEx* background : {dlg->m_pSkinMain.get(), dlg->m_pSkinSearch.get()}) {
        EXPECT_EQ(background->GetDimensions().cx, CDizudeDlg::kMainWidth);
        EXPECT_EQ(background->GetDimensions().cy, CDizudeDlg::kMainHeight);
    }
    dlg->ShowSearchLayout(FALSE);
    ASSERT_FALSE(dlg->m_pSkinButtons->IsEmpty());
    // The face of "Search" is the bitmap's cell where the record puts it (GetPixel: 0x00BBGGRR).
    const SKIN_GROUP& search = g_pSkinInfo->m_Search;
    const DWORD face = dlg->m_pSkinButtons->GetPixel(search.bx + 10, search.by + 10);
    EXPECT_EQ(At(Grab(), search.x + 10, search.y + 10),
              Rgb(qRgb(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF)));
}

// The panels' repaint after a connection change paints at once: it holds the window for no fixed
// time, which would hold back the live request of a site that has just connected.
TEST_F(SkinWindowTest, ThePanelsRepaintWithoutAPause) {
    WriteSkinFiles();
    CreateWindow();
    const uint32_t before = plat::GetTickCount();
    dlg->RedrawPanels();
    EXPECT_LT(plat::GetTickCount() - before, 50u);
    const QImage shot = Grab();
    EXPECT_EQ(At(shot, 500, 300), Rgb(kLiveBackground));
    EXPECT_EQ(At(shot, 925, 218), Rgb(ButtonPixel(311 + 5, 519 + 5))) << "the side panel";
}

TEST_F(SkinWindowTest, TheLookAnswersTheMainWindowLink) {
    WriteSkinFiles();
    CreateWindow();
    ASSERT_EQ(g_pMainWindowLink, static_cast<CMainWindowLink*>(dlg.get()));
    store.m_wCameraMask1 = 0x0105;
    EXPECT_EQ(g_pMainWindowLink->GetLiveCameraMask(), 0x0105);
    EXPECT_FALSE(g_pMainWindowLink->IsSearchPanelShown());
    dlg->ShowSearchLayout(TRUE);
    EXPECT_TRUE(g_pMainWindowLink->IsSearchPanelShown());
    const HWND tree = reinterpret_cast<HWND>(0x1234);
    g_pMainWindowLink->SetCameraWindow(tree);
    EXPECT_EQ(g_pMainWindowLink->GetCameraWindow(), tree);
    dlg->DestroyWindow();
    EXPECT_EQ(g_pMainWindowLink, nullptr);
}

} // namespace
} // namespace skin_test
