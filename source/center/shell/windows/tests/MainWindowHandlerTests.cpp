// The main window's notifications, busy dialog and progress, dial-up picture receipt, frame
// commands and camera, rights and notice handlers.
#include "MainWindowHandlersFixture.h"
#include "source/center/shell/windows/ModemImageLink.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "platform/ui/HtmlViewWnd.h"
#include "platform/ui/ProgressCtrl.h"
#include "source/center/common/windows/BusyDlg.h"
#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/PictureNameTables.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/shell/Companions.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/Input.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace skin_test {
namespace {

// Drives the main window through the messages and commands it gets in use and checks the outcome
// on the window, in the prompter's list of message boxes or in the vectors where HookedDlg records
// the calls it overrides. A test that uses the fixture first calls CreateHooked, or builds its own
// dialog, then sets globals such as g_MosaicState and g_strLanguage, sends the message and reads
// the records. The records grow for the life of one window, so later checks in a test count on
// from earlier ones. Answers to message boxes are queued before the action that raises the box.
// Two plain tests at the start pin the name and cell arithmetic that the picture handlers rest on.
class MainWindowHandlerTest : public MainWindowTest {};

// --- the mosaic's arithmetic ---

TEST(MosaicArithmetic, APicturesNameGivesItsCameraOnlyWhenItHoldsTheDigits) {
    // In both accepted names the two digits stand six characters before the dot: C05_001 gives 05
    // and 12abcd gives 12. 2abcd has only five characters there and xyabcd has no digits, so both
    // give -1.
    struct Case {
        const char* name;
        int camera;
    };
    for (const Case& c : {Case{"C05_001.jpg", 5}, Case{"12abcd.jpg", 12}, Case{"2abcd.jpg", -1},
                          Case{".jpg", -1}, Case{"", -1}, Case{"noextension", -1}, Case{"xyabcd.jpg", -1}})
        EXPECT_EQ(CameraOfPictureName(c.name), c.camera) << c.name;
}

TEST(MosaicArithmetic, ACamerasCellIsTheMatchingSetBitOfTheMosaicMask) {
    struct Case {
        int camera;
        uint16_t live, mosaic;
        int cell;
    };
    // The window finds a camera's cell through the live view's arithmetic; kNoCell for none.
    constexpr int kNone = liveview::kNoCell;
    // The camera's rank among the live bits picks the mosaic bit of the same rank. Live 1010 holds
    // cameras 1 and 3, mosaic 1100 holds cells 2 and 3, so camera 1 gets cell 2 and camera 3 gets
    // cell 3. Camera 0 is not live, camera 15 is the sixteenth live one but the mosaic has only
    // eight bits, and 16 and -1 lie outside the mask.
    for (const Case& c :
         {Case{3, 0b1010, 0b1100, 3}, Case{1, 0b1010, 0b1100, 2}, Case{0, 0b1010, 0b1100, kNone},
          Case{15, 0xFFFF, 0x00FF, kNone}, Case{16, 0xFFFF, 0xFFFF, kNone}, Case{-1, 0xFFFF, 0xFFFF, kNone}})
        EXPECT_EQ(liveview::CellOfCamera(c.camera, c.live, c.mosaic), c.cell) << c.camera;
}

// --- notifications ---

TEST_F(MainWindowHandlerTest, ACurrentScreenPictureNamesItsSlotAndOnlyKnownSlotsAreRead) {
    CreateHooked();
    OpenSlot0();
    // Slot 1 gets a store as well, so that the notification below can name a site slot other than
    // the current one.
    contexts.SetStore(1, &store).SetTop(1);
    store.m_wCameraMask1 = 0x00FF;
    store.m_wCameraMask2 = 0x00FF;
    g_MosaicState.SetCurrentScreen(true);
    hooked->pictureName = "C03_001.jpg";

    // wParam packs two numbers in decimal: 301 is picture slot 3 times 100 plus site slot 1, which
    // is the pair (1, 3) expected below.
    hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 301, 2);
    ASSERT_EQ(hooked->pictureNamesAsked.size(), 1u);
    EXPECT_EQ(hooked->pictureNamesAsked[0], std::make_pair(1, 3)) << "site slot 1, picture slot 3";

    // A site slot above 15, a slot without a site, an empty mosaic and a mosaic that is off.
    hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 17, 2);
    hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 5, 2);
    hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 1, 1);
    g_MosaicState.SetCurrentScreen(false);
    hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 1, 2);
    // The count is still the one from the first message, so none of the four messages above got as
    // far as asking for a picture name.
    EXPECT_EQ(hooked->pictureNamesAsked.size(), 1u);
}

TEST_F(MainWindowHandlerTest, InPopupModeAPictureOfAnotherCellHidesItsViewerWhileACellIsZoomed) {
    CreateHooked();
    OpenSlot0();
    // With the same eight bits in both masks, cameras 0 to 7 map to the cells of the same number,
    // so the camera in a picture's name can be read as its cell below.
    store.m_wCameraMask1 = 0x00FF;
    store.m_wCameraMask2 = 0x00FF;
    hooked->m_ClientConfig.SetRenderMode(1);
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetEnlargedCell(1);
    // C03 is camera 3 in cell 3, which is not the zoomed cell 1, so its viewer is hidden. C01 is
    // the zoomed cell itself. 3_0 has too few characters before the dot to give a camera, so it
    // names no cell to hide.
    for (const char* name : {"C03_001.jpg", "C01_001.jpg", "3_0.jpg"}) {
        hooked->pictureName = name;
        hooked->SendMessage(WM_NOW_SCREEN_PICTURE, 0, 2);
    }
    EXPECT_EQ(hooked->hiddenViewers, std::vector<int>{3}) << "the zoomed cell and a short name hide nothing";
}

TEST_F(MainWindowHandlerTest, ADoubleClickEnlargesAMosaicCellAndTheNextRestoresTheMosaic) {
    CreateHooked();
    session = std::make_unique<CServiceManager>(); // not connected: the mask is the mosaic's
    OpenSlot0();
    store.m_wCameraMask1 = 0x00FF;
    store.m_wCameraMask2 = 0x00FF;
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetDivision(9);
    // A cell click packs the kind of click above bit 16 (2 for a double click, 3 for a right
    // click), the site slot in the second byte and the camera in the lowest byte. This one is a
    // double click on camera 5 of slot 0.
    const LPARAM click = (2 << 16) | (0 << 8) | 5;
    hooked->OnVideoCellClick(0, click);
    EXPECT_EQ(g_nCurrentScreenCell, 5);
    EXPECT_EQ(hooked->currentScreenRequests, std::vector<int>{1}) << "the enlarged camera alone";
    ASSERT_EQ(hooked->shownAlone.size(), 1u);
    // Camera 5 is shown in cell 5 because both masks hold the same low eight bits.
    EXPECT_EQ(hooked->shownAlone[0].first, 5);

    hooked->OnVideoCellClick(0, click);
    EXPECT_EQ(g_nCurrentScreenCell, -1);
    // The second click asks for division 9 again, the one set before enlarging, so the enlargement
    // must not overwrite the remembered division.
    EXPECT_EQ(hooked->currentScreenRequests, (std::vector<int>{1, 9}));
}

TEST_F(MainWindowHandlerTest, AClickNamingASlotOrCameraOutsideTheSixteenChangesNothing) {
    CreateHooked();
    session = std::make_unique<CServiceManager>();
    OpenSlot0();
    g_MosaicState.SetCurrentScreen(true);
    // Nothing is reset between the clicks, so a single one that changed the current site or the
    // enlarged cell would also fail the cases after it.
    for (LPARAM click : {LPARAM((2 << 16) | (16 << 8) | 1), LPARAM((2 << 16) | (0 << 8) | 16),
                         LPARAM((3 << 16) | (200 << 8) | 1), LPARAM((3 << 16) | (0 << 8) | 99),
                         LPARAM((2 << 16) | (1 << 8) | 1)}) { // slot 1 has no session
        hooked->OnVideoCellClick(0, click);
        EXPECT_EQ(g_nCurSite, 0) << std::hex << click;
        EXPECT_EQ(g_nCurrentScreenCell, -1) << std::hex << click;
        EXPECT_TRUE(hooked->shownAlone.empty()) << std::hex << click;
    }
}

TEST_F(MainWindowHandlerTest, RightClicksGrowTheEnlargedPictureToTheAreaThenGiveItsOwnSize) {
    // The live area's width is the bound the picture grows to. It is set to 640 so that the steps
    // below end exactly on it.
    skin->m_rcLiveVideo.cx = 640;
    CreateHooked();
    session = std::make_unique<CServiceManager>();
    OpenSlot0();
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetEnlargedCell(2);
    // m_sizePicture is a reference into the sliders' state, so this sets the size the window
    // itself works with.
    hooked->m_sizePicture = CSize(320, 240);
    std::vector<CSize> sizes;
    for (int i = 0; i < 5; ++i) {
        hooked->OnVideoCellClick(0, (3 << 16) | 1);
        sizes.push_back(hooked->m_sizePicture);
    }
    // Each click adds 80 by 60 and so keeps the 4:3 shape: 320, 400, 480, 560, 640. The fifth
    // click finds the picture at the full width of 640 and returns it to 320 by 240.
    EXPECT_EQ(sizes, (std::vector<CSize>{{400, 300}, {480, 360}, {560, 420}, {640, 480}, {320, 240}}));
    // In the search layout a right click does nothing.
    g_MosaicState.EnterSearchLayout();
    hooked->ShowSearchLayout(TRUE);
    hooked->OnVideoCellClick(0, (3 << 16) | 1);
    // The loop left the size at 320 by 240, so a click that still counted would have made it 400
    // by 300.
    EXPECT_EQ(hooked->m_sizePicture, CSize(320, 240));
}

// --- busy dialog, progress, dial-up pictures, help ---

TEST_F(MainWindowHandlerTest, OneBusyDialogAtATime) {
    CreateHooked();
    EXPECT_TRUE(hooked->Busy().Show(hooked.get(), "Searching", CBusyDlg::kAnimationId, ""));
    // Show refuses while a dialog is up and leaves that dialog as it was, which the unchanged
    // title on the next line proves.
    EXPECT_FALSE(hooked->Busy().Show(hooked.get(), "Other", CBusyDlg::kAnimationId, ""));
    EXPECT_EQ(hooked->Busy().Dialog()->GetWindowText(), "Searching");
    EXPECT_EQ(hooked->Busy().Close(), 1);
    // Close tells whether there was a dialog to close: 1 the first time, 0 when none is left. A
    // surplus Close is therefore harmless.
    EXPECT_EQ(hooked->Busy().Close(), 0);
    EXPECT_TRUE(hooked->Busy().Show(hooked.get(), "Again", CBusyDlg::kAnimationId, ""));
    hooked->Busy().Destroy();
}

TEST_F(MainWindowHandlerTest, TheProgressBarCountsKilobytes) {
    CreateHooked();
    auto* bar = static_cast<CProgressCtrl*>(hooked->GetDlgItem(IDC_PROGRESS));
    ASSERT_NE(bar, nullptr);
    struct Step {
        uint32_t total, done;
        int lower, upper, pos;
    };
    // The steps build on each other, as a total of 0 keeps the range set before. 5000 / 1024 gives
    // an upper bound of 4, 2048 bytes give position 2, and 3000 bytes with total 0 give 2 within
    // the same 4. A total under one kilobyte still gets a range of 1, and 200 bytes of 500 already
    // show as 1.
    for (const Step& s : {Step{500, 0, 0, 1, 0}, Step{500, 200, 0, 1, 1}, Step{0, 0, 0, 1, 0},
                          Step{5000, 0, 0, 4, 0}, Step{5000, 2048, 0, 4, 2}, Step{0, 3000, 0, 4, 2}}) {
        hooked->SetProgress(s.total, s.done);
        int lower = -1, upper = -1;
        bar->GetRange(lower, upper);
        EXPECT_EQ(upper, s.upper) << s.total << " " << s.done;
        EXPECT_EQ(bar->GetPos(), s.pos) << s.total << " " << s.done;
    }
}

// Stands in for the dial-up link: it records the busy switches and the patterns asked for, and
// reports each receipt as successful without writing a file. Folders found after a receipt were
// therefore made by the window's side.
class FakeModemLink : public CModemImageLink {
public:
    explicit FakeModemLink(std::string folder) : m_folder(std::move(folder)) {}
    void SetBusy(bool busy) override { busyCalls.push_back(busy); }
    std::string PrepareDataFolder() override { return m_folder; }
    bool ReceiveFile(const std::string& pattern, bool) override {
        patterns.push_back(pattern);
        return true;
    }
    std::string GetTransferFileName() override { return transferName; }
    void ClearTransferFileName() override { transferName.clear(); }
    std::string GetSiteCode() override { return "S01"; }
    std::vector<bool> busyCalls;
    std::vector<std::string> patterns;
    // The .jpg ending matters: the handler clears the name of a received picture, and the receipt
    // test checks that it is empty afterwards.
    std::string transferName = "pic0001.jpg";

private:
    std::string m_folder;
};

TEST_F(MainWindowHandlerTest, ADialUpReceiptFilesPicturesUnderTheDayAndRestoresThePictureSource) {
    CreateHooked();
    // The day folder is named from the local date, so the clock is fixed: 9 March 2024 becomes
    // 20240309.
    SetLocalNow(2024, 3, 9, 10, 0, 0);
    const std::string folder = (station.Root() / "site").string();
    std::filesystem::create_directories(folder);
    FakeModemLink link(folder);
    g_pModemImageLink = &link;
    // The fixture's SwitchPictureSource returns the value it replaces. The handler thus gets 3
    // when it switches to 1, and has to hand that 3 back at the end.
    hooked->pictureSource = 3;
    hooked->SendMessage(WM_COMM_EVENT, 0, 1);
    // The global holds a plain pointer to a local object, so it is cleared before the link goes
    // out of scope.
    g_pModemImageLink = nullptr;

    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "site" / "20240309" / "Image"));
    ASSERT_EQ(link.patterns.size(), 1u);
    EXPECT_EQ(link.patterns[0], folder + "\\20240309\\Image\\*.*");
    EXPECT_EQ(link.busyCalls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(link.transferName.empty()) << "a received .jpg is done with";
    EXPECT_EQ(hooked->pictureSources, (std::vector<int>{1, 3})) << "switched for the receipt, then restored";
}

TEST_F(MainWindowHandlerTest, ADialUpReceiptInLanModeLeavesTheLinkAlone) {
    CreateHooked();
    // The connection type is changed after the window exists. That is enough, because the window
    // follows the saved type at once, as LanModeFollowsTheSavedConnectionTypeAtOnce shows.
    SetLanConnection();
    FakeModemLink link(station.Root().string());
    g_pModemImageLink = &link;
    hooked->SendMessage(WM_COMM_EVENT, 0, 1);
    hooked->SendMessage(WM_COMM_EVENT, 0, 4); // an incoming call: nothing
    g_pModemImageLink = nullptr;
    EXPECT_TRUE(link.patterns.empty());
    EXPECT_TRUE(link.busyCalls.empty());
}

// F1 asks for help as the HELP button does: the user guide, and for the Korean language the Korean
// help file in the program folder when the station has it, else the guide too.
TEST_F(MainWindowHandlerTest, F1OpensTheGuideAndForKoreanTheKoreanFileWhenThere) {
    CreateHooked();
    const std::filesystem::path korean = station.Root() / "RodaziRazeveKor.chm";
    struct Press {
        const char* language;
        bool koreanThere;
        bool opensKorean;
    };
    // The Japanese case has the Korean file in place and must still get the guide: the file's
    // presence alone does not select it, the language has to match as well.
    for (const Press& press : {Press{"English", false, false}, Press{"Japanese", true, false},
                               Press{"Korean", false, false}, Press{"Korean", true, true}}) {
        SCOPED_TRACE(std::string(press.language) + (press.koreanThere ? " with" : " without") +
                     " the Korean file");
        // Each case starts without the file, so one left by an earlier case cannot decide the
        // result.
        std::filesystem::remove(korean);
        if (press.koreanThere)
            std::ofstream(korean) << "help";
        g_strLanguage = press.language;
        const size_t opened = hooked->helpOpened.size();
        testing_ui::PressKey(*hooked, Qt::Key_F1);
        testing_ui::ProcessEvents();
        ASSERT_EQ(hooked->helpOpened.size(), opened + 1) << "F1 never does nothing";
        if (press.opensKorean)
            EXPECT_TRUE(hooked->helpOpened.back().ends_with("\\RodaziRazeveKor.chm>main"))
                << hooked->helpOpened.back();
        else
            EXPECT_EQ(hooked->helpOpened.back(), shell::HelpGuidePath().string());
    }
    // The language is a global that outlives the window, so it is put back for the tests that
    // follow.
    g_strLanguage = "English";
}

// F1 in the main window: the guide beside the client in the client's own help window, or for
// Korean the help file in the program folder through the desktop's opener (a fake on PATH that
// records what it was given); a missing file is said by name.
TEST_F(MainWindowHandlerTest, F1OpensTheHelpFileOrSaysItIsMissing) {
    const std::filesystem::path installed = station.Root().parent_path() / "installed";
    const std::filesystem::path opened = station.Root().parent_path() / "opened.txt";
    std::filesystem::create_directories(installed);
    {
        // The script writes to a .part file and renames it, so once opened.txt exists its content
        // is complete. The enclosing block closes the stream first, since the script must be
        // flushed and no longer open for writing before it is run.
        std::ofstream opener(installed / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s' \"$*\" > '" << opened.string() << ".part'\nmv '" << opened.string()
               << ".part' '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(installed / "xdg-open", std::filesystem::perms::owner_all);
    // The folder with the fake comes first, so it is found ahead of an installed xdg-open. The
    // system folders stay in the path because the script needs mv.
    testing_support::ScopedEnv path("PATH", installed.string() + ":/usr/bin:/bin");
    const std::filesystem::path programs = station.Root().parent_path() / "programs";
    std::filesystem::create_directories(programs);
    // Only the folder of this path counts here: the guide is looked for beside the client, and no
    // file named dizude has to exist.
    shell::SetClientProgramPath(programs / "dizude");
    const std::filesystem::path korean = station.Root() / "RodaziRazeveKor.chm";
    const std::filesystem::path guide = programs / shell::kHelpPage;

    // A plain TestSkinDlg is used because HookedDlg overrides OpenHelpFile and would only record
    // the path instead of opening it.
    TestSkinDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    // The order of the steps matters, because files made by one step stay for the next. Both
    // missing cases come before the guide is written, and Korean with only the guide comes before
    // the Korean file is written, which from then on takes precedence.
    struct Step {
        const char* language;
        bool fileThere;
        std::filesystem::path file;
    };
    // Korean without its own file falls back to the guide: a missing guide is said then.
    for (const Step& step :
         {Step{"English", false, guide}, Step{"Korean", false, guide}, Step{"English", true, guide},
          Step{"Korean", true, guide}, Step{"Korean", true, korean}}) {
        SCOPED_TRACE(std::string(step.language) + (step.fileThere ? " with the file" : " without the file"));
        g_strLanguage = step.language;
        // Removes the record of an earlier step, so that its existence later means the opener ran
        // in this one.
        std::filesystem::remove(opened);
        if (step.fileThere) {
            std::filesystem::create_directories(step.file.parent_path());
            std::ofstream(step.file) << "help";
        } else {
            // The answer is queued before the key press, because the box is raised while the key
            // is being handled.
            prompter.AnswerMessageBox(IDOK);
        }
        const size_t boxes = prompter.Boxes().size();
        testing_ui::PressKey(dlg, Qt::Key_F1);
        testing_ui::ProcessEvents();
        ASSERT_EQ(prompter.Boxes().size(), boxes + (step.fileThere ? 0u : 1u));
        if (!step.fileThere) {
            const std::string& text = prompter.Boxes().back().text;
            EXPECT_NE(text.find(step.file.string()), std::string::npos) << text;
            EXPECT_NE(text.find("missing"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(opened));
            continue;
        }
        // The guide is a page the client's own window shows at once; the opener is not asked.
        if (step.file.extension() == ".html") {
            ASSERT_NE(shell::HelpWindow(), nullptr);
            EXPECT_TRUE(shell::HelpWindow()->IsWindowVisible());
            EXPECT_EQ(std::filesystem::path(shell::HelpWindow()->GetLocation()), step.file);
            EXPECT_FALSE(std::filesystem::exists(opened));
            shell::CloseHelpWindow();
            continue;
        }
        // The compiled help goes to the opener, which runs on its own: its record is waited for.
        for (int n = 0; n < 1000 && !std::filesystem::exists(opened); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The script records all its arguments joined as one text, so equality also proves that
        // the path was the only argument. The wait above gives up after 1000 rounds of 10 ms,
        // about ten seconds.
        EXPECT_EQ(testing_support::TempStation::ReadFile(opened), step.file.string());
    }
    g_strLanguage = "English";
    shell::SetClientProgramPath({});
    dlg.DestroyWindow();
}

// --- frame ---

TEST_F(MainWindowHandlerTest, TheBackupAnimationStaysUntilBothSourcesHaveEnded) {
    CreateHooked();
    // Event 1011 starts and 1012 ends a source, and 101 and 102 are counted separately: ending 101
    // leaves the animation up because 102 still runs. An end from the unknown source 103 and the
    // unknown event 1099 change nothing. The last two steps show that one source alone can start
    // and end it again.
    struct Step {
        int source, event;
        bool shown;
    };
    for (const Step& s :
         {Step{101, 1011, true}, Step{102, 1011, true}, Step{101, 1012, true}, Step{103, 1012, true},
          Step{102, 1099, true}, Step{102, 1012, false}, Step{102, 1011, true}, Step{102, 1012, false}}) {
        hooked->SendMessage(CMainBackup::WM_BACKUP_ACTIVITY, s.source, s.event);
        EXPECT_EQ(hooked->Backup().IsAnimationShown(), s.shown) << s.source << " " << s.event;
    }
}

TEST_F(MainWindowHandlerTest, TheWindowIsSizedOnlyBetweenItsTrackingLimits) {
    CreateHooked();
    // Asked directly, it answers the two tracking sizes and leaves the maximised place alone.
    MINMAXINFO mmi{};
    // All four fields get values the window would not choose itself, so the checks can tell the
    // two it overwrites from the two it must leave alone.
    mmi.ptMaxSize = POINT{1280, 1000};
    mmi.ptMaxPosition = POINT{3, 4};
    mmi.ptMinTrackSize = POINT{1, 1};
    mmi.ptMaxTrackSize = POINT{5000, 5000};
    hooked->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(CPoint(mmi.ptMinTrackSize), CPoint(400, 300));
    EXPECT_EQ(CPoint(mmi.ptMaxTrackSize), CPoint(1024, 768));
    EXPECT_EQ(CPoint(mmi.ptMaxSize), CPoint(1280, 1000));
    EXPECT_EQ(CPoint(mmi.ptMaxPosition), CPoint(3, 4));

    struct Case {
        int cx, cy;
        CSize shown;
    };
    // Width and height are limited independently: 2000 x 200 becomes 1024 x 300, with the width
    // cut to its maximum and the height raised to its minimum.
    for (const Case& c : {Case{1600, 1200, {1024, 768}}, Case{120, 90, {400, 300}},
                          Case{800, 600, {800, 600}}, Case{2000, 200, {1024, 300}}}) {
        hooked->MoveWindow(0, 0, c.cx, c.cy);
        testing_ui::ProcessEvents();
        CRect client;
        hooked->GetClientRect(&client);
        EXPECT_EQ(client.Size(), c.shown) << c.cx << " x " << c.cy;
        const QImage seen = GrabHooked();
        EXPECT_EQ(CSize(seen.width(), seen.height()), c.shown) << "what is on the screen";
    }
    // The last case left the window at 1024 x 300, so the maximise command really has to change
    // the height.
    hooked->SendMessage(WM_COMMAND, IDC_MAXIMIZE, 0);
    CRect client;
    hooked->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(1024, 768)) << "the skin's maximise gives the skin's size";
}

TEST_F(MainWindowHandlerTest, LanModeFollowsTheSavedConnectionTypeAtOnce) {
    CreateHooked();
    EXPECT_FALSE(hooked->IsLanMode()) << "no file";
    for (int32_t type : {3, 1, 3, 0}) {
        // The file is just the four raw bytes of the number in the machine's byte order. Type 3 is
        // the only one of these values that means LAN, and the window is not told of the change.
        station.WriteFile("Data/ModemA.cfg", std::string(reinterpret_cast<const char*>(&type), sizeof type));
        EXPECT_EQ(hooked->IsLanMode(), type == 3) << type;
    }
    // The single byte is a 3, which would pass for LAN if the missing three bytes were taken as
    // zeros. A record that is too short must count as not LAN.
    station.WriteFile("Data/ModemA.cfg", "\x03");
    EXPECT_FALSE(hooked->IsLanMode()) << "a short file";
}

TEST_F(MainWindowHandlerTest, ClosingTheWindowRunsTheCloseCommand) {
    CreateHooked();
    // Nothing else is open: the Close command asks whether to end; the answer is no, both times.
    prompter.AnswerMessageBox(IDNO);
    prompter.AnswerMessageBox(IDNO);
    hooked->SendMessage(WM_CLOSE);
    EXPECT_EQ(hooked->commands[IDC_MAIN_CLOSE], 1);
    hooked->SendMessage(WM_COMMAND, IDC_CAPTION_CLOSE, 0);
    // The caption's Close only posts WM_CLOSE, so the command count does not rise until the queue
    // has been run.
    testing_ui::ProcessEvents();
    EXPECT_EQ(hooked->commands[IDC_MAIN_CLOSE], 2) << "the skin's Close posts WM_CLOSE";
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, "Do you want to exit the program?");
    EXPECT_NE(hooked->m_hWnd, nullptr);
    // Asking for the state the window is already in counts as success, not as a failure to switch.
    EXPECT_TRUE(hooked->SetFullScreen(false)) << "already in that state";
    // The window's display window takes the whole window and gives it back to the live area.
    auto* display = dynamic_cast<CSingleWindowDisplay*>(hooked->GetLiveView().Viewers().GetDisplay());
    ASSERT_NE(display, nullptr) << "single-window mode has its display window from the start";
    // Keeps a copy of the live area's place from before full screen, to compare with the rectangle
    // the display gets back.
    const SKIN_PLACE live = g_pSkinInfo->m_rcLiveVideo;
    EXPECT_TRUE(hooked->SetFullScreen(true));
    EXPECT_TRUE(hooked->IsFullScreen());
    EXPECT_EQ(display->Window().GetDisplayRect(),
              CRect(0, 0, CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight));
    EXPECT_TRUE(hooked->SetFullScreen(false));
    // SKIN_PLACE holds a position and a size while CRect takes edges, hence the sums for right and
    // bottom.
    EXPECT_EQ(display->Window().GetDisplayRect(), CRect(live.x, live.y, live.x + live.cx, live.y + live.cy));
}

TEST_F(MainWindowHandlerTest, P2PWithoutAConnectedSiteSaysSo) {
    CreateHooked();
    prompter.AnswerMessageBox(IDOK);
    hooked->SendMessage(WM_COMMAND, IDC_P2P, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Connect fail !");
}

// P2P starts the program beside the client with CLIENT and the site's dotted address, and says
// "Call Fail" and that the program is missing when it is not there.
TEST_F(MainWindowHandlerTest, P2PStartsTheProgramBesideTheClientWithTheSitesAddress) {
    ConnectSession();
    session->SetSiteId("127.0.0.1"); // the address the connect procedure leaves
    CreateHooked();
    const std::filesystem::path programs = station.Root() / "programs";
    std::filesystem::create_directories(programs);
    shell::SetClientProgramPath(programs / "dizude");
    prompter.AnswerMessageBox(IDOK);
    hooked->SendMessage(WM_COMMAND, IDC_P2P, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text,
              "Call Fail\nThe program " + (programs / "p2p").string() + " is missing.");

    const std::filesystem::path said = station.Root() / "p2p-args";
    station.WriteFile("programs/p2p", "#!/bin/sh\necho \"$@\" > \"" + said.string() + ".tmp\" && mv \"" +
                                          said.string() + ".tmp\" \"" + said.string() + "\"\n");
    std::filesystem::permissions(programs / "p2p", std::filesystem::perms::owner_all);
    hooked->SendMessage(WM_COMMAND, IDC_P2P, 0);
    for (int i = 0; i < 500 && !std::filesystem::exists(said); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testing_support::TempStation::ReadFile(said), "CLIENT 127.0.0.1\n");
    // Still the one box from the first attempt: a successful start says nothing.
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    shell::SetClientProgramPath({});
}

// --- camera, rights and notices ---

TEST_F(MainWindowHandlerTest, AllCamerasFollowsThePresentCamerasAndInTheMosaicSaysWhyNothingChanges) {
    CreateHooked();
    // Marks cameras 0 to 7 as present. The other eight keep their setup unmarked, so their buttons
    // must neither latch nor get a command.
    for (int n = 0; n < 8; ++n)
        store.m_abHwSetup[n] = 0x01;
    // The command is sent directly, without a click that would latch the button, so the test sets
    // the latch itself first.
    Latch(IDC_ALL_CAMERAS, true);
    hooked->SendMessage(WM_COMMAND, IDC_ALL_CAMERAS, 0);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(Latched(IDC_CAMERA_FIRST + n), n < 8) << n;
        EXPECT_EQ(hooked->commands[IDC_CAMERA_FIRST + n], n < 8 ? 1 : 0) << n;
    }
    g_MosaicState.SetCurrentScreen(true);
    prompter.AnswerMessageBox(IDOK);
    hooked->SendMessage(WM_COMMAND, IDC_ALL_CAMERAS, 0);
    // The refusal takes back the latch of the All button, while the camera buttons latched by the
    // first command keep theirs.
    EXPECT_FALSE(Latched(IDC_ALL_CAMERAS)) << "no camera is live";
    EXPECT_TRUE(Latched(IDC_CAMERA_FIRST)) << "the cameras stay";
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, LoadResString(CDizudeDlg::IDS_CAMERAS_IN_MOSAIC));
}

TEST_F(MainWindowHandlerTest, TheLogListIsGatedByTheViewLogRightOfPsa) {
    station.WriteFile("site/loglist.ini", "[logs]\r\n");
    site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = station.Root() / "site"; });
    ConnectSession();
    // The login runs off the window's thread, which OffUiThread is there for, and its result is
    // carried back for the check.
    ASSERT_TRUE(testing_ui::OffUiThread([&] { return session->Login("SiteA", fakesite::kSitePassword); }));
    CreateHooked();
    // Makes the fixture's GetAutoLinkRights succeed, so that the rights set below are the ones the
    // window works with.
    hooked->hasRights = true;

    // The alarm-button bit of psa1 does not open the log viewer.
    hooked->rights = {0xFFFF, 0, kPsaViewLog};
    hooked->SendMessage(WM_COMMAND, IDC_SHOW_LOG, 0);
    EXPECT_EQ(hooked->logViewers, 0);
    EXPECT_TRUE(prompter.Boxes().empty());

    hooked->rights = {0xFFFF, kPsaViewLog, 0};
    hooked->SendMessage(WM_COMMAND, IDC_SHOW_LOG, 0);
    EXPECT_EQ(hooked->logViewers, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(MainWindowHandlerTest, RightsAndTheLogListWithoutAConnectedSite) {
    CreateHooked();
    // Without a connected site all three give -1 rather than 0. As -1 has every bit set, a caller
    // has to check for it before testing a single right.
    EXPECT_EQ(hooked->GetSiteCamState(), -1);
    EXPECT_EQ(hooked->GetSitePsa(), -1);
    EXPECT_EQ(hooked->GetSitePsa1(), -1);
    prompter.AnswerMessageBox(IDOK);
    hooked->SendMessage(WM_COMMAND, IDC_SHOW_LOG, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Please connect to a server !");
}

TEST_F(MainWindowHandlerTest, ASitesLocationIsReadWithItsBoundAndOnlyFromTheSitesFolders) {
    CreateHooked();
    // The location occupies the 40 bytes from offset 8, and AFTER starts right behind it at offset
    // 48. A read that looked for a terminator instead of keeping to the field would return the 40
    // letters followed by AFTER.
    std::string record(1215, '\0');
    const std::string location(40, 'L'); // fills its field: no terminator
    record.replace(8, 40, location);
    record.replace(48, 5, "AFTER");
    station.WriteFile("Dizude/SiteA/SysInfo.dat", record);
    // This file lies beside the Dizude folder and really exists, so "Not found" for ../secret
    // means the name was refused, not that there was nothing to read.
    station.WriteFile("secret/SysInfo.dat", record);
    struct Case {
        const char* name;
        std::string answer;
    };
    // Blanks around a name are trimmed before the lookup. A site without a folder, an empty name
    // and names that lead out of the site folder all give the same answer, so a caller cannot tell
    // them apart.
    for (const Case& c : {Case{"SiteA", location}, Case{"  SiteA ", location}, Case{"SiteB", "Not found"},
                          Case{"..", "Not found"}, Case{"../secret", "Not found"}, Case{"/etc", "Not found"},
                          Case{"", "Not found"}})
        EXPECT_EQ(hooked->GetSiteLocation(c.name), c.answer) << c.name;
}

} // namespace
} // namespace skin_test
