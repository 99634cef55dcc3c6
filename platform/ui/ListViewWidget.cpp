/*
 * Adds two things to Qt's tree widget: tips for cut-off cell texts, and rows drawn by the owner.
 * The tips depend on infoTips, which the list's message handling sets from the extended style.
 * Owner drawing depends on the window's style and hands each row to the parent in a synchronous
 * WM_DRAWITEM.
 */
#include "platform/ui/ListViewWidget.h"

#include "platform/ui/DC.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Wnd.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace ui {

bool ListViewWidget::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip || !infoTips)
        return QTreeWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // The cell's text, when the part of the cell the view shows is narrower than the text.
    QString text;
    if (index.isValid()) {
        const QString cell = index.data(Qt::DisplayRole).toString();
        const QRect shown = visualRect(index).intersected(viewport()->rect());
        // Leaves room for the cell's text margins on both sides. With a style margin of 2 this is
        // 6, so a 95 pixel text gets a tip in a cell showing 100 pixels.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        if (!cell.isEmpty() && fontMetrics().horizontalAdvance(cell) + margin > shown.width())
            text = cell;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    return true;
}

// Owner-drawn rows go to the owner through its WM_DRAWITEM.
void ListViewWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    ui::WindowData* d = ui::HandleTable::Data(hwnd);
    if (!d || !d->parent || !(d->style & LVS_OWNERDRAWFIXED)) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // The owner draws in client coordinates, as the rectangles of GetItemRect are.
    const QPoint offset = RowOffset();
    painter->save();
    // Cancels the offset added to the rectangle below: under a 20 pixel header the first row is
    // passed as top 20 and still lands at viewport 0.
    painter->translate(-offset);
    CDC dc(painter);
    QTreeWidgetItem* item = itemFromIndex(index);
    UINT state = 0;
    if (item && item->isSelected())
        state |= ODS_SELECTED;
    if (item && currentItem() == item && hasFocus())
        state |= ODS_FOCUS;
    const QRect r = option.rect.translated(offset);
    // The structure and the CDC live on this stack frame, so the owner may use them only while
    // handling the message.
    DRAWITEMSTRUCT dis{ODT_LISTVIEW,
                       static_cast<UINT>(d->id),
                       static_cast<UINT>(index.row()),
                       ODA_DRAWENTIRE,
                       state,
                       hwnd,
                       &dc,
                       RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                       item ? static_cast<uintptr_t>(item->data(0, kListDataRole).toLongLong()) : 0};
    ::SendMessage(d->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    painter->restore();
}

} // namespace ui
