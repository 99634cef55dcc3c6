/*
 * Lets a window's parent colour or draw the rows of a tree view widget by sending it NM_CUSTOMDRAW
 * records. An event filter on the viewport sees each paint first, forgets the row answers of the
 * last one and asks the parent whether it wants to hear about rows. The delegate relies on that
 * answer: it asks once per row, keeps the reply in the shared DrawState, asks again per cell for
 * lists that want it, then paints with the resulting colours or leaves the cell to the parent.
 */
#include "platform/ui/CustomDraw.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <map>
#include <memory>

namespace ui {
namespace {

// The item data of list rows and tree items, kept in their first cell.
constexpr int kItemDataRole = Qt::UserRole + 1;

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// What the parent answered for one row (or cell) during the current paint.
struct RowAnswer {
    LRESULT result = CDRF_DODEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
};

// Shared by the filter and the delegate of one view; both hold it by shared_ptr, so the order in
// which the view destroys them doesn't matter.
struct DrawState {
    HWND hwnd = nullptr;
    CustomDrawKind kind = CustomDrawKind::List;
    LRESULT prepaint = CDRF_DODEFAULT;
    std::map<const void*, RowAnswer> rows; // by row identity, for the paint in progress
};

// The record sent for a stage; both list and tree records start alike, so one buffer serves.
union Record {
    NMCUSTOMDRAW cd;
    NMLVCUSTOMDRAW lv;
    NMTVCUSTOMDRAW tv;
};

// The header is the first field of each record, so the parent can cast the address it receives
// back to the full structure. A window without data or parent gets default drawing.
LRESULT Send(DrawState& s, Record& r) {
    WindowData* d = HandleTable::Data(s.hwnd);
    if (!d || !d->parent)
        return CDRF_DODEFAULT;
    return NotifyParent(s.hwnd, &r.cd.hdr, NM_CUSTOMDRAW);
}

// Asks the parent at the start of every paint of the rows.
class PrepaintWatch : public QObject {
public:
    PrepaintWatch(std::shared_ptr<DrawState> state, QObject* parent)
        : QObject(parent), m_state(std::move(state)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        // Rows are keyed by position or item pointer, and either may stand for another row by the
        // next paint.
        m_state->rows.clear();
        Record r{};
        CDC dc; // nothing is drawn before the rows
        r.cd.dwDrawStage = CDDS_PREPAINT;
        r.cd.hdc = reinterpret_cast<HDC>(&dc);
        m_state->prepaint = Send(*m_state, r);
        return false;
    }

private:
    std::shared_ptr<DrawState> m_state;
};

class CustomDrawDelegate : public QStyledItemDelegate {
public:
    CustomDrawDelegate(std::shared_ptr<DrawState> state, QTreeView* view)
        : QStyledItemDelegate(view), m_state(std::move(state)), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        DrawState& s = *m_state;
        if (!(s.prepaint & CDRF_NOTIFYITEMDRAW) || !m_view) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QModelIndex first = index.sibling(index.row(), 0);
        const void* key = s.kind == CustomDrawKind::List
                              ? reinterpret_cast<const void*>(static_cast<uintptr_t>(index.row() + 1))
                              : first.internalPointer();
        // Client coordinates, as the rectangles the control answers are.
        const QPoint offset = m_view->viewport()->pos() - EventBridge::ClientOrigin(m_view);
        // With an offset of (0, 20), something the parent draws at client y 25 lands at viewport y
        // 5. The save also covers the font and render hints that the CDC constructor changes on
        // the painter.
        painter->save();
        painter->translate(-offset);
        CDC dc(painter);
        Record r{};
        r.cd.hdc = reinterpret_cast<HDC>(&dc);
        r.cd.dwItemSpec = s.kind == CustomDrawKind::List
                              ? static_cast<uintptr_t>(index.row())
                              : reinterpret_cast<uintptr_t>(first.internalPointer());
        r.cd.lItemlParam = static_cast<LPARAM>(first.data(kItemDataRole).toLongLong());
        if (option.state & QStyle::State_Selected)
            r.cd.uItemState |= CDIS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            r.cd.uItemState |= CDIS_FOCUS;
        int level = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;

        auto it = s.rows.find(key);
        if (it == s.rows.end()) {
            // The row's first cell: the parent is told about the row.
            const QRect row = m_view->visualRect(first).united(m_view->visualRect(index)).translated(offset);
            // QRect::bottom() is the last pixel line, RECT's bottom the one after it: a row at 40,
            // 16 high, has bottom() 55 and is sent as 56.
            r.cd.rc = RECT{0, row.top(), m_view->viewport()->width() + offset.x(), row.bottom() + 1};
            r.cd.dwDrawStage = CDDS_ITEMPREPAINT;
            r.lv.clrText = CLR_DEFAULT;
            r.lv.clrTextBk = CLR_DEFAULT;
            if (s.kind == CustomDrawKind::Tree)
                r.tv.iLevel = level;
            RowAnswer answer;
            answer.result = Send(s, r);
            answer.text = r.lv.clrText;
            answer.back = r.lv.clrTextBk;
            it = s.rows.emplace(key, answer).first;
        }
        // A copy, so the colours given for one cell don't carry over to the row's next cells.
        RowAnswer cell = it->second;
        if (s.kind == CustomDrawKind::List && (cell.result & CDRF_NOTIFYSUBITEMDRAW) &&
            !(cell.result & CDRF_SKIPDEFAULT)) {
            const QRect rc = option.rect.translated(offset);
            r.cd.rc = RECT{rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
            r.cd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            r.lv.clrText = cell.text;
            r.lv.clrTextBk = cell.back;
            r.lv.iSubItem = index.column();
            const LRESULT sub = Send(s, r);
            cell.text = r.lv.clrText;
            cell.back = r.lv.clrTextBk;
            // Of the cell's answer only the skip bit counts; the rest stays as the row had it.
            cell.result = (cell.result & ~CDRF_SKIPDEFAULT) | (sub & CDRF_SKIPDEFAULT);
        }
        painter->restore();
        if (cell.result & CDRF_SKIPDEFAULT)
            return;
        QStyleOptionViewItem opt = option;
        // Selected rows keep the style's highlight.
        if (cell.back != CLR_DEFAULT && !(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, ToQColor(cell.back));
        // The style picks the colour group by the widget's state, so the colour is set in each of
        // them and stays when the window loses activation.
        if (cell.text != CLR_DEFAULT)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                opt.palette.setColor(group, QPalette::Text, ToQColor(cell.text));
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    std::shared_ptr<DrawState> m_state;
    QPointer<QTreeView> m_view;
};

} // namespace

void EnableCustomDraw(HWND hwnd, QTreeView* view, CustomDrawKind kind) {
    if (!view)
        return;
    auto state = std::make_shared<DrawState>();
    state->hwnd = hwnd;
    state->kind = kind;
    // The view doesn't take ownership of a delegate or filter; passing it as their parent is what
    // frees them with it.
    view->setItemDelegate(new CustomDrawDelegate(state, view));
    view->viewport()->installEventFilter(new PrepaintWatch(state, view));
}

} // namespace ui
