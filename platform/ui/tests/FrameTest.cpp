// Frame windows: tool bar buttons that send their commands (routed through the active view), a
// status bar whose panes show text by index, splitters whose bars are dragged with the mouse,
// views with their initial update and activation, and the tree view's control.
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <vector>

namespace {

// The three command ids run without a gap, with kConnect lowest and kSetup highest, because
// TestFrame maps the range kConnect to kSetup with a single handler. An id added outside that
// range would not reach its command list.
constexpr UINT kConnect = 32809;
constexpr UINT kDisconnect = 32810;
constexpr UINT kSetup = 32811;
// The separator takes index 2, so the buttons that can be clicked are 0, 1 and 3. The length is
// passed as a literal 4 in OnCreate and has to change along with this table.
constexpr UINT kToolButtons[] = {kConnect, kDisconnect, ID_SEPARATOR, kSetup};
// Pane 0 is the message pane, which the tests expect to stretch and to have no borders; the
// indicators follow at 1 to 3.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The two colours are far apart, so one grabbed pixel tells which view covers a point.
constexpr COLORREF kLeftColour = RGB(200, 30, 30);
constexpr COLORREF kRightColour = RGB(30, 30, 200);

// A view painted in one colour, which counts its initial updates and activations and takes the
// commands it maps.
class ColourView : public CView {
    // The splitter gets only a CRuntimeClass for each pane, so the class has to be creatable at
    // run time, without constructor arguments.
    DECLARE_DYNCREATE(ColourView)
public:
    COLORREF colour = RGB(255, 255, 255);
    int initialUpdates = 0;
    std::vector<BOOL> activations;
    std::vector<UINT> commands;
    void TakeCommand(UINT id) {
        // The id is captured by value because the handler runs long after TakeCommand has
        // returned.
        MapCommand(id, [this, id] { commands.push_back(id); });
    }

protected:
    void OnDraw(CDC* dc) override {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, colour);
    }
    // Counted on each call, so a second initial update of the same view shows up as 2 instead of
    // passing unnoticed.
    void OnInitialUpdate() override {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    // Only the flag is kept, in order of arrival: a view that is activated and then left ends with
    // {TRUE, FALSE}. The base class still gets the call.
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override {
        activations.push_back(activate);
        CView::OnActivateView(activate, activated, deactivated);
    }
};
IMPLEMENT_DYNCREATE(ColourView, CView)

class SiteTreeView : public CTreeView {
    DECLARE_DYNCREATE(SiteTreeView)
public:
    SiteTreeView() {
        // The tree's notification is reflected back to the view itself. What gets recorded is the
        // item data at the moment of the change, so a test has to set the data before it selects
        // anything.
        MapNotifyReflect(TVN_SELCHANGED, [this](NMHDR* hdr, LRESULT*) {
            selected.push_back(GetTreeCtrl().GetItemData(reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem));
        });
    }
    std::vector<uintptr_t> selected;
};
IMPLEMENT_DYNCREATE(SiteTreeView, CTreeView)

// The frame of the tests: a tool bar, a status bar and a splitter of two panes whose classes
// the test chooses, left 192 pixels wide.
class TestFrame : public CFrameWnd {
public:
    // The classes are only stored here; the panes are made from them in OnCreateClient, once the
    // frame's window is being created.
    TestFrame(const CRuntimeClass* left, const CRuntimeClass* right) : m_left(left), m_right(right) {
        MapCommandRange(kConnect, kSetup, [this](UINT id) { commands.push_back(id); });
        // The flag is read when the button's state is updated, so a change to connected shows on
        // the tool bar only after a later UpdateControlBars.
        MapUpdateCommandUI(kDisconnect, [this](CCmdUI* ui) { ui->Enable(connected); });
    }
    CToolBar toolBar;
    CStatusBar statusBar;
    CSplitterWnd splitter;
    std::vector<UINT> commands;
    bool connected = false;

protected:
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        // Each bar is created before it is filled, and the first failure skips the rest; the -1
        // then makes the creation of the frame fail.
        if (!toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
            !toolBar.SetButtons(kToolButtons, 4) || !statusBar.Create(this) ||
            !statusBar.SetIndicators(kIndicators, 4))
            return -1;
        // Texts go by button index, so 2, the separator, is passed over.
        toolBar.SetButtonText(0, "Connect");
        toolBar.SetButtonText(1, "Disconnect");
        toolBar.SetButtonText(3, "Setup");
        return 0;
    }
    // One row of two columns. The right pane asks for width 0 and still ends up with what the left
    // pane and the bar leave over, as the layout tests check.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, m_left, CSize(192, 0), context) &&
               splitter.CreateView(0, 1, m_right, CSize(0, 0), context);
    }

private:
    const CRuntimeClass* m_left;
    const CRuntimeClass* m_right;
};

class FrameTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // No test deletes the frame: it ends through DestroyWindow in TearDown or through WM_CLOSE
        // in the test itself.
        frame = new TestFrame(RUNTIME_CLASS(ColourView), RUNTIME_CLASS(ColourView));
        ASSERT_TRUE(frame->Create(nullptr, "Monitor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400)));
        // Setting the member repaints nothing by itself, so the colours are put in place before
        // the pending events are processed.
        left()->colour = kLeftColour;
        right()->colour = kRightColour;
        frame->InitialUpdateFrame(nullptr, TRUE);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        // A test that closes the frame itself sets the pointer to null; hwnd() then gives a null
        // handle and the window is not destroyed a second time.
        if (CWnd::FromHandle(hwnd()))
            frame->DestroyWindow();
        UiTest::TearDown();
    }
    HWND hwnd() const { return frame ? frame->m_hWnd : nullptr; }
    // The cast gives null for a pane of another class, and callers use the result unchecked, so
    // both panes of this fixture have to stay ColourViews.
    ColourView* left() const { return dynamic_cast<ColourView*>(frame->splitter.GetPane(0, 0)); }
    ColourView* right() const { return dynamic_cast<ColourView*>(frame->splitter.GetPane(0, 1)); }
    // A window's rectangle in the frame's client coordinates.
    CRect InFrame(CWnd& wnd) const {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    // The point is in the tool bar's own client coordinates, which is what Click on the tool bar
    // takes. It is worked out afresh on each call, so it follows a change of button size.
    CPoint ButtonCentre(int index) const {
        CRect r;
        frame->toolBar.GetItemRect(index, &r);
        return r.CenterPoint();
    }
    TestFrame* frame = nullptr;
};

// A COLORREF keeps red in its lowest byte, unlike Qt's packed colours, so the channels are passed
// over one by one.
QColor Colour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Pixels in the rectangle that are much darker than the bar's face: the strokes of text.
int DarkPixels(const QImage& image, const CRect& r) {
    // The loops clip the rectangle to the image, since QImage::pixel must not be asked for a point
    // outside it. Right and bottom are exclusive, and each comparison adds 0 or 1.
    int n = 0;
    for (int y = std::max(0L, static_cast<long>(r.top)); y < std::min<long>(r.bottom, image.height()); ++y)
        for (int x = std::max(0L, static_cast<long>(r.left)); x < std::min<long>(r.right, image.width()); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}

TEST_F(FrameTest, BarsAlongTheEdgesAndTheSplitterBetween) {
    const CRect tool = InFrame(frame->toolBar);
    const CRect status = InFrame(frame->statusBar);
    const CRect split = InFrame(frame->splitter);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(tool.top, 0);
    EXPECT_GT(tool.Height(), 0);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_GT(status.Height(), 0);
    // Exact equality means the splitter fills the space between the bars with neither a gap nor an
    // overlap.
    EXPECT_EQ(split, CRect(0, tool.bottom, client.right, status.top));
    EXPECT_EQ(InFrame(*left()), CRect(0, tool.bottom, 192, status.top));
    EXPECT_EQ(InFrame(*right()), CRect(192 + CSplitterWnd::kBarWidth, tool.bottom, client.right, status.top));
}

TEST_F(FrameTest, ToolBarButtonSendsItsCommandToTheFrame) {
    ASSERT_EQ(frame->toolBar.GetCount(), 4);
    EXPECT_EQ(frame->toolBar.CommandToIndex(kSetup), 3);
    EXPECT_EQ(frame->toolBar.GetItemID(2), ID_SEPARATOR);
    // The last button is clicked before the first, so the expected list also proves that commands
    // arrive in click order, not in button order.
    testing_ui::Click(frame->toolBar, ButtonCentre(3));
    testing_ui::Click(frame->toolBar, ButtonCentre(0));
    EXPECT_EQ(frame->commands, (std::vector<UINT>{kSetup, kConnect}));
}

TEST_F(FrameTest, DisabledButtonSendsNothingUntilItsHandlerEnablesIt) {
    // The button is disabled only once this update has asked the frame's handler, which finds
    // connected still false.
    frame->UpdateControlBars();
    EXPECT_TRUE(frame->toolBar.GetButtonStyle(1) & TBBS_DISABLED);
    testing_ui::Click(frame->toolBar, ButtonCentre(1));
    EXPECT_TRUE(frame->commands.empty());
    frame->connected = true;
    frame->UpdateControlBars();
    EXPECT_FALSE(frame->toolBar.GetButtonStyle(1) & TBBS_DISABLED);
    testing_ui::Click(frame->toolBar, ButtonCentre(1));
    EXPECT_EQ(frame->commands, std::vector<UINT>{kDisconnect});
}

TEST_F(FrameTest, ActiveViewTakesTheCommandsItMapsBeforeTheFrame) {
    right()->TakeCommand(kSetup);
    // The click is what makes the right view active; without it the tool bar's commands would not
    // be offered to this view first.
    testing_ui::Click(*right(), CPoint(20, 20));
    ASSERT_EQ(frame->GetActiveView(), right());
    testing_ui::Click(frame->toolBar, ButtonCentre(3));
    testing_ui::Click(frame->toolBar, ButtonCentre(0));
    EXPECT_EQ(right()->commands, std::vector<UINT>{kSetup});
    EXPECT_EQ(frame->commands, std::vector<UINT>{kConnect}) << "what the view does not map reaches the frame";
}

TEST_F(FrameTest, ButtonShowsItsPictureFromTheStrip) {
    // Three pictures of 16 by 16 side by side. Each is a 12 by 12 square inset by 2 pixels;
    // picture 2, for example, covers x from 34 to 45.
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    const QColor pictures[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                strip.setPixelColor(16 * i + x, y, pictures[i]);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(strip));
    // The second size is that of one picture and matches the 16 pixel step of the strip.
    frame->toolBar.SetSizes(CSize(40, 40), CSize(16, 16));
    ASSERT_TRUE(frame->toolBar.SetBitmap(bitmap));
    testing_ui::ProcessEvents();
    const QImage shown = testing_ui::Grab(frame->toolBar);
    // Buttons 0, 1 and 3 show pictures 0, 1 and 2 (the separator takes none).
    const std::pair<int, QColor> expected[] = {{0, Qt::red}, {1, Qt::green}, {3, Qt::blue}};
    for (const auto& [index, colour] : expected) {
        CRect r;
        frame->toolBar.GetItemRect(index, &r);
        int hits = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                hits += shown.pixelColor(x, y) == colour;
        // A picture has 144 coloured pixels; asking for more than 50 exact matches proves the
        // right picture without fixing its position in the button.
        EXPECT_GT(hits, 50) << "button " << index;
    }
}

TEST_F(FrameTest, StatusBarShowsTextSetByPaneIndex) {
    CStatusBar& bar = frame->statusBar;
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_NUM), 2);
    EXPECT_EQ(bar.GetPaneStyle(0), SBPS_NOBORDERS | SBPS_STRETCH);
    CRect panes[4];
    for (int i = 0; i < 4; ++i)
        bar.GetItemRect(i, &panes[i]);
    for (int i = 1; i < 4; ++i)
        EXPECT_LE(panes[i - 1].right, panes[i].left) << "pane " << i << " lies right of the one before";
    EXPECT_GT(panes[0].Width(), panes[1].Width()) << "the message pane stretches";

    // Taken before any text is set: a count of 0 here means that dark pixels found later come from
    // the text alone.
    const int before = DarkPixels(testing_ui::Grab(bar), panes[0]);
    EXPECT_TRUE(bar.SetPaneText(0, "Connecting..."));
    testing_ui::ProcessEvents();
    EXPECT_EQ(bar.GetPaneText(0), "Connecting...");
    const QImage after = testing_ui::Grab(bar);
    EXPECT_EQ(before, 0);
    EXPECT_GT(DarkPixels(after, panes[0]), 20) << "the text shows in the first pane";
    EXPECT_EQ(DarkPixels(after, panes[2]), 0) << "and nowhere else";

    // The frame's message text lands in pane 0, replacing what SetPaneText put there.
    frame->SetMessageText("Connected..");
    EXPECT_EQ(bar.GetPaneText(0), "Connected..");
    EXPECT_FALSE(bar.SetPaneText(4, "none")) << "no pane 4";
    EXPECT_FALSE(bar.SetPaneText(-1, "none"));
}

TEST_F(FrameTest, PaneInfoSetsWidthAndStyle) {
    CStatusBar& bar = frame->statusBar;
    bar.SetPaneInfo(1, 1234, SBPS_NORMAL, 150);
    bar.SetPaneText(1, "Site A");
    testing_ui::ProcessEvents();
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, 1234u);
    EXPECT_EQ(style, SBPS_NORMAL);
    EXPECT_EQ(width, 150);
    CRect pane;
    bar.GetItemRect(1, &pane);
    // The pane may be wider than the width asked for, but not narrower.
    EXPECT_GE(pane.Width(), 150);
    EXPECT_GT(DarkPixels(testing_ui::Grab(bar), pane), 20);
    // The style affects only the drawing: the pane goes blank while GetPaneText below still
    // returns its text.
    bar.SetPaneStyle(1, SBPS_DISABLED);
    testing_ui::ProcessEvents();
    EXPECT_EQ(DarkPixels(testing_ui::Grab(bar), pane), 0) << "a disabled pane shows no text";
    EXPECT_EQ(bar.GetPaneText(1), "Site A");
}

TEST_F(FrameTest, SplitterBarDraggedByTheMouseResizesBothViews) {
    const CRect split = InFrame(frame->splitter);
    const int height = split.Height();
    const int total = split.Width();
    const int y = height / 2;
    // Before: right of 192 shows the right view.
    QImage image = testing_ui::Grab(frame->splitter);
    EXPECT_EQ(image.pixelColor(250, y), Colour(kRightColour));

    // The press lands 3 pixels into the bar, whose left edge is at 192. The bar's edge follows 3
    // pixels left of the pointer, so ending at 303 gives a left pane of 300.
    testing_ui::PressMouse(frame->splitter, CPoint(192 + 3, y));
    testing_ui::MoveMouse(frame->splitter, CPoint(260, y));
    // The move crosses the right view: the splitter keeps the mouse while the button is down.
    const CPoint inRight(303 - (InFrame(*right()).left - split.left), y);
    // The point is splitter x 303 restated in the right view's coordinates, using where that view
    // lies after the first move. Events sent to the view must still steer the bar.
    testing_ui::MoveMouse(*right(), inRight);
    testing_ui::ReleaseMouse(*right(), inRight);
    testing_ui::ProcessEvents();

    int current = 0, min = 0;
    frame->splitter.GetColumnInfo(0, current, min);
    EXPECT_EQ(current, 300);
    EXPECT_EQ(InFrame(*left()).Width(), 300);
    EXPECT_EQ(InFrame(*right()).Width(), total - 300 - CSplitterWnd::kBarWidth);
    image = testing_ui::Grab(frame->splitter);
    EXPECT_EQ(image.pixelColor(250, y), Colour(kLeftColour)) << "the left view now reaches past 250";
    EXPECT_EQ(image.pixelColor(310, y), Colour(kRightColour));
    EXPECT_EQ(image.pixelColor(total - 2, y), Colour(kRightColour));

    // Moves after the release move nothing.
    testing_ui::MoveMouse(frame->splitter, CPoint(100, y));
    // The pointer went to 100 with no button down, so a drag that had not ended would show here as
    // a smaller width.
    frame->splitter.GetColumnInfo(0, current, min);
    EXPECT_EQ(current, 300);
}

TEST_F(FrameTest, DraggedBarStopsAtTheMinimumsOfBothPanes) {
    // The minimums are 50 for the left column and 80 for the right; RecalcLayout then applies the
    // new column settings before the total is measured.
    frame->splitter.SetColumnInfo(0, 192, 50);
    frame->splitter.SetColumnInfo(1, 0, 80);
    frame->splitter.RecalcLayout();
    const int total = InFrame(frame->splitter).Width();
    // The edge aims for the pointer less 3, then is held within the minimums: 5 would give 2 and
    // becomes 50, while 150 gives 147 unhindered.
    const struct {
        int to;
        int left;
    } cases[] = {
        {5, 50},                                           // the left pane keeps its minimum
        {total - 2, total - CSplitterWnd::kBarWidth - 80}, // the right pane keeps its minimum
        {150, 147},
    };
    for (const auto& c : cases) {
        int at = 0, min = 0;
        frame->splitter.GetColumnInfo(0, at, min);
        // Each case starts where the last one left the bar, so its position is read again before
        // the press. Pressing 1 pixel in, not 3, does not change where the bar ends.
        testing_ui::PressMouse(frame->splitter, CPoint(at + 1, 10));
        testing_ui::MoveMouse(frame->splitter, CPoint(c.to, 10));
        testing_ui::ReleaseMouse(frame->splitter, CPoint(c.to, 10));
        frame->splitter.GetColumnInfo(0, at, min);
        EXPECT_EQ(at, c.left) << "dragged to " << c.to;
        EXPECT_EQ(InFrame(*left()).Width(), c.left);
        EXPECT_EQ(InFrame(*right()).Width(), total - c.left - CSplitterWnd::kBarWidth);
    }
}

TEST_F(FrameTest, ViewsGetOneInitialUpdateAndHearTheirActivation) {
    EXPECT_EQ(left()->initialUpdates, 1);
    EXPECT_EQ(right()->initialUpdates, 1);
    EXPECT_EQ(left()->GetParentFrame(), frame);
    testing_ui::Click(*right(), CPoint(10, 10));
    testing_ui::Click(*left(), CPoint(10, 10));
    EXPECT_EQ(frame->GetActiveView(), left());
    // Exact lists also show that no view was activated at start-up: had the left one been, it
    // would have heard TRUE, FALSE, TRUE.
    EXPECT_EQ(right()->activations, (std::vector<BOOL>{TRUE, FALSE}));
    EXPECT_EQ(left()->activations, (std::vector<BOOL>{TRUE}));
}

TEST_F(FrameTest, ClosedFrameTakesItsViewsWithIt) {
    // The handle is saved first, because the view can no longer be reached through the frame once
    // that has closed.
    const HWND leftView = left()->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(leftView));
    // Tells TearDown that there is no frame left to destroy.
    frame = nullptr;
}

// Has no frame of its own, since the panes here need other classes than FrameTest gives them; the
// test creates and destroys its frame itself.
class TreeFrameTest : public testing_ui::UiTest {};

TEST_F(TreeFrameTest, TreeViewIsItsTreeControl) {
    auto* frame = new TestFrame(RUNTIME_CLASS(SiteTreeView), RUNTIME_CLASS(ColourView));
    ASSERT_TRUE(frame->Create(nullptr, "Monitor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400)));
    auto* tree = dynamic_cast<SiteTreeView*>(frame->splitter.GetPane(0, 0));
    ASSERT_NE(tree, nullptr);
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    // View and control share one window handle, which is why a click sent to the view below
    // selects an item in the tree.
    EXPECT_EQ(ctrl.m_hWnd, tree->m_hWnd);
    const HTREEITEM group = ctrl.InsertItem("Group");
    const HTREEITEM site = ctrl.InsertItem("S1 (Front)", group);
    // The data tells the items apart in the recorded selections, 0 for the group and 1 for the
    // site, and has to be there before the first selection change.
    ctrl.SetItemData(group, 0);
    ctrl.SetItemData(site, 1);
    // The site is a child item, so it has a rectangle to click only while its group is expanded.
    ctrl.Expand(group, TVE_EXPAND);
    EXPECT_EQ(ctrl.GetCount(), 2u);
    testing_ui::ProcessEvents();
    CRect r;
    ASSERT_TRUE(ctrl.GetItemRect(site, &r, TRUE));
    testing_ui::Click(*tree, r.CenterPoint());
    EXPECT_EQ(ctrl.GetSelectedItem(), site);
    // (A tree that takes the focus without a selection selects its first item on its own.)
    ASSERT_FALSE(tree->selected.empty());
    // Only the last entry is compared, because the group's 0 may have been recorded before the
    // site's 1.
    EXPECT_EQ(tree->selected.back(), 1u) << "the view hears its own selection change";
    EXPECT_EQ(frame->GetActiveView(), tree);
    frame->DestroyWindow();
}

} // namespace
