// Site tree drag and drop: a camera dragged from the camera tree (found by its control id) onto
// the main window's video area reaches the main window's interface as slot, camera and point;
// the feedback over and beside the video area; drags of another type, from another program, and
// texts that name no camera of a slot in use refused; the target's registration; and the tree's
// right click that takes a camera out of the view.
#include "source/center/liveview/windows/CameraDropTarget.h"

#include "platform/ui/GlobalMemory.h"
#include "platform/ui/TreeCtrl.h"
#include "source/center/liveview/windows/CameraDropOwner.h"
#include "source/center/look/windows/MainWindowLink.h"
#include "source/center/look/windows/SiteTreeCtrl.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One accepted drop as the owner received it: the slot and camera, both counted from 0, that the
// target split out of the dragged key, and the drop point in the main window's client coordinates.
struct Shown {
    int slot;
    int camera;
    CPoint point;
};

class RecordingOwner : public ICameraDropOwner {
public:
    std::vector<std::string> calls; // "leave" and "show", in order
    std::vector<Shown> shown;

    // Turns the mosaic state off as well as logging the call, so a second drop meets the state
    // that the first one left behind. The second drag below depends on this: it must add a "show"
    // but no further "leave".
    void LeaveCurrentScreen() override {
        calls.push_back("leave");
        g_MosaicState.SetCurrentScreen(false);
    }
    void ShowCameraAtPoint(int slot, int camera, CPoint point) override {
        calls.push_back("show");
        shown.push_back({slot, camera, point});
    }
};

// Plays the main window for the camera tree, which reaches it through the global g_pMainWindowLink
// that SetUp points here. The right-click test sets the two search fields before a click and reads
// back the removals afterwards.
class FakeMainWindowLink : public CMainWindowLink {
public:
    bool searchShown = false;
    // One bit per camera, bit 0 for camera 0: 0x0004 means that camera 2 is chosen.
    uint16_t searchSelection = 0;
    // Slot and camera of each removal the tree asked for, in order; a case clears it first so that
    // only its own click counts.
    std::vector<std::pair<int, int>> removed;

    bool IsSearchPanelShown() override { return searchShown; }
    uint16_t GetSearchCameraSelection() override { return searchSelection; }
    uint16_t GetLiveCameraMask() override { return 0; }
    void SetCameraWindow(HWND) override {}
    HWND GetCameraWindow() override { return nullptr; }
    void RemoveSiteCamera(int slot, int camera) override { removed.emplace_back(slot, camera); }
};

// The data source of a drag: bytes of one clipboard format in a zero-filled shared memory file.
COleDataSource* Source(const std::string& text, CLIPFORMAT format = CF_TEXT) {
    // Only the characters of the text are written, without a terminating zero; the zero fill
    // behind them is what ends the text for a reader.
    CSharedFile file(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    file.Write(text.data(), static_cast<UINT>(text.size()));
    auto* source = new COleDataSource;
    // When the file has no block to hand over, a single zeroed byte takes its place, so the source
    // still offers the format and the empty text in the drop table is judged as a text and not as
    // missing data.
    if (HGLOBAL block = file.Detach())
        source->CacheGlobalData(format, block);
    else
        source->CacheGlobalData(format, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1));
    // The caller owns the source and ends it with InternalRelease, after releasing the data object
    // it took from it.
    return source;
}

// Builds two separate top-level windows, the main window with the drop target and the camera
// window with the tree, over three sites in use. Tests either drag with the mouse from one to the
// other or call the target's interface directly.
class CameraDropTest : public testing_ui::UiTest {
protected:
    static constexpr int IDC_TREE = 1259;

    void SetUp() override {
        UiTest::SetUp();
        // Sites in slots 0, 1 and 2; slot 1 shows its camera 2 already.
        for (int slot = 0; slot < 3; ++slot) {
            // The contexts get plain pointers, so each store lives on the heap, where its address
            // stays the same while the vector grows.
            stores.push_back(std::make_unique<CSiteSetupStore>());
            contexts.SetStore(slot, stores.back().get());
        }
        // Bit 2 stands for camera 2, which makes key 1002 (slot 1, camera 2) the camera that is
        // already in view, while 1000 is still free.
        stores[1]->m_wCameraMask1 = 0x0004;
        g_pMainWindowLink = &link;

        // The main window ends at x 920 and the camera window begins at 940. They do not overlap,
        // so a point over the video area is never over the tree as well.
        ASSERT_TRUE(main.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 920, 720), nullptr, 0));
        ASSERT_TRUE(
            cameras.Create(nullptr, "cameras", WS_POPUP | WS_VISIBLE, CRect(940, 0, 1140, 400), nullptr, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                                CRect(0, 0, 200, 400), &cameras, IDC_TREE));
        // A single site row carries all the camera rows, whatever their slot. What a row stands
        // for comes from its item data alone: slot times 1000 plus camera, so 5003 is camera 3 of
        // slot 5, which has no site, and 2015 is camera 15 of slot 2.
        const HTREEITEM site1 = tree.InsertItem("NORTH");
        tree.SetItemData(site1, CSiteTreeCtrl::kSiteItemData);
        for (uintptr_t data : {uintptr_t{1000}, uintptr_t{1002}, uintptr_t{5003}, uintptr_t{2015}})
            tree.SetItemData(tree.InsertItem("camera", site1), data);
        // The camera rows must be unfolded before a test can press on them, because DragRow and
        // the right-click test take their points from the rows' rectangles.
        tree.Expand(site1, TVE_EXPAND);
        // The format must be the one that Source uses by default, or the drops below would be
        // refused for their type. Register answers 1 when the window has taken the target.
        ASSERT_EQ(target.Register(&main, CF_TEXT), 1);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        // The registration belongs to the main window, so it is withdrawn while that window still
        // exists.
        target.Revoke();
        tree.DestroyWindow();
        cameras.DestroyWindow();
        main.DestroyWindow();
        g_pMainWindowLink = nullptr;
        // Puts the site contexts back while the stores they point to are still alive; the stores
        // go only with the fixture itself.
        contexts.Restore();
        UiTest::TearDown();
    }
    // The tree row whose item data is data.
    HTREEITEM Row(uintptr_t data) {
        // Looks at each root row and then at its direct children, which covers the two levels
        // SetUp builds; the result is null when no row carries the value.
        for (HTREEITEM s = tree.GetRootItem(); s; s = tree.GetNextSiblingItem(s)) {
            if (tree.GetItemData(s) == data)
                return s;
            for (HTREEITEM c = tree.GetChildItem(s); c; c = tree.GetNextSiblingItem(c))
                if (tree.GetItemData(c) == data)
                    return c;
        }
        return nullptr;
    }
    CPoint Middle(HTREEITEM item) {
        CRect r;
        // TRUE asks for the rectangle of the row's text only, so the middle lies on the label and
        // not in the empty space to its right.
        tree.GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    }
    // A point of the main window's client area in the tree's coordinates.
    CPoint OverMain(CPoint p) {
        // Goes through screen coordinates because the two windows share no parent. The result lies
        // outside the tree, to its left, so its x is negative.
        main.ClientToScreen(&p);
        tree.ScreenToClient(&p);
        return p;
    }
    // Presses on the row found through the camera window's control id, drags it over the main
    // window to the point and releases it there.
    void DragRow(uintptr_t data, CPoint drop) {
        auto* found = static_cast<CTreeCtrl*>(cameras.GetDlgItem(IDC_TREE));
        ASSERT_EQ(found, &tree);
        // The row must exist: Middle gets whatever Row finds, null included.
        const CPoint start = Middle(Row(data));
        testing_ui::PressMouse(tree, start);
        // These three events are queued before the drag begins, because the drag runs its own
        // event loop inside the MoveMouse call below and takes them from the queue. Queued after
        // that call, they would come too late to end the drag.
        testing_ui::QueueMouseMove(tree, OverMain(CPoint(400, 200)));
        testing_ui::QueueMouseMove(tree, OverMain(drop));
        testing_ui::QueueMouseRelease(tree, OverMain(drop));
        // A move of 30 pixels along the row, with the button down, is what sets the drag off.
        testing_ui::MoveMouse(tree, CPoint(start.x + 30, start.y));
        // Releases over the tree too, so the press made above is ended even for a row from which
        // no drag starts.
        testing_ui::ReleaseMouse(tree, CPoint(start.x + 30, start.y));
        // Works off events that no drag has taken, so they cannot leak into the next DragRow.
        testing_ui::ProcessEvents();
    }
    // The target's interface takes screen points, as OLE drop targets do, while the tests think in
    // client coordinates.
    POINTL ScreenOf(CPoint p) {
        main.ClientToScreen(&p);
        return POINTL{p.x, p.y};
    }

    // Members are destroyed in reverse order, so the order here matters: the stores outlive the
    // contexts that point to them, and the owner outlives the target that holds its address.
    std::vector<std::unique_ptr<CSiteSetupStore>> stores;
    session_test::ScopedSiteContexts contexts;
    FakeMainWindowLink link;
    testing_liveview::ScopedMosaicState mosaic;
    RecordingOwner owner;
    CCameraDropTarget target{&owner};
    CWnd main;
    CWnd cameras;
    CSiteTreeCtrl tree;
};

TEST_F(CameraDropTest, ACameraDraggedFromTheTreeReachesTheMainWindow) {
    g_MosaicState.SetCurrentScreen(true);
    // Key 1000 splits into slot 1 (1000 / 1000) and camera 0 (1000 % 1000).
    DragRow(1000, CPoint(500, 300));
    ASSERT_EQ(owner.shown.size(), 1u);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"leave", "show"})) << "the mosaic goes off first";
    EXPECT_EQ(owner.shown[0].slot, 1);
    EXPECT_EQ(owner.shown[0].camera, 0);
    EXPECT_EQ(owner.shown[0].point, CPoint(500, 300)) << "in the main window's client coordinates";
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_TRUE(tree.IsWindowEnabled());

    // The point (10, 20) is the first one inside the video area, so this drop also checks that the
    // left and top edges belong to it. Key 2015 gives slot 2 and camera 15, the highest camera of
    // a slot.
    DragRow(2015, CPoint(10, 20));
    ASSERT_EQ(owner.shown.size(), 2u);
    EXPECT_EQ(owner.calls.back(), "show");
    EXPECT_EQ(owner.calls.size(), 3u) << "the mosaic was off already";
    EXPECT_EQ(owner.shown[1].slot, 2);
    EXPECT_EQ(owner.shown[1].camera, 15);

    // The first two rows drag a good camera to a point just outside, since the area ends before x
    // 890 and y 690. The other three drop at a good point but carry a key that is refused: 1002
    // because slot 1 shows it already, 5003 because slot 5 has no store.
    const struct {
        const char* what;
        uintptr_t row;
        CPoint drop;
    } refused[] = {
        {"beside the video area", 1000, CPoint(895, 300)},
        {"below the video area", 1000, CPoint(500, 690)},
        {"a site row", CSiteTreeCtrl::kSiteItemData, CPoint(500, 300)},
        {"a camera already shown", 1002, CPoint(500, 300)},
        {"a slot without a site", 5003, CPoint(500, 300)},
    };
    for (const auto& c : refused) {
        DragRow(c.row, c.drop);
        // The owner is not reset here, so the two drops accepted above stay recorded and a refused
        // one leaves the count at 2.
        EXPECT_EQ(owner.shown.size(), 2u) << c.what;
        EXPECT_TRUE(tree.IsWindowEnabled()) << c.what;
    }
}

TEST_F(CameraDropTest, FeedbackOverTheVideoArea) {
    COleDataSource* source = Source("1000");
    IDataObject* data = source->GetDataObject();
    // The table pins the edges of the area: x from 10 to 889 and y from 20 to 689 accept a copy,
    // and one pixel further on any side gives no effect.
    const struct {
        CPoint at; // main window client coordinates
        DROPEFFECT over;
    } cases[] = {
        {CPoint(10, 20), DROPEFFECT_COPY},   {CPoint(889, 689), DROPEFFECT_COPY},
        {CPoint(9, 20), DROPEFFECT_NONE},    {CPoint(10, 19), DROPEFFECT_NONE},
        {CPoint(890, 300), DROPEFFECT_NONE}, {CPoint(500, 690), DROPEFFECT_NONE},
        {CPoint(900, 300), DROPEFFECT_NONE},
    };
    for (const auto& c : cases) {
        // Starts with all three effects allowed, so the value checked next must have been written
        // by the target.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        ASSERT_EQ(target.DragEnter(data, MK_LBUTTON, ScreenOf(c.at), &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_LINK) << "entering always offers a link first";
        ASSERT_EQ(target.DragOver(MK_LBUTTON, ScreenOf(c.at), &effect), S_OK);
        EXPECT_EQ(effect, c.over) << c.at.x << "," << c.at.y;
        // Ends this visit before the next DragEnter, so each point is judged from a fresh start.
        target.DragLeave();
    }
    DWORD effect = 0;
    EXPECT_EQ(target.DragEnter(nullptr, 0, ScreenOf(CPoint(100, 100)), &effect), E_FAIL);
    data->Release();
    source->InternalRelease();
    // Feedback alone must not reach the owner; only a drop may switch the mosaic off or show a
    // camera.
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(CameraDropTest, DragsOfAnotherTypeAreRefused) {
    // Inside the program: data without our format is refused on entry and never dropped.
    constexpr CLIPFORMAT kOtherFormat = 13;
    COleDataSource* other = Source("1000", kOtherFormat);
    IDataObject* data = other->GetDataObject();
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target.DragEnter(data, MK_LBUTTON, ScreenOf(CPoint(500, 300)), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The point is one where the right format would earn a copy, so it is the refusal made on
    // entry that still holds while the drag moves.
    ASSERT_EQ(target.DragOver(MK_LBUTTON, ScreenOf(CPoint(500, 300)), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.Drop(data, 0, ScreenOf(CPoint(500, 300)), &effect), DV_E_FORMATETC);
    data->Release();

    // The same refusal through a real drag: DoDragDrop runs until the button goes up, so the moves
    // and the release have to be waiting in the queue before it is called.
    testing_ui::QueueMouseMove(main, CPoint(400, 200));
    testing_ui::QueueMouseMove(main, CPoint(500, 300));
    testing_ui::QueueMouseRelease(main, CPoint(500, 300));
    EXPECT_EQ(other->DoDragDrop(), DROPEFFECT_NONE);
    other->InternalRelease();
    testing_ui::ProcessEvents();

    // From another program: plain text, and our type stamped by another process.
    COleDataSource* ours = Source("1000");
    std::unique_ptr<QMimeData> genuine(ours->MakeMimeData());
    ours->InternalRelease();
    QByteArray stamped = genuine->data(ui::kDragMimeType);
    // XOR with a value other than zero is certain to change the byte. The rest of the data stays
    // genuine, so the changed stamp alone must cause the refusal.
    stamped[0] = static_cast<char>(stamped[0] ^ 0x33);
    QMimeData foreign;
    foreign.setData(ui::kDragMimeType, stamped);
    QMimeData text;
    text.setText("1000");
    for (const QMimeData* mime :
         {static_cast<const QMimeData*>(&text), static_cast<const QMimeData*>(&foreign)}) {
        QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.GetWidget(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        // The drop is sent although the entry was refused, so the window has to turn it away on
        // its own account.
        QDropEvent drop(QPointF(500, 300), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.GetWidget(), &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(CameraDropTest, TextsThatNameNoCameraOfASlotInUseAreRefused) {
    g_MosaicState.SetCurrentScreen(true);
    // A key is slot times 1000 plus camera, with both from 0 to 15, and the text must be plain
    // digits. The wrapping case is 4294967296 + 1000: read into 32 bits it would pass for the
    // valid key 1000.
    const struct {
        std::string text;
        bool shown;
        int slot;
        int camera;
    } cases[] = {
        {"2015", true, 2, 15},       {"0", true, 0, 0}, {"16000", false, 0, 0}, // slot 16
        {"1016", false, 0, 0},                                                  // camera 16
        {"1099", false, 0, 0},                                                  // no camera
        {"99", false, 0, 0},                                                    // a site row's data
        {"3005", false, 0, 0},                                                  // slot 3 holds no site
        {"15015", false, 0, 0},      // the highest key, of an empty slot
        {"-1000", false, 0, 0},      // no sign
        {" 1000", false, 0, 0},      // no blanks
        {"1000x", false, 0, 0},      // only digits
        {"4294968296", false, 0, 0}, // wraps to 1000 in 32 bits
        {"0001000", false, 0, 0},    // longer than any key
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Assigns a fresh value to the same object and so empties its lists; the target holds the
        // owner's address, which must not change.
        owner = RecordingOwner{};
        // An accepted drop has switched the mosaic off, so it is turned on again for each case.
        g_MosaicState.SetCurrentScreen(true);
        COleDataSource* source = Source(c.text);
        IDataObject* data = source->GetDataObject();
        DWORD effect = DROPEFFECT_NONE;
        // Drop answers S_OK for a refused text too, unlike data of another format, so only the
        // owner's record and the mosaic state show what became of it.
        EXPECT_EQ(target.Drop(data, 0, ScreenOf(CPoint(300, 200)), &effect), S_OK) << c.text;
        data->Release();
        source->InternalRelease();
        ASSERT_EQ(owner.shown.size(), c.shown ? 1u : 0u) << c.text;
        EXPECT_EQ(g_MosaicState.IsCurrentScreen(), !c.shown)
            << "a refused drop leaves the mosaic as it was: " << c.text;
        if (c.shown) {
            EXPECT_EQ(owner.shown[0].slot, c.slot);
            EXPECT_EQ(owner.shown[0].camera, c.camera);
            EXPECT_EQ(owner.shown[0].point, CPoint(300, 200));
        }
    }
}

TEST_F(CameraDropTest, RegistrationAndInterfaces) {
    CCameraDropTarget other(&owner);
    // Three answers are told apart: E_FAIL for arguments that cannot be used, 0 for a window that
    // already has a target, and 1 for success.
    EXPECT_EQ(other.Register(nullptr, CF_TEXT), E_FAIL);
    EXPECT_EQ(other.Register(&main, 0), E_FAIL);
    EXPECT_EQ(other.Register(&main, CF_TEXT), 0) << "the window has a target already";
    EXPECT_FALSE(other.IsRegistered());

    void* object = nullptr;
    EXPECT_EQ(target.QueryInterface(IID_IDropTarget, &object), S_OK);
    // The pointer must be that of the IDropTarget part, which need not be the address of the whole
    // object.
    EXPECT_EQ(object, static_cast<IDropTarget*>(&target));
    EXPECT_EQ(target.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(target.QueryInterface(IID_IDataObject, &object), E_FAIL);
    EXPECT_EQ(target.QueryInterface(IID_IUnknown, nullptr), E_FAIL);
    // One release for each of the two successful queries; the failed ones handed out no reference.
    // The target is a fixture member, so its count has to balance.
    target.Release();
    target.Release();

    // A target that goes while registered takes its registration with it.
    auto gone = std::make_unique<CCameraDropTarget>(&owner);
    CWnd second;
    ASSERT_TRUE(second.Create(nullptr, "second", WS_POPUP | WS_VISIBLE, CRect(0, 730, 100, 800), nullptr, 0));
    ASSERT_EQ(gone->Register(&second, CF_TEXT), 1);
    gone.reset();
    EXPECT_EQ(RevokeDragDrop(second.m_hWnd), DRAGDROP_E_NOTREGISTERED);
    second.DestroyWindow();

    // The camera tree's own target is never registered and drops nothing.
    CCameraDropTarget treeTarget;
    COleDataSource* source = Source("1000");
    IDataObject* data = source->GetDataObject();
    DWORD effect = DROPEFFECT_NONE;
    // The same text makes the registered target offer a link on entry; this one, with neither
    // owner nor registration, offers nothing.
    EXPECT_EQ(treeTarget.DragEnter(data, 0, ScreenOf(CPoint(500, 300)), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    data->Release();
    source->InternalRelease();
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(CameraDropTest, RightClickOnACameraRowTakesItOutOfTheView) {
    // Near the bottom of the 400-pixel-high tree; the check that follows makes sure that no row
    // reaches down to it.
    const CPoint below(20, 390);
    ASSERT_EQ(tree.HitTest(below), nullptr);
    // Without the search panel, a slot in use is enough: camera 0 of slot 1 is removed though the
    // slot's mask does not hold it. With the panel shown, the camera must be both chosen and in
    // view. Mask 0x0004 holds camera 2 only, so 1002 passes when chosen, and 1000 fails even when
    // chosen.
    const struct {
        const char* what;
        bool search;
        uint16_t selection;
        uintptr_t row;
        bool removed;
    } cases[] = {
        {"a camera row", false, 0, 1000, true},
        {"a site row", false, 0, CSiteTreeCtrl::kSiteItemData, false},
        {"a slot without a site", false, 0, 5003, false},
        {"search: chosen and shown", true, 0x0004, 1002, true},
        {"search: shown, not chosen", true, 0x0001, 1002, false},
        {"search: chosen, not shown", true, 0x0001, 1000, false},
    };
    for (const auto& c : cases) {
        link.removed.clear();
        link.searchShown = c.search;
        link.searchSelection = c.selection;
        testing_ui::Click(tree, Middle(Row(c.row)), Qt::RightButton);
        testing_ui::ProcessEvents();
        EXPECT_EQ(link.removed.size(), c.removed ? 1u : 0u) << c.what;
        // The count above is only an EXPECT, so an empty list is guarded against before its first
        // entry is read.
        if (c.removed && !link.removed.empty()) {
            EXPECT_EQ(link.removed[0].first, static_cast<int>(c.row / 1000)) << c.what;
            EXPECT_EQ(link.removed[0].second, static_cast<int>(c.row % 1000)) << c.what;
        }
        EXPECT_TRUE(tree.IsWindowEnabled()) << c.what;
    }
    link.removed.clear();
    link.searchShown = false;
    // No row is hit here, so no camera can be named, even with the search panel off, where the
    // conditions are loosest.
    testing_ui::Click(tree, below, Qt::RightButton);
    EXPECT_TRUE(link.removed.empty()) << "below the last row";
}

} // namespace
