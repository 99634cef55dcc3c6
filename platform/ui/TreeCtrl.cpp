/*
 * Gives a QTreeWidget the message interface of a Windows tree view. The CTreeCtrl methods pack
 * their arguments into TVM_ messages; TreeProc, set as the window's class procedure in
 * AttachClass, unpacks them and works on the Qt tree. An item handle is the address of its
 * QTreeWidgetItem, and a shared set of live items decides whether a handle may be followed. Qt's
 * selection and expansion signals go back to the parent window as notifications. Mouse messages
 * are noted for clicks and drags before or after being passed on to Qt. Items must enter and leave
 * the tree together with the set.
 */
#include "platform/ui/TreeCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CustomDraw.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>

#include <memory>
#include <unordered_set>

namespace {

// Each item carries its lParam and picture numbers in column 0 under these private roles, clear of
// the roles Qt uses for text and icon.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelImageRole = Qt::UserRole + 3;

// One state per tree, shared by TreeProc and the signal handlers, so that both see the same live
// items.
struct TreeState {
    std::unordered_set<QTreeWidgetItem*> live; // handles that name an item now
    // Borrowed: nothing here deletes the list, and ShowImage reads it for items inserted later, so
    // it must stay alive while set.
    CImageList* images = nullptr;
    QPoint pressPoint;
    // The item under the last left press, a candidate for dragging. Forget clears it when the item
    // is removed, so it does not dangle.
    QTreeWidgetItem* pressItem = nullptr;
    bool dragSent = false;
    // CLR_NONE means no colour was set and the style's own applies.
    COLORREF back = CLR_NONE;
    COLORREF text = CLR_NONE;
};

HTREEITEM Handle(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}

// Takes an item and its whole subtree out of the live set. It must run before the item is deleted,
// because deleting a QTreeWidgetItem deletes its children too and their handles would otherwise
// still pass as live.
void Forget(TreeState& s, QTreeWidgetItem* item) {
    s.live.erase(item);
    for (int i = 0; i < item->childCount(); ++i)
        Forget(s, item->child(i));
    if (s.pressItem == item)
        s.pressItem = nullptr;
}

// Without an image list, or when the list gives a null image, the item gets an empty icon, which
// also removes a former picture.
void ShowImage(TreeState& s, QTreeWidgetItem* item) {
    const QImage picture = s.images ? s.images->Image(item->data(0, kImageRole).toInt()) : QImage();
    item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

// A null item gives a null handle, zero data and no state, so a notification can say that there
// was no old or new item.
void FillTvItem(TVITEM& tv, QTreeWidgetItem* item) {
    tv.mask = TVIF_PARAM | TVIF_STATE;
    tv.hItem = Handle(item);
    tv.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
    tv.state = item && item->isSelected() ? TVIS_SELECTED : 0;
}

// The window's message handler for the tree. Copies share one TreeState, and the QPointer turns
// null when the widget is destroyed, after which messages are declined.
class TreeProc {
public:
    TreeProc(HWND hwnd, QTreeWidget* tree, std::shared_ptr<TreeState> state)
        : m_hwnd(hwnd), m_tree(tree), m_state(std::move(state)) {}

    bool operator()(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (!m_tree)
            return false;
        // Done for every message, though lParam is often something else, such as a point or a
        // structure address. Live only searches for the value and does not follow it, so that does
        // no harm.
        QTreeWidgetItem* item = Live(reinterpret_cast<HTREEITEM>(lParam));
        switch (message) {
        case TVM_INSERTITEM:
            result = reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTITEM*>(lParam)));
            return true;
        case TVM_DELETEITEM:
            // A null handle empties the tree just as TVI_ROOT does. The live set is cleared first,
            // because clearing the tree can signal a change of current item and the handler must
            // not follow items being deleted.
            if (reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT || !lParam) {
                m_state->live.clear();
                m_state->pressItem = nullptr;
                m_tree->clear();
                result = TRUE;
            } else if (item) {
                // Removed from the set before the delete, for the same reason: signals raised
                // meanwhile find the item no longer live.
                Forget(*m_state, item);
                delete item;
                result = TRUE;
            } else {
                result = FALSE;
            }
            return true;
        case TVM_GETCOUNT:
            // The set holds items at every level, so the count includes the children of collapsed
            // items.
            result = static_cast<LRESULT>(m_state->live.size());
            return true;
        // Here lParam is the style value itself, not a pointer to a STYLESTRUCT as in Win32.
        case WM_STYLECHANGED:
            // Lines at the root added after creation (ModifyStyle) give the top-level items their
            // expand buttons, as the style given to Create does.
            m_tree->setRootIsDecorated((static_cast<DWORD>(lParam) & TVS_LINESATROOT) != 0);
            result = 0;
            return true;
        case TVM_EXPAND:
            if (!item) {
                result = FALSE;
                return true;
            }
            // In Win32 TVE_TOGGLE is 3, the bits of TVE_COLLAPSE (1) and TVE_EXPAND (2) together,
            // so it must be compared whole and first. After that, 2 expands and 1 collapses.
            if ((wParam & TVE_TOGGLE) == TVE_TOGGLE)
                item->setExpanded(!item->isExpanded());
            else
                item->setExpanded((wParam & TVE_EXPAND) != 0);
            result = TRUE;
            return true;
        case TVM_GETNEXTITEM:
            // The last argument tells a null handle from one that no longer names an item; both
            // arrive as a null item.
            result = reinterpret_cast<LRESULT>(Next(static_cast<UINT>(wParam), item, lParam != 0));
            return true;
        case TVM_SELECTITEM:
            // A handle that is not live fails, while a null one is a valid request to select
            // nothing.
            if (lParam && !item) {
                result = FALSE;
                return true;
            }
            // If the current item changes, the parent gets TVN_SELCHANGED from within this call,
            // before the sender has its result.
            m_tree->setCurrentItem(item);
            if (!item)
                m_tree->clearSelection();
            result = TRUE;
            return true;
        case TVM_GETITEMDATA:
            result = item ? static_cast<LRESULT>(item->data(0, kDataRole).toLongLong()) : 0;
            return true;
        case TVM_SETITEMDATA:
        case TVM_SETITEMTEXT:
        case TVM_GETITEMTEXT: {
            // These messages carry the handle in wParam, because lParam holds the new value or the
            // address for the answer.
            QTreeWidgetItem* target = Live(reinterpret_cast<HTREEITEM>(wParam));
            if (!target) {
                result = FALSE;
                return true;
            }
            if (message == TVM_SETITEMDATA)
                target->setData(0, kDataRole, static_cast<qlonglong>(lParam));
            else if (message == TVM_SETITEMTEXT)
                target->setText(0, ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
            else if (lParam)
                *reinterpret_cast<std::string*>(lParam) = ui::ToStd(target->text(0));
            result = TRUE;
            return true;
        }
        case TVM_GETITEMSTATE: {
            QTreeWidgetItem* target = Live(reinterpret_cast<HTREEITEM>(wParam));
            UINT s = 0;
            if (target && target->isSelected())
                s |= TVIS_SELECTED;
            if (target && target->isExpanded())
                s |= TVIS_EXPANDED;
            // Only the bits asked for come back; an item that is not live gives 0.
            result = s & static_cast<UINT>(lParam);
            return true;
        }
        case TVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            // As in Win32, the caller puts the item's handle at the start of the rectangle that
            // receives the answer, so it is read before anything is written there.
            QTreeWidgetItem* target = rect ? Live(*reinterpret_cast<HTREEITEM*>(rect)) : nullptr;
            if (!target) {
                result = FALSE;
                return true;
            }
            // Qt gives the row in viewport coordinates; the shift makes them client coordinates.
            // ItemAt does the reverse.
            QRect r = m_tree->visualItemRect(target).translated(m_tree->viewport()->pos() -
                                                                ui::EventBridge::ClientOrigin(m_tree));
            if (wParam) {
                // The label alone, as wide as its text, after the item's picture: a text that the
                // view cuts reaches past the view's edge.
                const QStyle* style = m_tree->style();
                const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree) + 1;
                if (!target->icon(0).isNull()) {
                    // Only the width is used, so the fallback size can leave its height at 0.
                    const QSize icon =
                        m_tree->iconSize().isValid()
                            ? m_tree->iconSize()
                            : QSize(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_tree), 0);
                    // With a row starting at 20, a 16 pixel icon and a margin of 3, the label
                    // starts at 20 + 16 + 6 = 42. A text 50 wide then makes it 56 wide, ending at
                    // 98.
                    r.setLeft(r.left() + icon.width() + 2 * margin);
                }
                r.setWidth(m_tree->fontMetrics().horizontalAdvance(target->text(0)) + 2 * margin);
            } else {
                // The whole row is wanted, so the indent is taken in as well. The right edge below
                // is left plus width, because QRect::right() is one less than the exclusive edge a
                // RECT needs.
                r.setLeft(0);
            }
            *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            result = TRUE;
            return true;
        }
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info) {
                result = 0;
                return true;
            }
            QTreeWidgetItem* hit = ItemAt(QPoint(info->pt.x, info->pt.y));
            info->hItem = Handle(hit);
            // Just two answers are told apart: any hit counts as the label, even one on another
            // part of the row.
            info->flags = hit ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
            result = reinterpret_cast<LRESULT>(info->hItem);
            return true;
        }
        case TVM_ENSUREVISIBLE:
            if (item)
                m_tree->scrollToItem(item);
            result = item != nullptr;
            return true;
        case TVM_SETBKCOLOR:
        case TVM_SETTEXTCOLOR: {
            // A reference to the colour the message is about, so one path returns the old value,
            // stores the new one and repaints for both.
            COLORREF& kept = message == TVM_SETBKCOLOR ? m_state->back : m_state->text;
            result = static_cast<LRESULT>(kept);
            kept = static_cast<COLORREF>(lParam);
            ApplyColours();
            return true;
        }
        case TVM_GETBKCOLOR:
            result = static_cast<LRESULT>(m_state->back);
            return true;
        case TVM_GETTEXTCOLOR:
            result = static_cast<LRESULT>(m_state->text);
            return true;
        case TVM_SETIMAGELIST:
            result = reinterpret_cast<LRESULT>(m_state->images);
            m_state->images = reinterpret_cast<CImageList*>(lParam);
            // Items already in the tree take their pictures from the new list; a null list removes
            // them.
            for (QTreeWidgetItem* i : m_state->live)
                ShowImage(*m_state, i);
            return true;
        case WM_LBUTTONDOWN:
            // Noted before Qt sees the press, since Qt may change the selection and so run the
            // parent's handlers. If one of those deletes the pressed item, Forget can still clear
            // pressItem.
            m_state->pressPoint = QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            m_state->pressItem = ItemAt(m_state->pressPoint);
            m_state->dragSent = false;
            ui::EventBridge::PassCurrentToQt(m_hwnd);
            result = 0;
            return true;
        case WM_MOUSEMOVE: {
            ui::WindowData* d = ui::HandleTable::Data(m_hwnd);
            const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // A drag starts once the mouse has gone far enough with the left button held. With a
            // start distance of 10, a press at 10,10 and a move to 14,16 gives 4 + 6 = 10 and is
            // enough.
            if ((wParam & MK_LBUTTON) && m_state->pressItem && !m_state->dragSent && d &&
                !(d->style & TVS_DISABLEDRAGDROP) &&
                (p - m_state->pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
                // Set before the parent is told, so moves handled during the notification do not
                // report the drag again.
                m_state->dragSent = true;
                NMTREEVIEW nm{};
                FillTvItem(nm.itemNew, m_state->pressItem);
                // The parent gets the point of the press, not the present one, so it can tell
                // where on the item the drag began.
                nm.ptDrag = POINT{m_state->pressPoint.x(), m_state->pressPoint.y()};
                ui::NotifyParent(m_hwnd, &nm.hdr, TVN_BEGINDRAG);
                result = 0;
                return true;
            }
            // After a drag is reported its moves are kept from Qt, whose view could otherwise move
            // the selection along with the held button.
            if (!m_state->dragSent)
                ui::EventBridge::PassCurrentToQt(m_hwnd);
            result = 0;
            return true;
        }
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONUP: {
            // Qt acts first, so the parent's click handler finds the selection already up to date.
            ui::EventBridge::PassCurrentToQt(m_hwnd);
            m_state->pressItem = nullptr;
            NMHDR hdr{};
            ui::NotifyParent(m_hwnd, &hdr,
                             message == WM_LBUTTONUP   ? NM_CLICK
                             : message == WM_RBUTTONUP ? NM_RCLICK
                                                       : NM_DBLCLK);
            result = 0;
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The colours set on the tree, over the style's own: the background of the rows and the text
    // that custom drawing leaves as it is.
    void ApplyColours() {
        // Starts from the application's palette for this widget rather than the tree's present
        // one, so setting a colour back to CLR_NONE brings the style's colour back.
        QPalette palette = QApplication::palette(m_tree);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (m_state->back != CLR_NONE)
                palette.setColor(group, QPalette::Base, ToQColor(m_state->back));
            if (m_state->text != CLR_NONE)
                palette.setColor(group, QPalette::Text, ToQColor(m_state->text));
        }
        m_tree->setPalette(palette);
        m_tree->viewport()->update();
    }
    static QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
    // The one gate from handle to item. It looks the address up without following it, so null,
    // deleted items and special values such as TVI_ROOT all give null.
    QTreeWidgetItem* Live(HTREEITEM h) const {
        auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
        return (item && m_state->live.count(item)) ? item : nullptr;
    }
    QTreeWidgetItem* ItemAt(QPoint client) const {
        const QPoint p = client - (m_tree->viewport()->pos() - ui::EventBridge::ClientOrigin(m_tree));
        return m_tree->itemAt(p);
    }
    QTreeWidgetItem* Insert(const TVINSERTITEM* in) {
        if (!in)
            return nullptr;
        // No parent or TVI_ROOT means the top level. A parent that is no longer live fails the
        // insertion before an item is made.
        QTreeWidgetItem* parent = (in->hParent == TVI_ROOT || !in->hParent) ? nullptr : Live(in->hParent);
        if (in->hParent && in->hParent != TVI_ROOT && !parent)
            return nullptr;
        auto* item = new QTreeWidgetItem;
        item->setText(0, (in->mask & TVIF_TEXT) && in->pszText ? ui::ToQString(in->pszText) : QString());
        // Fields whose mask bit is missing are not read. An item without an image number gets 0,
        // the first picture of the list.
        item->setData(0, kDataRole, static_cast<qlonglong>((in->mask & TVIF_PARAM) ? in->lParam : 0));
        item->setData(0, kImageRole, (in->mask & TVIF_IMAGE) ? in->iImage : 0);
        item->setData(0, kSelImageRole, (in->mask & TVIF_SELECTEDIMAGE) ? in->iSelectedImage : 0);
        const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
        // The end is the default, and it also serves when the item to insert after is not live or
        // has another parent.
        int at = count;
        if (in->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (in->hInsertAfter == TVI_SORT) {
            // Finds the first sibling that sorts after the new text, ignoring case. Inserting
            // "banana" into "apple", "Cherry" stops at index 1; equal texts go after those already
            // there. The siblings must already be in order for the result to be.
            for (at = 0; at < count; ++at) {
                QTreeWidgetItem* other = parent ? parent->child(at) : m_tree->topLevelItem(at);
                if (other->text(0).compare(item->text(0), Qt::CaseInsensitive) > 0)
                    break;
            }
        } else if (QTreeWidgetItem* after = Live(in->hInsertAfter)) {
            const int i = parent ? parent->indexOfChild(after) : m_tree->indexOfTopLevelItem(after);
            if (i >= 0)
                at = i + 1;
        }
        if (parent)
            parent->insertChild(at, item);
        else
            m_tree->insertTopLevelItem(at, item);
        // From here the handle is valid. The tree owns the item, and the set only records it.
        m_state->live.insert(item);
        ShowImage(*m_state, item);
        return item;
    }
    QTreeWidgetItem* Next(UINT code, QTreeWidgetItem* item, bool given) const {
        switch (code) {
        case TVGN_ROOT:
            return m_tree->topLevelItemCount() ? m_tree->topLevelItem(0) : nullptr;
        case TVGN_CARET:
            return Live(Handle(m_tree->currentItem()));
        case TVGN_CHILD:
            // With a null handle the children are the top-level items; a handle that is not live
            // gives null instead.
            if (!given)
                return m_tree->topLevelItemCount() ? m_tree->topLevelItem(0) : nullptr;
            return item && item->childCount() ? item->child(0) : nullptr;
        case TVGN_PARENT:
            return item ? item->parent() : nullptr;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (!item)
                return nullptr;
            QTreeWidgetItem* parent = item->parent();
            // QTreeWidgetItem::parent() is null at the top level, so siblings there are found
            // through the tree itself.
            const int i = parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item);
            const int j = code == TVGN_NEXT ? i + 1 : i - 1;
            const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
            // The first item has no previous sibling and the last no next; both end the walk with
            // null.
            if (j < 0 || j >= count)
                return nullptr;
            return parent ? parent->child(j) : m_tree->topLevelItem(j);
        }
        default:
            return nullptr;
        }
    }

    HWND m_hwnd;
    QPointer<QTreeWidget> m_tree;
    std::shared_ptr<TreeState> m_state;
};

} // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysTreeView32", nullptr, style, rect, parent, id);
}

QWidget* CTreeCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    auto* tree = new QTreeWidget(parentWidget);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own dragging stays off, as drags are reported to the parent through TVN_BEGINDRAG.
    tree->setDragEnabled(false);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
        tree->setFrameShape(QFrame::NoFrame);
    return tree;
}

// Connects the created widget to the message system. The handlers capture the window handle and
// the shared state but not this object, so they do not depend on its lifetime.
void CTreeCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    auto* tree = qobject_cast<QTreeWidget*>(d->widget.data());
    d->setFocusCode = static_cast<int>(NM_SETFOCUS);
    d->killFocusCode = static_cast<int>(NM_KILLFOCUS);
    d->focusAsNotify = true;
    // A scrolling view takes its mouse input in the viewport, so that is the widget attached for
    // input.
    ui::EventBridge::AttachInput(hwnd, tree->viewport());
    ui::EnableCustomDraw(hwnd, tree, ui::CustomDrawKind::Tree);
    auto state = std::make_shared<TreeState>();
    QObject::connect(tree, &QTreeWidget::currentItemChanged,
                     [hwnd, state](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                         NMTREEVIEW nm{};
                         // Qt may name an item that is being removed, or null. Only live items are
                         // followed; the rest are reported as no item.
                         FillTvItem(nm.itemOld, state->live.count(before) ? before : nullptr);
                         FillTvItem(nm.itemNew, state->live.count(now) ? now : nullptr);
                         ui::NotifyParent(hwnd, &nm.hdr, TVN_SELCHANGED);
                     });
    auto expanded = [hwnd, state](QTreeWidgetItem* item, UINT action) {
        NMTREEVIEW nm{};
        nm.action = action;
        FillTvItem(nm.itemNew, state->live.count(item) ? item : nullptr);
        ui::NotifyParent(hwnd, &nm.hdr, TVN_ITEMEXPANDED);
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded,
                     [expanded](QTreeWidgetItem* i) { expanded(i, TVE_EXPAND); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed,
                     [expanded](QTreeWidgetItem* i) { expanded(i, TVE_COLLAPSE); });
    d->classProc = TreeProc(hwnd, tree, state);
}

using namespace ui::calls;

namespace {
// SendMessage is not const, so the cast lets the const getters share this path. The getters only
// query the tree.
HTREEITEM SendItem(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) {
    return reinterpret_cast<HTREEITEM>(const_cast<CWnd*>(w)->SendMessage(m, wp, lp));
}
LPARAM P(HTREEITEM h) {
    return reinterpret_cast<LPARAM>(h);
}
} // namespace

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
    // Only the text bit is set, so image number 0 and zero data apply.
    TVINSERTITEM in{parent, after, TVIF_TEXT, text, 0, 0, 0};
    return InsertItem(&in);
}
HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    TVINSERTITEM in{parent,        after, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image,
                    selectedImage, 0};
    return InsertItem(&in);
}
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTITEM* item) {
    return SendItem(this, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item));
}
// A null handle deletes all items, so a failed lookup must not be passed on here unchecked.
// Otherwise the item goes with its children, and a handle that is not live returns FALSE.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    return Send<BOOL>(this, TVM_DELETEITEM, 0, P(item));
}
BOOL CTreeCtrl::DeleteAllItems() {
    return DeleteItem(TVI_ROOT);
}
UINT CTreeCtrl::GetCount() const {
    return Send<UINT>(this, TVM_GETCOUNT);
}
HTREEITEM CTreeCtrl::GetRootItem() const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_ROOT);
}
// Null asks for the first top-level item, so a walk over the whole tree can start here.
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_CHILD, P(item));
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_NEXT, P(item));
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_PREVIOUS, P(item));
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_PARENT, P(item));
}
// Returns the former colour, CLR_NONE if none was set.
COLORREF CTreeCtrl::SetBkColor(COLORREF colour) {
    return Send<COLORREF>(this, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour));
}
COLORREF CTreeCtrl::SetTextColor(COLORREF colour) {
    return Send<COLORREF>(this, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour));
}
COLORREF CTreeCtrl::GetBkColor() const {
    return Send<COLORREF>(this, TVM_GETBKCOLOR);
}
COLORREF CTreeCtrl::GetTextColor() const {
    return Send<COLORREF>(this, TVM_GETTEXTCOLOR);
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
    return SendItem(this, TVM_GETNEXTITEM, TVGN_CARET);
}
// Null clears the selection and still returns TRUE.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return Send<BOOL>(this, TVM_SELECTITEM, TVGN_CARET, P(item));
}
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return Send<BOOL>(this, TVM_EXPAND, code, P(item));
}
// Given null, this tells whether the tree has any item at all.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    return GetChildItem(item) != nullptr;
}
// The answer is written straight into the local string through its address; it stays empty when
// the item is not live.
std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
    std::string text;
    Send<BOOL>(this, TVM_GETITEMTEXT, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&text));
    return text;
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
    return Send<BOOL>(this, TVM_SETITEMTEXT, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
}
// A result of 0 can mean stored zero data or an item that is not live.
uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
    return Send<uintptr_t>(this, TVM_GETITEMDATA, 0, P(item));
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
    return Send<BOOL>(this, TVM_SETITEMDATA, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(data));
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    return Send<UINT>(this, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask));
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
    // The handle goes into the caller's rectangle before the message, so the former contents are
    // lost even when the call returns FALSE.
    if (!rect)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return Send<BOOL>(this, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect));
}
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
    TVHITTESTINFO info{point, 0, nullptr};
    const HTREEITEM item = SendItem(this, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    // The flags are optional; the item is returned either way, null where no row is hit.
    if (flags)
        *flags = info.flags;
    return item;
}
// Qt's scrolling also opens collapsed parents, so the parent window may receive TVN_ITEMEXPANDED
// during this call.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    return Send<BOOL>(this, TVM_ENSUREVISIBLE, 0, P(item));
}
// Returns the former list, which still belongs to the caller. The second argument is ignored: the
// list is set as the normal one.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int) {
    return reinterpret_cast<CImageList*>(
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)));
}
