// The tools' windows for the layout check: backup, PTZ, bookmarks, downloads, holidays; and the
// playback and live-view windows.
#include "libs/filetransfer/lanmere/FTProtocol.h"
#include "platform/audio/NullAudioSink.h"
#include "platform/base/Settings.h"
#include "platform/setupfiles/DiskList.h"
#include "platform/setupfiles/HolidayManager.h"
#include "platform/tools/tests/TimeTestSupport.h"
#include "source/center/app/tests/LayoutRows.h"
#include "source/center/common/AppUtil.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/liveview/windows/ChannelSelectDlg.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/liveview/windows/WaveOutOwner.h"
#include "source/center/playback/windows/SearchModeSelectDlg.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/playback/windows/tests/SearchPanelFixture.h"
#include "source/center/playback/windows/tests/SourceTreeFixture.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/tools/backup/windows/AddScheduleDlg.h"
#include "source/center/tools/backup/windows/BackupDlg.h"
#include "source/center/tools/backup/windows/ConnectionTestDlg.h"
#include "source/center/tools/backup/windows/MediaDlgs.h"
#include "source/center/tools/backup/windows/SelectMediaDlg.h"
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"
#include "source/center/tools/ptz/windows/PtzAuxDlg.h"
#include "source/center/tools/windows/BookmarkDlg.h"
#include "source/center/tools/windows/DatabaseDownloadDlg.h"
#include "source/center/tools/windows/HolidaySettingDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/liveview/PopupViewerHostDefaults.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace dizude_layout {
namespace {

using testing_ui::RowVisit;

// The struct is zeroed first, so minutes, seconds and milliseconds are 0 and the time is exactly
// 2024-06-01 10:00:00. wDayOfWeek is left at 0 and is not worked out from the date. A fixed time
// keeps the dates in the window the same on each run.
SYSTEMTIME June1() {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 6;
    t.wDay = 1;
    t.wHour = 10;
    return t;
}

// A PTZ owner that takes the commands and keeps them to itself.
class QuietPtzOwner : public IPtzAuxOwner {
public:
    void SendPtzAuxCommand(int32_t, const std::string&, int32_t) override {}
    void OnAuxCommandWindowClosed() override {}
    int32_t GetSelectedPtzCamera() override { return 0; }
    void SendPtzAuxRecord(const void*, int32_t) override {}
};

// Its answers never change: input is ignored, no button is latched, and calls that would change
// something do nothing. The dialog is given a reference to it, so the row declares the panel
// before the dialog and it is destroyed after it.
class QuietDomePanel : public IDomePanel {
public:
    bool IsDomeInputIgnored() override { return true; }
    // The pointer is to this object's own member, so it is never null and stays valid as long as
    // the panel does.
    const CPtzPanelState* GetDomePanelState() override { return &state; }
    uint8_t GetCameraHardware(int) override { return 0; }
    int GetButtonLatched(int) override { return 0; }
    void SetButtonPushState(int, bool) override {}
    void RunMotionHandler(int) override {}
    // The clock stands still at 1, so no time passes between two calls.
    time_t DomeNow() override { return 1; }
    CPtzPanelState state;
};

// The bookmarks of the site folder, as the dialog shows them after a fetch.
class LocalBookmarkHost : public CBookmarkHost {
public:
    // Set by the row before the dialog is made. It must end in a backslash, because the row adds
    // kBookmarkFileName straight after it.
    std::string folder;
    std::string SiteFolder() override { return folder; }
    // Reports success without a transfer, so the bookmark file must already be in the site folder
    // when the dialog opens.
    bool DownloadBookmarks() override { return true; }
    bool UploadBookmarks() override { return true; }
    // Written in the same form as the TIME= values in the row's bookmark file.
    std::string CurrentTimeText() override { return "2024/06/01-10:00:00"; }
    void GoToTime(const BookmarkTimeFields&) override {}
    void ShowBusy(bool) override {}
    std::string ProductTitle() override { return {}; }
};

// A session logged in to the fake site on loopback, for the windows that ask the site at start.
class SiteSession {
public:
    // The order matters: the site starts first, its ports then go into the settings, and only
    // after that does the session connect. The checks are EXPECT, so a failed step is recorded and
    // the constructor still runs to its end.
    explicit SiteSession(const std::filesystem::path& files) {
        EXPECT_TRUE(site.Start());
        std::filesystem::create_directories(files);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = files; });
        // Connect is given just an address and a name, so the ports the fake site listens on are
        // passed through these settings. They have to be written before the connection is made.
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        // This wait is not held by the object, so the destructor sets it back to 0 for the tests
        // that follow.
        SetSessionWaitsForTests(session_test::kAnswerWaitMs);
        contexts.SetMainWindow(&mainWindow).SetCurrentSession(&session);
        // Connect reports success as 0 while Login reports it as true, hence the two different
        // tests. If Connect fails, Login is not tried. The work runs off the UI thread, and its
        // result is back before the constructor returns.
        EXPECT_TRUE(testing_ui::OffUiThread(
            [&] { return session.Connect("127.0.0.1", "Depot") == 0 && session.Login("code", "pw"); }));
    }
    // Undoes the set-up from the session outwards: the connection closes while the site still runs
    // to answer it, the contexts drop their pointers to the session and main window, and the site
    // stops last.
    ~SiteSession() {
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        contexts.Restore();
        SetSessionWaitsForTests(0);
        site.Stop();
    }
    fakesite::FakeSite site;
    session_test::RecordingMainWindow mainWindow;
    CServiceManager session;
    // Declared last so that it is destroyed first, before the session and the main window it was
    // given pointers to. Keep it below them.
    session_test::ScopedSiteContexts contexts;
};

// Describes a centre in popup viewer mode with no mosaic viewers. Its 800 by 600 video area is the
// same size as the first rectangle the popup frame's row gives the manager; change the two
// together.
class LiveOwner : public ILiveViewOwner {
public:
    CRequestedLiveMasks& GetRequestedLiveMasks() override { return masks; }
    long GetDisplayMode() const override { return 0; }
    bool IsPopupViewerMode() const override { return true; }
    RECT GetVideoArea() const override { return RECT{0, 0, 800, 600}; }
    ILiveMosaicViewers* GetMosaicViewers() override { return nullptr; }
    CRequestedLiveMasks masks;
};

using LiveHost = testing_liveview::PopupViewerHostDefaults;

// Both areas have the 4:3 shape: the live one is 893 - 13 = 880 by 688 - 28 = 660, the search one
// 714 - 74 = 640 by 559 - 79 = 480.
class DisplayOwner : public testing_liveview::VideoDisplayOwnerDefaults {
public:
    RECT GetLiveArea() const override { return RECT{13, 28, 893, 688}; }
    RECT GetSearchArea() const override { return RECT{74, 79, 714, 559}; }
};

// Says that audio play is switched on for camera 0 and that there is no playback thread. Requests
// to change this are dropped, so the window meets the same state however often it asks.
class WaveOwner : public liveview::IWaveOutOwner {
public:
    int GetAudioPlaySwitch() const override { return 1; }
    void SetAudioPlaySwitch(int) override {}
    bool HasPlaybackThread() const override { return false; }
    int GetAudioPlayingCamera() const override { return 0; }
    void SetAudioPlayback(int, int) override {}
    int GetSelectedCell() const override { return 0; }
};

// The audio window as the main window's "Audio Play Set" shows it.
void OpenWaveOut(RowVisit& v, bool channels) {
    // Declared before the window, which keeps a pointer to it, so that it is destroyed later.
    WaveOwner owner;
    liveview::CWaveOut::Options options;
    // With the null sink the row needs no sound device on the machine that runs it.
    options.sink = std::make_unique<plat::audio::NullAudioSink>();
    options.serviceThread = false;
    liveview::CWaveOut wave(nullptr, &owner, std::move(options));
    // The window spans x from 592 to 592 + 208 = 800, and y from 23 to 23 + 288 = 311.
    wave.SetWindowPos(&CWnd::wndTopMost, 592, 23, 208, 288, SWP_SHOWWINDOW);
    testing_ui::ProcessEvents();
    // One window serves two rows: the audio window itself, or the channel popup it made. If there
    // is no popup, look is not called.
    if (!channels) {
        v.look(wave);
    } else if (CChannelSelectDlg* popup = wave.GetChannelPopup()) {
        v.look(*popup);
    }
    // Comes after the look because the popup belongs to this window, and before the owner goes out
    // of scope.
    wave.DestroyWindow();
}

// The live display window with four cameras' logos in a four-cell grid; inside a main window
// when given one.
void OpenVideoDisplay(RowVisit& v, bool inside) {
    // The owner and the main window are declared before the dialog, so both outlive it. The main
    // window is made only when the dialog is to stand inside it; otherwise the dialog gets a null
    // parent.
    DisplayOwner owner;
    panel_test::MainWindow main;
    if (inside && !main.Make())
        return;
    CVideoDisplayDlg dlg(owner.DisplayOwners());
    // Prepare runs only after Create has succeeded. If either fails, the function returns without
    // calling look.
    if (!dlg.Create(inside ? &main : nullptr) || !dlg.Prepare())
        return;
    // The division is set before the window is shown, so the first picture already has the
    // four-cell grid.
    dlg.SetLiveDivision(4);
    dlg.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    v.look(dlg);
}

// The channel popup (a child window without an id) stands over the empty group box that marks
// its place, 15 pixels above the box's top edge, as the audio window places it.
constexpr testing_ui::AllowedOverlap kWaveOutAllowed[] = {
    {liveview::CWaveOut::IDC_CHANNEL_PLACE, 0, "the channel popup over the group box marking its place"},
};

} // namespace

// Building the list opens nothing: each lambda makes its window, and whatever that window needs,
// when its row is opened. Rows with a modal dialog register the answer first, because DoModal does
// not return until the dialog is closed. Rows with a modeless window call look themselves once
// Create has succeeded. Locals are destroyed in reverse order, so declare stations, hosts and
// owners before the dialog that uses them.
std::vector<testing_ui::WindowRow> ToolRows() {
    return {
        {"CBackupDlg", "source/center/tools/backup/windows/BackupDlg.cpp",
         [](RowVisit& v) {
             // A fixed zone keeps the times shown independent of the zone of the machine running
             // the check.
             testing_support::ScopedTimeZone tz{"UTC"};
             testing_support::TempStation station;
             // Makes the one-letter folders drives/c and drives/e under the station's root, before
             // the dialog is made.
             for (char d : {'c', 'e'})
                 std::filesystem::create_directories(station.Root() / "drives" / std::string(1, d));
             // All zero means a bias of 0 and no daylight saving, which agrees with the UTC set
             // above.
             TIME_ZONE_INFORMATION zone{};
             CBackupDlg dlg(&zone, June1());
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             // The argument is a set of bits, one for each kind of backup: the constants are bit
             // positions and must be shifted, not added as they are.
             dlg.DoModal((1 << CBackupDlg::kCopy) | (1 << CBackupDlg::kAvi) | (1 << CBackupDlg::kStill));
         }},
        {"CAddScheduleDlg", "source/center/tools/backup/windows/AddScheduleDlg.cpp",
         [](RowVisit& v) {
             testing_support::ScopedTimeZone tz{"UTC"};
             CAddScheduleDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CConnectionTestDlg", "source/center/tools/backup/windows/ConnectionTestDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             // No backup server listens on port 0: the window shows its first state and the failure.
             plat::Settings::SetString(plat::Hive::LocalMachine, std::string(ft::kPortKey),
                                       std::string(ft::kPortValue), "0");
             CConnectionTestDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal("127.0.0.1", "", 0);
         }},
        {"CReenterPasswordDlg", "source/center/tools/backup/windows/MediaDlgs.cpp",
         [](RowVisit& v) {
             CReenterPasswordDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CAddMediaDlg", "source/center/tools/backup/windows/MediaDlgs.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CDiskList disks;
             // Two disks of different types, a fixed one and a CD-ROM. The list is saved before
             // the dialog is made, since the dialog is not handed the list itself.
             disks.Add('d', CDiskList::kDiskFixed);
             disks.Add('e', CDiskList::kDiskCdRom);
             std::filesystem::create_directories(station.Root() / "site");
             disks.SaveFile((station.Root() / "site" / "backupdisklist.dat").string());
             CAddMediaDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal(0);
         }},
        {"CSelectMediaDlg", "source/center/tools/backup/windows/SelectMediaDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CSelectMediaDlg dlg;
             // Zeroed first, so fields not set below are 0. The file name covers 10:00 to 11:00 on
             // 1 June 2024, and both texts are long, as real ones are. The struct must live until
             // DoModal returns, as the dialog gets its address.
             tagAVI_DESTINATION destination{};
             destination.byChosen = 1;
             destination.cDrive = 'c';
             std::strcpy(destination.szFileName, "06012024-100000~06012024-110000.avi");
             std::strcpy(destination.szFolder, "c:\\vdb\\BACKUP_AVI\\0123456789ABCDEF");
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal(&destination);
         }},
        {"CDomeReceiverDlg", "source/center/tools/ptz/windows/DomeReceiverDlg.cpp",
         [](RowVisit& v) {
             QuietDomePanel panel;
             CDomeReceiverDlg dlg(panel);
             // A modeless dialog: Create returns at once, so look is called directly and no modal
             // answer is registered.
             if (dlg.Create())
                 v.look(dlg);
         }},
        {"CPtzAuxCommandDlg", "source/center/tools/ptz/windows/PtzAuxCommandDlg.cpp",
         [](RowVisit& v) {
             QuietPtzOwner owner;
             CPtzAuxCommandDlg dlg(owner);
             if (!dlg.Create())
                 return;
             // Two different shapes of command: HOME takes no step, while the description of
             // ZOOMTO names a step from 0 to 9.
             CPtzAuxCommandItem home, zoom;
             home.Set(-1, "HOME", "Go home", "Moves the dome to its home position", 0);
             zoom.Set(9, "ZOOMTO", "Zoom to", "Zooms to the step given, 0 to 9", 1);
             dlg.SetCommandList(1, {home, zoom});
             dlg.ShowWindow(SW_SHOW);
             v.look(dlg);
             // Destroyed here, while the owner the dialog refers to still exists.
             dlg.DestroyWindow();
         }},
        {"CPtzAuxDlg", "source/center/tools/ptz/windows/PtzAuxDlg.cpp",
         [](RowVisit& v) {
             QuietPtzOwner owner;
             CPtzAuxDlg dlg(owner);
             if (!dlg.Create())
                 return;
             dlg.ShowWindow(SW_SHOW);
             v.look(dlg);
             dlg.DestroyWindow();
         }},
        {"CBookmarkDlg", "source/center/tools/windows/BookmarkDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             LocalBookmarkHost host;
             host.folder = "C:\\Vdb\\SITE1\\";
             // Turns the station's Windows path into a path on the machine running the check. The
             // station must exist by then, and the folder is made before the file is written.
             const std::filesystem::path file = LocalFilePath(host.folder + kBookmarkFileName);
             std::filesystem::create_directories(file.parent_path());
             // The stream is a temporary, closed and flushed at the end of this statement, so the
             // file is complete before the dialog opens. Binary mode keeps each \r\n as written on
             // any platform. One description is short and one long.
             std::ofstream(file, std::ios::binary)
                 << "[BOOKMARK]\r\nTIME=2024/03/09-14:05:00\r\nDESC=gate\r\n\r\n"
                    "[BOOKMARK]\r\nTIME=2024/04/01-08:00:00\r\nDESC=parcel at the back door\r\n\r\n\r\n";
             CBookmarkDlg dlg(host);
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CDatabaseDownloadDlg", "source/center/tools/windows/DatabaseDownloadDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             // Declared after the station, so it disconnects and stops the site before the
             // station's folders go.
             SiteSession site(station.Root() / "site-files");
             CDatabaseDownloadDlg dlg(CurrentSiteHandle());
             v.prompter.AnswerModal(IDABORT, [&](CWnd& w) {
                 // Moves the test's clock on by the list timer's period, so that the timer comes
                 // due before the look. Without this step the window would be seen as it stands
                 // before its first list timer.
                 testing_ui::AdvanceTime(CDatabaseDownloadDlg::kListTimerMs);
                 v.look(w);
             });
             dlg.DoModal();
         }},
        {"CHolidaySettingDlg", "source/center/tools/windows/HolidaySettingDlg.cpp",
         [](RowVisit& v) {
             CHolidayManager manager;
             // The first element names std::tuple and the list's type is deduced from it, which
             // lets the others be bare braces. Two holidays are of kind 1, 1 January and 25
             // December, and one of kind 0, 15 May, so both kinds are present.
             for (auto [m, d, kind] : {std::tuple{1, 1, 1}, {12, 25, 1}, {5, 15, 0}}) {
                 tagHOLIDAY h{};
                 h.wYear = 2024;
                 h.byMonth = static_cast<uint8_t>(m);
                 h.byDay = static_cast<uint8_t>(d);
                 manager.Insert(h, kind);
             }
             CHolidaySettingDlg dlg(&manager);
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CSearchModeSelectDlg", "source/center/playback/windows/SearchModeSelectDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             source_tree::Tree tree{station};
             const TIME_ZONE_INFORMATION tz = tools_test::UsEastern();
             // One site lies under the BACKUP folder and the other directly under Vdb, so the tree
             // has sites at both places. Both must be added before the dialog is made.
             tree.AddSite("C:\\Vdb\\BACKUP", "ABCD", "Front gate", "Depot", &tz);
             tree.AddSite("C:\\Vdb", "SITE1", "Yard", "One", &tz);
             CSearchModeSelectDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CSearchPanelDlg", "source/center/playback/windows/SearchPanelDlg.cpp",
         [](RowVisit& v) {
             // The machine's zone is UTC while the site's is US Eastern, so the two differ and
             // neither depends on the real machine.
             testing_support::ScopedTimeZone machine{"UTC"};
             panel_test::MainWindow main;
             panel_test::FakePlay play;
             panel_test::FakeDisplay display;
             panel_test::FakeOwner owner;
             if (!main.Make())
                 return;
             // The panel's pictures from the artwork folder, as the program has them.
             CSearchPanelDlg::SetImageFolder("");
             // The owner holds bare pointers to the two fakes. They are set before the panel is
             // made and, being declared earlier, outlive it.
             owner.play = &play;
             owner.display = &display;
             owner.tz = tools_test::UsEastern();
             // The time is read in the zone at owner.tz, so that field has to be filled first.
             owner.playTime.SetLocalTime(2024, 6, 1, 10, 0, 0, 0, &owner.tz, 1);
             owner.monthDays = 1u;
             // The same fake is passed four times because it plays all four roles the panel asks
             // for.
             CSearchPanelDlg panel(owner, owner, owner, owner, &main);
             panel.ShowWindow(SW_SHOW);
             testing_ui::ProcessEvents();
             v.look(panel);
         }},
        {"CChannelSelectDlg", "source/center/liveview/windows/ChannelSelectDlg.cpp",
         [](RowVisit& v) { OpenWaveOut(v, true); }},
        {"CWaveOut", "source/center/liveview/windows/WaveOut.cpp", [](RowVisit& v) { OpenWaveOut(v, false); },
         kWaveOutAllowed},
        {"CPopupViewerFrame", "source/center/liveview/windows/PopupViewerFrame.cpp",
         [](RowVisit& v) {
             CSiteSetupStore store;
             store.m_bHwLoaded = 1;
             session_test::ScopedSiteContexts contexts;
             // The store sits in slot 0, and both the top and the current index point at that
             // slot, so the viewers find this store for the current site.
             contexts.SetLanMode(true).SetStore(0, &store).SetTop(0).SetCurrentIndex(0);
             // Not covered by a scoped object, so the row sets it back to 0 itself at the end. An
             // early return added in between would leave it at 1 for later rows.
             SetImageSource(1);
             {
                 // The current-screen mosaic of four cells.
                 testing_liveview::ScopedMosaicState mosaic;
                 g_MosaicState.SetCurrentScreen(true);
                 LiveOwner owner;
                 LiveHost host;
                 CPopupViewerManager manager{&owner, &host};
                 // 0x000F has bits 0 to 3 set, one for each of the four cameras. The store's two
                 // masks, the mosaic's mask and the later SetCameras call use the same value;
                 // change them together.
                 store.m_wCameraMask1 = store.m_wCameraMask2 = 0x000F;
                 g_MosaicState.SetCurrentScreenMask(0x000F);
                 manager.SetVideoRects(0, 0, 800, 600, 0, 0, 640, 480);
                 // Comes after the masks and rectangles, so the viewers are made with them in
                 // place.
                 manager.CreateViewers();
                 if (CPopupViewerFrame* frame = manager.GetFrame()) {
                     frame->ShowWindow(SW_SHOW);
                     // The cameras are given once the frame is shown, and the events are processed
                     // before the look so that the picture includes them.
                     manager.SetCameras(0x000F);
                     testing_ui::ProcessEvents();
                     v.look(*frame);
                 }
                 // Stands outside the test for the frame, so it runs even when there is none. The
                 // owner, host and mosaic state are all still alive here; they go at the end of
                 // the inner block, before the contexts are restored.
                 manager.DestroyViewers();
             }
             contexts.Restore();
             SetImageSource(0);
         }},
        {"CVideoDisplayDlg", "source/center/liveview/windows/VideoDisplayDlg.cpp",
         [](RowVisit& v) { OpenVideoDisplay(v, false); }},
        {"CVideoDisplayDlg_inside", "source/center/liveview/windows/VideoDisplayDlg.cpp",
         [](RowVisit& v) { OpenVideoDisplay(v, true); }},
    };
}

} // namespace dizude_layout
