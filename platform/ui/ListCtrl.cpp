/*
 * Runs a report-style list control on a tree widget shown flat, with one top-level item per row.
 * CreateWidget sets up the view and must come before AttachClass, which makes the header a window
 * of its own, turns Qt's selection, focus, click and scroll signals into notifications and
 * messages, and installs the list's message procedure. The other methods mostly pack arguments
 * into LVM_ messages, so the rows are changed by that procedure and not here. Many pass the
 * address of a local structure, which works because a send returns only after the message is
 * handled.
 */
#include "platform/ui/ListCtrl.h"

#include "platform/ui/ListProc.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CustomDraw.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/ImageList.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysListView32", nullptr, style, rect, parent, id);
}

QWidget* CListCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    auto* view = new ui::ListViewWidget(parentWidget);
    // Without branch marks and indentation the first column starts at the left edge, as in a plain
    // list.
    view->setRootIsDecorated(false);
    view->setIndentation(0);
    // Qt then measures one row for all, which speeds up long lists but requires every row to have
    // the same height.
    view->setUniformRowHeights(true);
    view->setSortingEnabled(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With pixel scrolling the bar positions are pixel offsets, and these are the positions that
    // WM_HSCROLL and WM_VSCROLL carry.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
    // A section that can't be clicked emits no sectionClicked, so LVS_NOSORTHEADER also stops
    // HDN_ITEMCLICK.
    view->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    // Columns keep the width they are given, even 0, instead of stretching or being held to a
    // minimum.
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0);
    view->header()->setSectionsMovable(false);
    view->setColumnCount(1);
    // Qt shows a column's number when it has no heading, so the first one gets an empty text.
    view->headerItem()->setText(0, QString());
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
        view->setFrameShape(QFrame::NoFrame);
    return view;
}

void CListCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    // The cast is unchecked: the widget must be the one CreateWidget made.
    auto* view = static_cast<ui::ListViewWidget*>(d->widget.data());
    view->hwnd = hwnd;
    d->setFocusCode = static_cast<int>(NM_SETFOCUS);
    d->killFocusCode = static_cast<int>(NM_KILLFOCUS);
    d->focusAsNotify = true;
    ui::EventBridge::AttachInput(hwnd, view->viewport());
    ui::EnableCustomDraw(hwnd, view, ui::CustomDrawKind::List);
    // Shared with the message procedure, which goes on using it after this function returns.
    auto state = std::make_shared<ui::ListState>();

    // The header: a window of its own, id 0, whose clicks go to the list.
    QHeaderView* headerView = view->header();
    ui::WindowData* header =
        ui::HandleTable::Register(nullptr, headerView, hwnd, 0, WS_CHILD | WS_VISIBLE, 0);
    // The header view belongs to the tree widget, which deletes it, so the header's window record
    // must not own it too.
    header->ownsWidget = false;
    ui::EventBridge::Attach(header, headerView);
    state->header = header->hwnd;
    const HWND headerHwnd = header->hwnd;
    QPointer<QHeaderView> ph = headerView;
    // Answers two header queries from the live view; other messages are reported as not handled.
    // Once the view is gone the QPointer is null and nothing is answered.
    header->classProc = [ph](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!ph)
            return false;
        if (message == HDM_GETITEMCOUNT) {
            result = ph->count();
            return true;
        }
        if (message == HDM_GETITEMRECT) {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= ph->count() || !lParam) {
                result = FALSE;
                return true;
            }
            // The position allows for scrolling and can be negative. With columns of 100 and 80
            // pixels scrolled by 30, column 1 runs from 70 to 150.
            const int x = ph->sectionViewportPosition(i);
            *reinterpret_cast<RECT*>(lParam) = RECT{x, 0, x + ph->sectionSize(i), ph->height()};
            result = TRUE;
            return true;
        }
        return false;
    };
    // The header was registered with the list as its parent, so NotifyParent brings the click to
    // the list's window.
    QObject::connect(headerView, &QHeaderView::sectionClicked, [headerHwnd](int section) {
        NMHEADER nm{};
        nm.iItem = section;
        nm.iButton = 0;
        ui::NotifyParent(headerHwnd, &nm.hdr, HDN_ITEMCLICK);
    });

    // Changes of the selected and focused states are reported whoever made them.
    QPointer<ui::ListViewWidget> pview = view;
    // Sends one LVN_ITEMCHANGED for one state bit of one row. Only that bit appears in the old or
    // new state, so the receiver sees a gain or a loss by which of them is set. The row's item
    // data goes along in lParam.
    auto changed = [hwnd, pview](int row, UINT oldState, UINT newState) {
        if (!pview || row < 0)
            return;
        NMLISTVIEW nm{};
        nm.iItem = row;
        nm.uOldState = oldState;
        nm.uNewState = newState;
        nm.uChanged = LVIF_STATE;
        if (QTreeWidgetItem* item = pview->topLevelItem(row))
            nm.lParam = static_cast<LPARAM>(item->data(0, ui::kListDataRole).toLongLong());
        ui::NotifyParent(hwnd, &nm.hdr, LVN_ITEMCHANGED);
    };
    // A selected row gives an index for each column, so only column 0 is counted. With 4 columns,
    // moving the selection from row 2 to row 5 gives eight indexes but two notifications: first 2
    // loses LVIS_SELECTED, then 5 gains it. The connection is to the present selection model; a
    // view given another one would stop reporting.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [changed](const QItemSelection& selected, const QItemSelection& deselected) {
                         for (const QModelIndex& i : deselected.indexes())
                             if (i.column() == 0)
                                 changed(i.row(), LVIS_SELECTED, 0);
                         for (const QModelIndex& i : selected.indexes())
                             if (i.column() == 0)
                                 changed(i.row(), 0, LVIS_SELECTED);
                     });
    // Focus follows Qt's current row, the old row losing it before the new one gains it. Either
    // index can be invalid, as when no row was current before.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [changed](const QModelIndex& now, const QModelIndex& before) {
                         if (before.isValid())
                             changed(before.row(), LVIS_FOCUSED, 0);
                         if (now.isValid())
                             changed(now.row(), 0, LVIS_FOCUSED);
                     });
    // The list's own scroll bars tell the list before they move, as WM_HSCROLL and WM_VSCROLL do.
    QObject::connect(
        view->horizontalScrollBar(), &QAbstractSlider::actionTriggered, [hwnd, pview](int action) {
            // Qt emits actionTriggered when the slider position has moved but the value has not,
            // so sliderPosition tells where the bar is about to go.
            if (pview)
                ::SendMessage(
                    hwnd, WM_HSCROLL,
                    MAKEWPARAM(ui::ScrollCode(action),
                               static_cast<unsigned>(pview->horizontalScrollBar()->sliderPosition())),
                    0);
        });
    QObject::connect(view->verticalScrollBar(), &QAbstractSlider::actionTriggered, [hwnd, pview](int action) {
        if (pview)
            ::SendMessage(hwnd, WM_VSCROLL,
                          MAKEWPARAM(ui::ScrollCode(action),
                                     static_cast<unsigned>(pview->verticalScrollBar()->sliderPosition())),
                          0);
    });
    // Comes after the header's registration, so the state passed on already holds the header's
    // handle.
    d->classProc = ui::ListProc(hwnd, view, state);
}

// --- operations: messages to the window, so a subclass sees every one ---
using namespace ui::calls;

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
    LVCOLUMN col{LVCF_TEXT | LVCF_FMT, format, width, const_cast<char*>(heading), 0, subItem};
    // A negative width leaves LVCF_WIDTH out of the mask, which marks the width field as not
    // given.
    if (width >= 0)
        col.mask |= LVCF_WIDTH;
    return Send<int>(this, LVM_INSERTCOLUMN, Index(column), reinterpret_cast<LPARAM>(&col));
}
BOOL CListCtrl::DeleteColumn(int column) {
    return Send<BOOL>(this, LVM_DELETECOLUMN, Index(column));
}
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* col) const {
    return Send<BOOL>(this, LVM_GETCOLUMN, Index(column), reinterpret_cast<LPARAM>(col));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* col) {
    return Send<BOOL>(this, LVM_SETCOLUMN, Index(column), reinterpret_cast<LPARAM>(col));
}
int CListCtrl::GetColumnWidth(int column) const {
    return Send<int>(this, LVM_GETCOLUMNWIDTH, Index(column));
}
BOOL CListCtrl::SetColumnWidth(int column, int width) {
    return Send<BOOL>(this, LVM_SETCOLUMNWIDTH, Index(column), width);
}
// Returns the object already attached to the header, if there is one, so a program may subclass
// the header with its own class first. That class must derive from CHeaderCtrl, as the cast is
// unchecked. Otherwise m_header is attached at the first call.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    const HWND header = HwndFromLparam(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    if (CWnd* w = CWnd::FromHandle(header))
        return static_cast<CHeaderCtrl*>(w);
    m_header.SubclassWindow(header);
    return &m_header;
}
int CListCtrl::InsertItem(int item, const char* text) {
    // The cast drops const because LVITEM uses the same field for text that is read back.
    LVITEM it{LVIF_TEXT, item, 0, 0, 0, const_cast<char*>(text), 0, 0, 0};
    return InsertItem(&it);
}
int CListCtrl::InsertItem(int item, const char* text, int image) {
    LVITEM it{LVIF_TEXT | LVIF_IMAGE, item, 0, 0, 0, const_cast<char*>(text), 0, image, 0};
    return InsertItem(&it);
}
int CListCtrl::InsertItem(const LVITEM* item) {
    return Send<int>(this, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CListCtrl::DeleteItem(int item) {
    return Send<BOOL>(this, LVM_DELETEITEM, Index(item));
}
BOOL CListCtrl::DeleteAllItems() {
    return Send<BOOL>(this, LVM_DELETEALLITEMS);
}
int CListCtrl::GetItemCount() const {
    return Send<int>(this, LVM_GETITEMCOUNT);
}
BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    LVITEM it{LVIF_TEXT, item, subItem, 0, 0, const_cast<char*>(text), 0, 0, 0};
    return Send<BOOL>(this, LVM_SETITEMTEXT, Index(item), reinterpret_cast<LPARAM>(&it));
}
// The text field carries the address of a std::string, with a length of -1, instead of a character
// buffer. Code that handles LVM_GETITEMTEXT in a subclass must not write characters through it. If
// nothing fills the string, the result is empty.
std::string CListCtrl::GetItemText(int item, int subItem) const {
    std::string text;
    LVITEM it{LVIF_TEXT, item, subItem, 0, 0, reinterpret_cast<char*>(&text), -1, 0, 0};
    Send<int>(this, LVM_GETITEMTEXT, Index(item), reinterpret_cast<LPARAM>(&it));
    return text;
}
BOOL CListCtrl::SetItemData(int item, uintptr_t data) {
    LVITEM it{LVIF_PARAM, item, 0, 0, 0, nullptr, 0, 0, static_cast<LPARAM>(data)};
    return SetItem(&it);
}
// A failed query answers 0, the same as an item whose data is 0.
uintptr_t CListCtrl::GetItemData(int item) const {
    LVITEM it{LVIF_PARAM, item, 0, 0, 0, nullptr, 0, 0, 0};
    return GetItem(&it) ? static_cast<uintptr_t>(it.lParam) : 0;
}
BOOL CListCtrl::SetItem(const LVITEM* item) {
    return Send<BOOL>(this, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CListCtrl::GetItem(LVITEM* item) const {
    return Send<BOOL>(this, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item));
}
// The mask names the bits to change and state gives their new values: state 0 with mask
// LVIS_SELECTED deselects the row and leaves its focus alone.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEM it{LVIF_STATE, item, 0, state, mask, nullptr, 0, 0, 0};
    return Send<BOOL>(this, LVM_SETITEMSTATE, Index(item), reinterpret_cast<LPARAM>(&it));
}
UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return Send<UINT>(this, LVM_GETITEMSTATE, Index(item), static_cast<LPARAM>(mask));
}
// The search begins after item, so -1 starts from the first row, and passing each answer back in
// walks through all matches.
int CListCtrl::GetNextItem(int item, int flags) const {
    return Send<int>(this, LVM_GETNEXTITEM, Index(item), flags);
}
UINT CListCtrl::GetSelectedCount() const {
    return Send<UINT>(this, LVM_GETSELECTEDCOUNT);
}
// A check box is a state image, 1 for clear and 2 for checked. The mask covers only the state
// image bits, so selection and focus are kept.
BOOL CListCtrl::SetCheck(int item, BOOL check) {
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}
BOOL CListCtrl::GetCheck(int item) const {
    return ((GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0 ? TRUE : FALSE;
}
// The rectangle works both ways: its left field takes the code for the wanted part in, then the
// answer overwrites it. That write is why null is refused beforehand.
BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
    if (!rect)
        return FALSE;
    rect->left = static_cast<LONG>(code);
    return Send<BOOL>(this, LVM_GETITEMRECT, Index(item), reinterpret_cast<LPARAM>(rect));
}
// The message has no room for the part and the column, so they travel in the left and top fields
// that the answer replaces.
BOOL CListCtrl::GetSubItemRect(int item, int subItem, int code, CRect& rect) const {
    rect.left = code;
    rect.top = subItem;
    return Send<BOOL>(this, LVM_GETSUBITEMRECT, Index(item),
                      reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
}
// Starts from row -1 and no flags, then lets the other overload fill the structure. The flags are
// copied even when no row was hit.
int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    LVHITTESTINFO info{point, 0, -1, 0};
    const int row = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return row;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const {
    return Send<int>(this, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info));
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
    return Send<int>(this, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info));
}
BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
    return Send<BOOL>(this, LVM_ENSUREVISIBLE, Index(item), partialOk);
}
// The horizontal amount passes through intptr_t so that a negative one, a scroll to the left,
// keeps its sign in wParam.
BOOL CListCtrl::Scroll(CSize size) {
    return Send<BOOL>(this, LVM_SCROLL, static_cast<WPARAM>(static_cast<intptr_t>(size.cx)), size.cy);
}
int CListCtrl::GetTopIndex() const {
    return Send<int>(this, LVM_GETTOPINDEX);
}
int CListCtrl::GetCountPerPage() const {
    return Send<int>(this, LVM_GETCOUNTPERPAGE);
}
int CListCtrl::GetStringWidth(const char* text) const {
    return Send<int>(this, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}
// The procedure needs both the function and its parameter, so they go together in a local
// structure that is valid only during the call.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, uintptr_t sortParam) {
    LVSORTCALL call{compare, static_cast<LPARAM>(sortParam)};
    return Send<BOOL>(this, LVM_SORTITEMS, sortParam, reinterpret_cast<LPARAM>(&call));
}
// The 0 in wParam is the mask, and a mask of 0 means all styles: exStyle replaces the whole set.
// To add one style, combine it with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    return Send<DWORD>(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle));
}
DWORD CListCtrl::GetExtendedStyle() const {
    return Send<DWORD>(this, LVM_GETEXTENDEDLISTVIEWSTYLE);
}
// The address of the CImageList object itself is sent in place of an image list handle, and
// GetImageList casts the answer back in the same way.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
    return reinterpret_cast<CImageList*>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}
CImageList* CListCtrl::GetImageList(int kind) const {
    return reinterpret_cast<CImageList*>(
        const_cast<CListCtrl*>(this)->SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}
// Draws nothing here; a derived class with owner-drawn rows overrides it.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Brings the WM_DRAWITEM that the parent passes back to the control itself. TRUE marks it as
// handled; other messages go to the base class.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
