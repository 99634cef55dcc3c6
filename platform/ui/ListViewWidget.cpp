#include "platform/ui/ListViewWidget.h"

#include "platform/ui/DC.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Wnd.h"

#include <QPainter>

namespace ui {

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
    painter->translate(-offset);
    CDC dc(painter);
    QTreeWidgetItem* item = itemFromIndex(index);
    UINT state = 0;
    if (item && item->isSelected())
        state |= ODS_SELECTED;
    if (item && currentItem() == item && hasFocus())
        state |= ODS_FOCUS;
    const QRect r = option.rect.translated(offset);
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
