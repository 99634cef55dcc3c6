// Custom drawing of list and tree rows: the parent asks for item notifications at the pre-paint
// stage and colours each row (and cell) by its data; the grabbed control shows those colours.
#include "platform/ui/CustomDraw.h"
#include "platform/ui/DC.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <vector>

namespace {

// Paints a list and a tree and checks that the colours their parent gives in custom-draw
// notifications reach the picture. The parent's handlers log each notification in seen and answer
// through the result pointer; the answer at one stage decides whether the next finer stage is
// sent. Shown empties the log before it grabs, so a test reads the notices of its latest picture
// only. Pixel counts inside row and cell rectangles then show which colours were used.
constexpr int kListId = 4254;
constexpr int kTreeId = 1375;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
// A COLORREF holds blue, green, red from the high byte down, so this is red 242, green 232, blue
// 30.
constexpr COLORREF kYellow = 0x1EE8F2;
constexpr COLORREF kBack = RGB(0, 0, 160);
constexpr COLORREF kOwn = RGB(255, 0, 255);

// One notification, copied out while its handler runs. The tests compare spec with a row index for
// the list and with an item handle for the tree.
struct Seen {
    DWORD stage;
    uintptr_t spec;
    LPARAM data;
    int extra; // sub-item of a list, level of a tree
};

// The main window's address book: rows of open sites in red, others in green; row data 3 gets a
// dark background, row data 4 is drawn by the parent itself, and with cells on, column 1 is yellow.
class Parent : public CWnd {
public:
    // Each control needs its own handler because list and tree extend the common custom-draw
    // header with different structures. The lambdas capture this, so a copied or moved Parent
    // would leave them pointing at the old object.
    Parent() {
        MapNotify(NM_CUSTOMDRAW, kListId, [this](NMHDR* h, LRESULT* r) { OnList(h, r); });
        MapNotify(NM_CUSTOMDRAW, kTreeId, [this](NMHDR* h, LRESULT* r) { OnTree(h, r); });
    }
    std::vector<Seen> seen;
    // When false, the pre-paint answer asks for no item notices, so neither rows nor cells are
    // reported, whatever cells says.
    bool itemDraw = true;
    bool cells = false;

private:
    void OnList(NMHDR* h, LRESULT* result) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        seen.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec, cd->nmcd.lItemlParam, cd->iSubItem});
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = itemDraw ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
            break;
        case CDDS_ITEMPREPAINT:
            // Data 4 sits on row index 3. Leaving the case here skips the cells answer below, so
            // this row brings no cell notices even with cells on.
            if (cd->nmcd.lItemlParam == 4) {
                CDC::FromHandle(cd->nmcd.hdc)->FillSolidRect(&cd->nmcd.rc, kOwn);
                *result = CDRF_SKIPDEFAULT;
                break;
            }
            // Data 2 gives red; 1 and 3 give green.
            cd->clrText = cd->nmcd.lItemlParam == 2 ? kRed : kGreen;
            if (cd->nmcd.lItemlParam == 3)
                cd->clrTextBk = kBack;
            *result = cells ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
            break;
        // The cell stage is two flags combined, so it needs a case of its own. Column 0 is left
        // untouched here and keeps the colour its row was given.
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (cd->iSubItem == 1)
                cd->clrText = kYellow;
            *result = CDRF_DODEFAULT;
            break;
        default:
            *result = CDRF_DODEFAULT;
        }
    }
    void OnTree(NMHDR* h, LRESULT* result) {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
        seen.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec, cd->nmcd.lItemlParam, cd->iLevel});
        *result = CDRF_DODEFAULT;
        // Data 99 leaves the item with the tree's own colours. Otherwise the remainder decides: 1
        // gives red, while 2 gives yellow.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            *result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.lItemlParam != 99)
            cd->clrText = cd->nmcd.lItemlParam % 1000 == 1 ? kRed : kYellow;
    }
};

// All three channels must differ by less than 40. Red and the yellow are 232 apart in green, so no
// pixel counts as both.
bool Near(QRgb p, COLORREF c) {
    return std::abs(qRed(p) - GetRValue(c)) < 40 && std::abs(qGreen(p) - GetGValue(c)) < 40 &&
           std::abs(qBlue(p) - GetBValue(c)) < 40;
}

// The rectangle is clipped to the picture, and its right and bottom edges are excluded. The int
// casts give std::max and std::min two arguments of one type.
int Count(const QImage& image, const CRect& r, COLORREF c) {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x)
            n += Near(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

class CustomDrawTest : public testing_ui::UiTest {
protected:
    // The parent must exist before the list, which is created as its child and sends its
    // notifications there.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(parent.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, kListId));
        list.InsertColumn(0, "Site", LVCFMT_LEFT, 150);
        list.InsertColumn(1, "Address", LVCFMT_LEFT, 150);
        for (int i = 0; i < 4; ++i) {
            list.InsertItem(i, "WWWWWWWW");
            list.SetItemText(i, 1, "WWWWWWWW");
            // Data is the index plus one, so rows 0 to 3 carry 1 to 4: a mix-up of index and data
            // would show, and each branch of the item stage gets a row.
            list.SetItemData(i, static_cast<uintptr_t>(i + 1));
        }
    }
    CRect Cell(int row, int column) {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        return r;
    }
    QImage Shown(CWnd& wnd) {
        // Cleared before the repaint, so notices from an earlier paint cannot be counted.
        parent.seen.clear();
        wnd.Invalidate();
        return testing_ui::Grab(wnd);
    }
    Parent parent;
    CListCtrl list;
};

TEST_F(CustomDrawTest, ListRowsTakeTheColoursTheParentGives) {
    const QImage image = Shown(list);
    ASSERT_FALSE(parent.seen.empty());
    EXPECT_EQ(parent.seen.front().stage, CDDS_PREPAINT);
    std::vector<std::pair<uintptr_t, LPARAM>> rows;
    for (const Seen& s : parent.seen)
        if (s.stage == CDDS_ITEMPREPAINT)
            rows.emplace_back(s.spec, s.data);
    const std::vector<std::pair<uintptr_t, LPARAM>> expected{{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(rows, expected) << "one item notification per row: its index and data";

    struct Case {
        int row;
        COLORREF text; // 0: none expected
        COLORREF back;
    };
    for (const Case& c : {Case{0, kGreen, 0}, Case{1, kRed, 0}, Case{2, kGreen, kBack}}) {
        for (int column : {0, 1}) {
            const CRect cell = Cell(c.row, column);
            EXPECT_GT(Count(image, cell, c.text), 10) << "row " << c.row << " column " << column;
            // The opposite colour must be missing from the cell, which catches a row colour
            // leaking into its neighbour.
            EXPECT_EQ(Count(image, cell, c.text == kGreen ? kRed : kGreen), 0) << "row " << c.row;
            // Rows 0 and 1 have back 0 and skip this check. Row 2 needs only more than half its
            // pixels, since the text covers part of the background.
            if (c.back) {
                EXPECT_GT(Count(image, cell, c.back), cell.Width() * cell.Height() / 2) << "row " << c.row;
            }
        }
    }
    const CRect own = Cell(3, 0);
    // The threshold is nine tenths because the parent fills the whole row rectangle and no default
    // text follows.
    EXPECT_GT(Count(image, own, kOwn), own.Width() * own.Height() * 9 / 10) << "drawn by the parent alone";
    EXPECT_EQ(Count(image, own, kGreen), 0);
}

TEST_F(CustomDrawTest, CellsAreAskedWhenTheRowSaysSoAndRowsOnlyWhenThePaintSaysSo) {
    parent.cells = true;
    QImage image = Shown(list);
    int cellNotices = 0;
    for (const Seen& s : parent.seen)
        cellNotices += s.stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) ? 1 : 0;
    // Rows 0, 1 and 2 with two columns each give 6; row 3 answered with skip-default.
    EXPECT_EQ(cellNotices, 3 * 2) << "every cell of the rows the parent does not draw itself";
    EXPECT_GT(Count(image, Cell(1, 0), kRed), 10);
    EXPECT_GT(Count(image, Cell(1, 1), kYellow), 10) << "the cell's own colour";
    EXPECT_EQ(Count(image, Cell(1, 1), kRed), 0);

    // cells stays true on purpose: with no item notices there is no row answer that could ask for
    // cells.
    parent.itemDraw = false;
    image = Shown(list);
    ASSERT_FALSE(parent.seen.empty());
    for (const Seen& s : parent.seen)
        EXPECT_EQ(s.stage, CDDS_PREPAINT);
    EXPECT_EQ(Count(image, Cell(0, 0), kGreen), 0) << "the list's own colours";
    EXPECT_EQ(Count(image, Cell(3, 0), kOwn), 0);
}

TEST_F(CustomDrawTest, TreeRowsAreColouredByTheirData) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 200), &parent, kTreeId));
    const HTREEITEM site = tree.InsertItem("WWWWWWWW");
    tree.SetItemData(site, 99);
    const HTREEITEM shown = tree.InsertItem("WWWWWWWW", site);
    tree.SetItemData(shown, 1);
    const HTREEITEM hidden = tree.InsertItem("WWWWWWWW", site);
    tree.SetItemData(hidden, 2);
    // The two children are drawn, and so reported, only while their parent item is expanded.
    tree.Expand(site, TVE_EXPAND);

    const QImage image = Shown(tree);
    std::vector<std::pair<uintptr_t, int>> rows;
    for (const Seen& s : parent.seen)
        if (s.stage == CDDS_ITEMPREPAINT)
            rows.emplace_back(s.spec, s.extra);
    // Items are expected from top to bottom: the site at level 0, then its children at level 1 in
    // the order they were inserted.
    const std::vector<std::pair<uintptr_t, int>> expected{{reinterpret_cast<uintptr_t>(site), 0},
                                                          {reinterpret_cast<uintptr_t>(shown), 1},
                                                          {reinterpret_cast<uintptr_t>(hidden), 1}};
    EXPECT_EQ(rows, expected) << "each item by handle, with its level";
    auto rowOf = [&](HTREEITEM item) {
        CRect r;
        // FALSE asks for the whole line of the item, not just its text.
        tree.GetItemRect(item, &r, FALSE);
        return r;
    };
    EXPECT_GT(Count(image, rowOf(shown), kRed), 10);
    EXPECT_GT(Count(image, rowOf(hidden), kYellow), 10);
    // Neither count can be negative, so a zero sum means both colours are missing.
    EXPECT_EQ(Count(image, rowOf(site), kRed) + Count(image, rowOf(site), kYellow), 0)
        << "the site row as usual";
}

} // namespace
