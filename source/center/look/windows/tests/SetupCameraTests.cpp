// The camera tree window: where it stands on wide and narrow screens and in the search layout,
// what "Show Tree" and Exit do, the rows it lists from the site context stack (site IDs and camera
// names read within their fields), row colours by the masks, and the drag of a camera.
#include "source/center/look/windows/SetupCamera.h"

#include "LookTestSupport.h"
#include "platform/base/Settings.h"
#include "platform/strings/CodePage.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/GlobalMemory.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScreenCaps.h"
#include "platform/ui/UiThread.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionEndHook.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using look_test::Count;
using look_test::FakeMainWindow;

struct SiteSpec {
    const char* id;             // up to 8 bytes, no zero when 8 long
    std::vector<int> cameras;   // cameras in use
    const char* name = nullptr; // every camera's name (up to 14 bytes); null: "Cam<n>"
};

class SetupCameraTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(plat::SetAnsiCodePage("CP1252"));
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        g_pMainWindowLink = &main;
        SetScreen(1280, 1024);
    }
    void TearDown() override {
        if (window.m_hWnd)
            window.DestroyWindow();
        g_pSetupCamera = nullptr;
        g_pMainWindowLink = nullptr;
        contexts.Restore();
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        site.Stop();
        ui::SetTestScreenCaps(nullptr);
        plat::SetAnsiCodePage("");
        UiTest::TearDown();
    }
    void SetScreen(int width, int height) {
        screen = ui::ScreenCaps{width, height, 24};
        ui::SetTestScreenCaps(&screen);
    }
    // The current session, connected to the fake site (the connect runs off the window thread).
    void Connect() {
        ASSERT_EQ(testing_ui::OffUiThread([&] { return session.Connect("127.0.0.1", "Tree"); }), 0);
        contexts.SetCurrentSession(&session);
    }
    void AddSites(const std::vector<SiteSpec>& specs) {
        stores.clear();
        for (size_t slot = 0; slot < specs.size(); ++slot) {
            auto store = std::make_unique<CSiteSetupStore>();
            store->m_pSiteInfo = std::make_unique<CSiteInfo>();
            std::memset(store->m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
            std::memcpy(store->m_pSiteInfo->szSiteID, specs[slot].id,
                        std::min(std::strlen(specs[slot].id), sizeof(CSiteInfo::szSiteID)));
            for (int camera : specs[slot].cameras) {
                store->m_abHwSetup[camera] = 1;
                const std::string name =
                    specs[slot].name ? specs[slot].name : "Cam" + std::to_string(camera + 1);
                std::memcpy(store->m_abHwSetup + 16 + 14 * camera, name.data(),
                            std::min<size_t>(name.size(), 14));
            }
            contexts.SetStore(slot, store.get());
            stores.push_back(std::move(store));
        }
    }
    // Opens the window as the start-up does: created, then placed.
    void Open() {
        ASSERT_TRUE(window.Create());
        g_pSetupCamera = &window;
        window.PlaceWindow();
        testing_ui::ProcessEvents();
    }
    CRect WindowRect() {
        CRect r;
        window.GetWindowRect(&r);
        return r;
    }
    CRect ChildRect(CWnd& child) {
        CRect r;
        child.GetWindowRect(&r);
        window.ScreenToClient(&r);
        return r;
    }
    LRESULT Update(LPARAM action) {
        const LRESULT answer = window.SendMessage(WM_CAMERA_TREE_UPDATE, 0, action);
        testing_ui::ProcessEvents();
        return answer;
    }
    // The rows of the tree: text and item data, children indented by two blanks.
    std::vector<std::pair<std::string, uintptr_t>> Rows() {
        std::vector<std::pair<std::string, uintptr_t>> rows;
        CTreeCtrl& tree = window.GetTree();
        for (HTREEITEM s = tree.GetRootItem(); s; s = tree.GetNextSiblingItem(s)) {
            rows.emplace_back(tree.GetItemText(s), tree.GetItemData(s));
            for (HTREEITEM c = tree.GetChildItem(s); c; c = tree.GetNextSiblingItem(c))
                rows.emplace_back("  " + tree.GetItemText(c), tree.GetItemData(c));
        }
        return rows;
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    FakeMainWindow main;
    ui::ScreenCaps screen;
    std::vector<std::unique_ptr<CSiteSetupStore>> stores;
    session_test::ScopedSiteContexts contexts;
    CSetupCamera window;
};

TEST_F(SetupCameraTest, StandsBesideTheMainWindowOnAWideScreen) {
    SetScreen(1280, 1024);
    Open();
    EXPECT_EQ(window.GetScreenWidth(), 1280);
    EXPECT_EQ(window.GetScreenHeight(), 1024);
    EXPECT_EQ(WindowRect(), CRect(1024, 0, 1024 + 256, 768));
    EXPECT_TRUE(window.IsWindowVisible()) << "shown when it opened, and placing keeps that";
    // Over the main window only, as the window that owns it: never over other programs' windows.
    EXPECT_FALSE(window.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(window.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(main.cameraWindow, window.m_hWnd) << "the main window knows where to send its updates";

    CWnd* exitButton = window.GetDlgItem(CSetupCamera::IDC_EXIT);
    ASSERT_NE(exitButton, nullptr);
    EXPECT_EQ(Update(CAMERA_TREE_CALL_UP), 1);
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(ChildRect(window.GetTree()), client) << "the tree fills the window";
    EXPECT_FALSE(exitButton->IsWindowVisible());
    EXPECT_EQ(WindowRect(), CRect(1024, 0, 1024 + 256, 768));

    // Exit places it again: nothing visible changes on a wide screen.
    window.SendMessage(WM_COMMAND, CSetupCamera::IDC_EXIT, 0);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(WindowRect(), CRect(1024, 0, 1024 + 256, 768));
}

// Beside the main window the window is all tree from the moment it opens, so a camera's whole
// name is drawn: the name's yellow reaches past the template's narrow tree, and the tree's colour
// fills the window's right-hand part.
TEST_F(SetupCameraTest, OnAWideScreenTheTreeFillsTheWindowFromTheStart) {
    Connect();
    AddSites({{"S1", {0}, "Loading bay 12"}});
    SetScreen(1280, 1024);
    Open();
    CTreeCtrl& tree = window.GetTree();
    tree.Expand(tree.GetRootItem(), TVE_EXPAND);
    testing_ui::ProcessEvents();
    const QImage image = testing_ui::Grab(window);
    CRect client;
    window.GetClientRect(&client);
    CRect camera;
    ASSERT_TRUE(tree.GetItemRect(tree.GetChildItem(tree.GetRootItem()), &camera, TRUE));
    const CRect templateTree(3, 3, 3 + 88, client.bottom);
    const CRect pastTemplate(templateTree.right, camera.top, client.right, camera.bottom);
    EXPECT_GT(Count(image, pastTemplate, CSetupCamera::kOtherCamera), 5) << "the name goes on past 91 pixels";
    const CRect rightPart(client.right - 40, client.bottom - 200, client.right - 4, client.bottom - 4);
    EXPECT_GT(Count(image, rightPart, CSetupCamera::kTreeBack),
              rightPart.Width() * rightPart.Height() * 9 / 10);
    EXPECT_FALSE(window.GetDlgItem(CSetupCamera::IDC_EXIT)->IsWindowVisible());
}

TEST_F(SetupCameraTest, OnANarrowScreenItWaitsHiddenUntilShowTree) {
    SetScreen(1024, 768);
    Open();
    const CRect parked = WindowRect();
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_EQ(parked.TopLeft(), CPoint(1024 - 5, 20)) << "at the right edge, its size unchanged";

    EXPECT_EQ(Update(CAMERA_TREE_CALL_UP), 1);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(WindowRect(), CRect(900, 197, 900 + 124, 197 + 566));
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(ChildRect(window.GetTree()), CRect(3, 3, 3 + client.Width() - 6, 3 + client.Height() - 50));
    CWnd* exitButton = window.GetDlgItem(CSetupCamera::IDC_EXIT);
    ASSERT_NE(exitButton, nullptr);
    EXPECT_TRUE(exitButton->IsWindowVisible());
    EXPECT_EQ(ChildRect(*exitButton), CRect(3, client.bottom - 40, 3 + 110, client.bottom - 40 + 23));
    EXPECT_FALSE(window.GetExStyle() & WS_EX_TOPMOST);

    ASSERT_TRUE(testing_ui::ClickControl(window, CSetupCamera::IDC_EXIT));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(window.IsWindowVisible()) << "Exit hides it again";
    EXPECT_EQ(WindowRect().TopLeft(), CPoint(1024 - 5, 20));
}

TEST_F(SetupCameraTest, InTheSearchLayoutItStaysHiddenOverTheSearchPanel) {
    SetScreen(1024, 768);
    main.searchShown = true;
    Open();
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_EQ(WindowRect(), CRect(5, 77, 5 + 135, 77 + 486));
    for (LPARAM action : {CAMERA_TREE_CALL_UP, CAMERA_TREE_SHOW, CAMERA_TREE_PLACE}) {
        EXPECT_EQ(Update(action), 1);
        EXPECT_FALSE(window.IsWindowVisible()) << action;
        EXPECT_EQ(WindowRect(), CRect(5, 77, 5 + 135, 77 + 486)) << action;
    }
    // A wide screen has room whatever the layout.
    window.DestroyWindow();
    SetScreen(1280, 1024);
    Open();
    EXPECT_EQ(WindowRect(), CRect(1024, 0, 1024 + 256, 768));
}

TEST_F(SetupCameraTest, ListsTheConnectedSitesInSlotOrderWithTheirCamerasInCameraOrder) {
    Connect();
    AddSites({{"NORTH", {0, 2, 15}}, {"EMPTY", {}}, {"SOUTH", {1, 3}}});
    Open();
    const std::vector<std::pair<std::string, uintptr_t>> expected{
        {"NORTH ", 99}, {"  Cam1", 0},  {"  Cam3", 2},    {"  Cam16", 15},
        {"EMPTY ", 99}, {"SOUTH ", 99}, {"  Cam2", 2001}, {"  Cam4", 2003},
    };
    EXPECT_EQ(Rows(), expected);
    CTreeCtrl& tree = window.GetTree();
    for (HTREEITEM s = tree.GetRootItem(); s; s = tree.GetNextSiblingItem(s))
        EXPECT_EQ(tree.GetItemState(s, TVIS_EXPANDED), 0u) << "site rows start collapsed";

    // A refill follows the stack; nothing survives it.
    stores[2]->m_abHwSetup[3] = 0;
    contexts.SetStore(1, nullptr); // the stack ends at the first free slot
    EXPECT_EQ(Update(CAMERA_TREE_REFILL), 1);
    const std::vector<std::pair<std::string, uintptr_t>> refilled{
        {"NORTH ", 99}, {"  Cam1", 0}, {"  Cam3", 2}, {"  Cam16", 15}};
    EXPECT_EQ(Rows(), refilled);
}

TEST_F(SetupCameraTest, SiteIdsAndCameraNamesAreReadWithinTheirFieldsAndConverted) {
    Connect();
    // An 8-character site ID and 14-character names fill their fields with no zero after them;
    // the bytes that follow (the site name, the next camera's name) must not run into the text.
    AddSites({{"ABCDEFGH", {0, 1}, "Caf\xE9-Entrance1"}});
    std::memcpy(stores[0]->m_pSiteInfo->szSiteName, "TAIL", 4);
    Open();
    const std::vector<std::pair<std::string, uintptr_t>> expected{
        {"ABCDEFGH ", 99}, {"  Caf\xC3\xA9-Entrance1", 0}, {"  Caf\xC3\xA9-Entrance1", 1}};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(SetupCameraTest, NothingIsListedWhileTheCurrentSessionIsDown) {
    AddSites({{"NORTH", {0, 1}}});
    Open();
    EXPECT_EQ(window.GetTree().GetCount(), 0u) << "no current session";
    Connect();
    EXPECT_EQ(Update(CAMERA_TREE_SHOW), 1);
    EXPECT_EQ(window.GetTree().GetCount(), 3u);
    testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
    EXPECT_EQ(Update(CAMERA_TREE_REFILL), 1);
    EXPECT_EQ(window.GetTree().GetCount(), 0u) << "kept as designed: the session is down";
}

TEST_F(SetupCameraTest, CameraRowsAreRedWhenShownAndYellowOtherwise) {
    Connect();
    AddSites({{"NORTH", {0, 1, 2}}, {"SOUTH", {0, 1}}});
    stores[0]->m_wCameraMask1 = 0x0002; // camera 2 of the first site is live
    stores[1]->m_wCameraMask1 = 0x0001;
    main.searchSelection = 0x0004;
    Open();
    CSiteTreeCtrl& tree = window.GetTree();
    std::vector<HTREEITEM> cameras;
    for (HTREEITEM s = tree.GetRootItem(); s; s = tree.GetNextSiblingItem(s)) {
        tree.Expand(s, TVE_EXPAND);
        for (HTREEITEM c = tree.GetChildItem(s); c; c = tree.GetNextSiblingItem(c))
            cameras.push_back(c);
    }
    ASSERT_EQ(cameras.size(), 5u);
    auto rowOf = [&](HTREEITEM item) {
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        return r;
    };
    struct Case {
        bool search;
        std::vector<bool> red; // per camera row, in tree order
    };
    const Case cases[] = {
        {false, {false, true, false, true, false}}, // the slots' live masks
        {true, {false, false, true, false, false}}, // the playback selection, for every site
    };
    for (const Case& c : cases) {
        main.searchShown = c.search;
        EXPECT_EQ(Update(CAMERA_TREE_REPAINT), 1);
        tree.Invalidate();
        const QImage image = testing_ui::Grab(tree);
        for (size_t i = 0; i < cameras.size(); ++i) {
            const CRect row = rowOf(cameras[i]);
            const COLORREF want = c.red[i] ? CSetupCamera::kShownCamera : CSetupCamera::kOtherCamera;
            const COLORREF other = c.red[i] ? CSetupCamera::kOtherCamera : CSetupCamera::kShownCamera;
            EXPECT_GT(Count(image, row, want), 5) << "search " << c.search << " row " << i;
            EXPECT_EQ(Count(image, row, other), 0) << "search " << c.search << " row " << i;
        }
        const CRect siteRow = rowOf(tree.GetRootItem());
        EXPECT_GT(Count(image, siteRow, CSetupCamera::kTreeText), 5) << "the site row in the tree's colour";
        EXPECT_EQ(Count(image, siteRow, CSetupCamera::kShownCamera), 0);
        CRect below(0, rowOf(cameras.back()).bottom + 2, image.width(), image.height());
        below.DeflateRect(4, 0, 4, 4);
        EXPECT_GT(Count(image, below, CSetupCamera::kTreeBack), below.Width() * below.Height() / 2)
            << "the tree's background";
    }
}

// A drop target on a stand-in for the main window's video area: it keeps the dropped text and
// whether the tree window reported its drag while the drop ran.
class RecordingTarget : public IDropTarget {
public:
    int drops = 0;
    std::string text;
    bool activeAtDrop = false;
    HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        ++drops;
        activeAtDrop = g_pSetupCamera && g_pSetupCamera->IsActiveFlag();
        *effect = DROPEFFECT_COPY;
        FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (FAILED(data->GetData(&format, &medium)))
            return E_FAIL;
        const auto* p = static_cast<const char*>(GlobalLock(medium.hGlobal));
        text.assign(p, strnlen(p, GlobalSize(medium.hGlobal)));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return S_OK;
    }
};

TEST_F(SetupCameraTest, ACameraRowIsDraggedAsItsSlotAndCameraNumber) {
    Connect();
    AddSites({{"NORTH", {0}}, {"SOUTH", {0, 1}}});
    stores[1]->m_wCameraMask1 = 0x0002; // camera 2 of slot 1 is shown already
    Open();
    CWnd video;
    ASSERT_TRUE(video.Create(nullptr, "video", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(video.m_hWnd, &target), S_OK);
    testing_ui::ProcessEvents();

    CSiteTreeCtrl& tree = window.GetTree();
    const HTREEITEM north = tree.GetRootItem();
    const HTREEITEM south = tree.GetNextSiblingItem(north);
    tree.Expand(north, TVE_EXPAND);
    tree.Expand(south, TVE_EXPAND);
    const HTREEITEM free = tree.GetChildItem(south);
    const HTREEITEM shown = tree.GetNextSiblingItem(free);
    auto middle = [&](HTREEITEM item) {
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    };
    auto overVideo = [&](CPoint p) {
        video.ClientToScreen(&p);
        tree.ScreenToClient(&p);
        return p;
    };
    // Presses on a row, queues the way to the video area and the release, then moves the mouse
    // far enough to start a drag.
    auto drag = [&](HTREEITEM item, bool escape) {
        const CPoint start = middle(item);
        testing_ui::PressMouse(tree, start);
        testing_ui::QueueMouseMove(tree, overVideo(CPoint(50, 50)));
        testing_ui::QueueMouseMove(tree, overVideo(CPoint(60, 70)));
        if (escape)
            window.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        testing_ui::QueueMouseRelease(tree, overVideo(CPoint(60, 70)));
        testing_ui::MoveMouse(tree, CPoint(start.x + 30, start.y));
        testing_ui::ReleaseMouse(tree, CPoint(start.x + 30, start.y));
        testing_ui::ProcessEvents();
    };

    drag(free, false);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.text, "1000") << "camera 1 of slot 1";
    EXPECT_TRUE(target.activeAtDrop) << "the drag flag is up while the drag runs";
    EXPECT_FALSE(window.IsActiveFlag());
    EXPECT_TRUE(tree.IsWindowEnabled()) << "enabled again after the drag";

    for (HTREEITEM refused : {north, shown}) {
        drag(refused, false);
        EXPECT_EQ(target.drops, 1) << "a site row, or a camera already shown, starts no drag";
    }

    // The session's teardown posts Escape to the window while a drag runs.
    drag(free, true);
    EXPECT_EQ(target.drops, 1) << "Escape cancelled the drag";
    EXPECT_FALSE(window.IsActiveFlag());
    EXPECT_TRUE(window.m_hWnd != nullptr) << "Escape does not end the window";

    RevokeDragDrop(video.m_hWnd);
    video.DestroyWindow();
}

TEST_F(SetupCameraTest, ASessionEndingOnItsOwnThreadCancelsTheRunningDrag) {
    Connect();
    AddSites({{"NORTH", {0, 1}}});
    Open();
    CWnd video;
    ASSERT_TRUE(video.Create(nullptr, "video", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(video.m_hWnd, &target), S_OK);
    testing_ui::ProcessEvents();
    CSiteTreeCtrl& tree = window.GetTree();
    const HTREEITEM north = tree.GetRootItem();
    tree.Expand(north, TVE_EXPAND);
    CRect row;
    tree.GetItemRect(tree.GetChildItem(north), &row, TRUE);
    CPoint over(60, 70);
    video.ClientToScreen(&over);
    tree.ScreenToClient(&over);

    // Not dragging: nothing is posted to the window, so its Escape cannot close it.
    session_end::CancelCameraDrag();
    testing_ui::ProcessEvents();
    EXPECT_TRUE(window.m_hWnd != nullptr);

    // A session's thread ends its session while the person drags over the video area, the button
    // still down: the drag ends without a drop. A drag the cancel missed is ended from here, so a
    // failure cannot hang the test.
    std::atomic<bool> sawDrag{false}, endedByCancel{false};
    std::thread session([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!CSiteTreeCtrl::IsAnyDragRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawDrag = CSiteTreeCtrl::IsAnyDragRunning();
        session_end::CancelCameraDrag(); // the hook the tree installed
        while (CSiteTreeCtrl::IsAnyDragRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        endedByCancel = !CSiteTreeCtrl::IsAnyDragRunning();
        if (!endedByCancel)
            ui::RunOnUiThread([] { CancelDragDrop(); });
    });
    testing_ui::PressMouse(tree, row.CenterPoint());
    testing_ui::QueueMouseMove(tree, over);
    testing_ui::MoveMouse(tree, CPoint(row.CenterPoint().x + 30, row.CenterPoint().y));
    session.join();
    testing_ui::ReleaseMouse(tree, over);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(sawDrag);
    EXPECT_TRUE(endedByCancel);
    EXPECT_EQ(target.drops, 0) << "no camera of the ending site is dropped";
    EXPECT_FALSE(window.IsActiveFlag());
    EXPECT_TRUE(tree.IsWindowEnabled());
    EXPECT_TRUE(window.m_hWnd != nullptr) << "the Escape ends the drag, not the window";

    RevokeDragDrop(video.m_hWnd);
    video.DestroyWindow();
}

} // namespace
