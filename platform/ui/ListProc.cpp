/*
 * Carries out list-view messages on a Qt tree widget: a message comes in through operator(), is
 * decoded from its Win32 parameters, and is answered from the view or turned into changes of it.
 * What Qt has no place for (item data, image number, state image, overlay, drop highlight) is kept
 * under data roles of a row's first cell, and ShowDecorations derives the visible icon and check
 * mark from those roles. Image lists, extended style and header window sit in the shared
 * ListState. Points and rectangles are exchanged in client coordinates, so RowOffset converts them
 * to and from the viewport. Some messages notify the parent, whose code then runs in the middle of
 * the handling.
 */
#include "platform/ui/ListProc.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace ui {
namespace {

// A RECT's right and bottom lie just past the area, while QRect::right() names the last pixel
// inside. A QRect at left 10 with width 50 therefore gives right 60, where r.right() would give
// 59.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The list's handling of one message; everything the control itself does lives here.

} // namespace

// Rebuilds what the first cell shows from the stored image and state image numbers. It has to run
// after either number, an image list or the check box style changes, since Qt sees only the
// decoration and check roles set here.
void ListProc::ShowDecorations(QTreeWidgetItem* item) const {
    const int image = item->data(0, kListImageRole).toInt();
    QImage icon = m_state->small ? m_state->small->Image(image) : QImage();
    item->setData(0, Qt::DecorationRole, icon.isNull() ? QVariant() : QVariant(icon));
    const int stateImage = item->data(0, kListStateImageRole).toInt();
    // An empty QVariant removes the check box altogether. That happens when a state image list is
    // set, or when the list has no check box style and the row has no state image. Otherwise state
    // image 1 shows an empty box and 2 or more a ticked one.
    if (m_state->stateImages || (!(m_state->exStyle & LVS_EX_CHECKBOXES) && stateImage == 0))
        item->setData(0, Qt::CheckStateRole, QVariant());
    else
        item->setData(0, Qt::CheckStateRole, stateImage >= 2 ? Qt::Checked : Qt::Unchecked);
}

// Mask picks which parts of the state to touch and state gives their new values; parts outside the
// mask stay as they are. The row must already be in the view, because selection and focus belong
// to the view and not to the item. No notification is sent from here.
void ListProc::ApplyState(QTreeWidgetItem* item, UINT state, UINT mask) {
    if (mask & LVIS_SELECTED)
        item->setSelected(state & LVIS_SELECTED);
    // Focus is the view's current item. NoUpdate moves it without disturbing the selection, and
    // clearing it acts only if this row holds it, so another row's focus is not lost.
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED)
            m_view->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        else if (m_view->currentItem() == item)
            m_view->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
    if (mask & LVIS_DROPHILITED)
        item->setData(0, kListDropRole, (state & LVIS_DROPHILITED) != 0);
    // The state image number sits in bits 12 to 15: a state of 0x2000 gives 2, a ticked box. The
    // overlay number below sits in bits 8 to 11.
    if (mask & LVIS_STATEIMAGEMASK) {
        item->setData(0, kListStateImageRole, static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12));
        ShowDecorations(item);
    }
    if (mask & ILD_OVERLAYMASK)
        item->setData(0, kListOverlayRole, static_cast<int>((state & ILD_OVERLAYMASK) >> 8));
}

// Reads the state image before and after ApplyState and notifies only if it differs. A change of
// selection or focus alone, or setting a tick that is already there, sends nothing from here.
void ListProc::ChangeState(int row, UINT state, UINT mask) {
    QTreeWidgetItem* item = Item(row);
    if (!item)
        return;
    const UINT before = static_cast<UINT>(item->data(0, kListStateImageRole).toInt());
    ApplyState(item, state, mask);
    const UINT after = static_cast<UINT>(item->data(0, kListStateImageRole).toInt());
    if (before == after)
        return;
    NMLISTVIEW nm{};
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    // The parent gets the numbers back in their state bit positions: ticking an empty box reports
    // 0x1000 as the old state and 0x2000 as the new one.
    nm.uOldState = INDEXTOSTATEIMAGEMASK(before);
    nm.uNewState = INDEXTOSTATEIMAGEMASK(after);
    nm.lParam = static_cast<LPARAM>(item->data(0, kListDataRole).toLongLong());
    ui::NotifyParent(m_hwnd, &nm.hdr, LVN_ITEMCHANGED);
}

// Fills info and returns the row, or -1 with LVHT_NOWHERE when the point is on no row. The column
// is written only if subItem is set; otherwise iSubItem stays 0.
int ListProc::HitTest(LVHITTESTINFO* info, bool subItem) const {
    if (!info)
        return -1;
    info->iItem = -1;
    info->iSubItem = 0;
    info->flags = LVHT_NOWHERE;
    const QPoint p = QPoint(info->pt.x, info->pt.y) - m_view->RowOffset();
    const QModelIndex index = m_view->indexAt(p);
    // A negative y lies above the row area, over the header, and counts as no row.
    if (!index.isValid() || p.y() < 0)
        return -1;
    info->iItem = index.row();
    // Section positions count from the start of the content, so the scrolled distance is added
    // before comparing. With column 0 at 0, a 16 pixel state area and a 16 pixel icon, x 10 is the
    // state icon, 20 the icon and 40 the label.
    const int x = p.x() + m_view->horizontalScrollBar()->value();
    const int col0 = m_view->header()->sectionPosition(0);
    if (x < col0 + StateWidth())
        info->flags = LVHT_ONITEMSTATEICON;
    else if (x < col0 + StateWidth() + IconWidth())
        info->flags = LVHT_ONITEMICON;
    else
        info->flags = LVHT_ONITEMLABEL;
    if (subItem)
        info->iSubItem = index.column();
    return info->iItem;
}

// Takes the client point packed in lParam, finds the row and column under it and sends code to the
// parent. A click on empty space is reported too, with iItem -1.
void ListProc::NotifyMouse(UINT code, LPARAM lParam) {
    LVHITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0, -1, 0};
    HitTest(&hit, true);
    NMITEMACTIVATE nm{};
    nm.iItem = hit.iItem;
    nm.iSubItem = hit.iSubItem;
    nm.ptAction = hit.pt;
    ui::NotifyParent(m_hwnd, &nm.hdr, code);
}

// Takes the rows out, sorts the item pointers and puts them back, so the items and their data
// roles survive. The compare function receives the data of two rows, not their indexes, and a
// negative answer puts the first one ahead. Rows that compare equal keep their order.
bool ListProc::Sort(const LVSORTCALL* call) {
    if (!call || !call->compare)
        return false;
    QTreeWidgetItem* current = m_view->currentItem();
    std::vector<std::pair<QTreeWidgetItem*, bool>> items;
    // Emptying and refilling the view would otherwise report selection changes that are only
    // passing. As the view misses those signals too, the viewport is repainted explicitly at the
    // end.
    const QSignalBlocker block(m_view->selectionModel());
    while (m_view->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = m_view->topLevelItem(0);
        // The selected flag is read before the row is taken out, because an item outside the view
        // has no selection. It is set again only after the row is back in.
        items.emplace_back(item, item->isSelected());
        m_view->takeTopLevelItem(0);
    }
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return call->compare(static_cast<LPARAM>(a.first->data(0, kListDataRole).toLongLong()),
                             static_cast<LPARAM>(b.first->data(0, kListDataRole).toLongLong()),
                             call->sortParam) < 0;
    });
    for (auto& [item, selected] : items) {
        m_view->addTopLevelItem(item);
        item->setSelected(selected);
    }
    // Taking rows out moves the current item, so the focused row is restored by its pointer,
    // whatever index it now has.
    if (current)
        m_view->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    m_view->viewport()->update();
    return true;
}

// Returns true when the message was handled, with the answer in result, and false when it is left
// to the caller. Once the widget is destroyed the QPointer is null and nothing is handled.
bool ListProc::operator()(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!m_view)
        return false;
    // Many messages carry a row or column index in wParam. The cast keeps -1 as -1, and item is
    // null for an index out of range. For messages whose wParam means something else, neither
    // value is to be used.
    const int row = static_cast<int>(static_cast<intptr_t>(wParam));
    QTreeWidgetItem* item = Item(row);
    const int columns = m_view->columnCount();
    switch (message) {
    case LVM_INSERTCOLUMN: {
        const auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!col) {
            result = -1;
            return true;
        }
        // The tree has a column of its own before any is inserted. The first insert takes that one
        // over instead of adding a second, whatever index was asked for.
        const bool first = !m_view->property("dz_hasColumns").toBool();
        const int count = first ? 1 : columns + 1;
        const int at = first ? 0 : std::clamp(row, 0, columns);
        m_view->setColumnCount(count);
        QTreeWidgetItem* header = m_view->headerItem();
        // Works from the right so that no heading is overwritten before it is copied. Inserting at
        // 1 into three columns copies 2 to 3, then 1 to 2, which frees 1.
        for (int c = count - 1; c > at; --c) {
            header->setText(c, header->text(c - 1));
            header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
            m_view->setColumnWidth(c, m_view->columnWidth(c - 1));
        }
        const int fmt = (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT;
        // Column 0 is shown left aligned whatever format is asked for. The requested format is
        // stored unchanged under kListDataRole of the heading, and LVM_GETCOLUMN answers from
        // there.
        const Qt::Alignment align = at == 0 || (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_LEFT ? Qt::AlignLeft
                                    : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT         ? Qt::AlignRight
                                                                                         : Qt::AlignHCenter;
        header->setText(at,
                        (col->mask & LVCF_TEXT) && col->pszText ? ui::ToQString(col->pszText) : QString());
        header->setTextAlignment(at, align | Qt::AlignVCenter);
        header->setData(at, kListDataRole, fmt);
        // A negative width counts as not given and leaves the view's width alone.
        if ((col->mask & LVCF_WIDTH) && col->cx >= 0)
            m_view->setColumnWidth(at, col->cx);
        m_view->setProperty("dz_hasColumns", true);
        result = at;
        return true;
    }
    case LVM_DELETECOLUMN:
        if (row < 0 || row >= columns || !m_view->property("dz_hasColumns").toBool()) {
            result = FALSE;
            return true;
        }
        // Texts move one column left over the deleted one before the last column is dropped.
        // Deleting 1 of four columns copies 2 to 1 and 3 to 2, then cuts column 3.
        for (int i = 0; i < m_view->topLevelItemCount(); ++i)
            for (int c = row; c + 1 < columns; ++c)
                m_view->topLevelItem(i)->setText(c, m_view->topLevelItem(i)->text(c + 1));
        for (int c = row; c + 1 < columns; ++c) {
            m_view->headerItem()->setText(c, m_view->headerItem()->text(c + 1));
            m_view->setColumnWidth(c, m_view->columnWidth(c + 1));
        }
        m_view->setColumnCount(std::max(1, columns - 1));
        // The view keeps one column of its own; once the last is deleted the list has none, so a
        // further delete fails and the next insert is the first again.
        if (columns == 1) {
            m_view->setProperty("dz_hasColumns", false);
            m_view->headerItem()->setText(0, QString());
        }
        result = TRUE;
        return true;
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!col || row < 0 || row >= columns) {
            result = FALSE;
            return true;
        }
        QTreeWidgetItem* header = m_view->headerItem();
        // The mask says which fields to fill or apply. When reading, pszText must already point to
        // the caller's buffer, with cchTextMax as its size.
        if (message == LVM_GETCOLUMN) {
            if (col->mask & LVCF_FMT)
                col->fmt = header->data(row, kListDataRole).toInt();
            if (col->mask & LVCF_WIDTH)
                col->cx = m_view->columnWidth(row);
            if ((col->mask & LVCF_TEXT) && col->pszText)
                ui::CopyText(ui::ToStd(header->text(row)), static_cast<WPARAM>(col->cchTextMax),
                             reinterpret_cast<LPARAM>(col->pszText));
        } else {
            if (col->mask & LVCF_WIDTH)
                m_view->setColumnWidth(row, col->cx);
            if ((col->mask & LVCF_TEXT) && col->pszText)
                header->setText(row, ui::ToQString(col->pszText));
            if (col->mask & LVCF_FMT)
                header->setData(row, kListDataRole, col->fmt);
        }
        result = TRUE;
        return true;
    }
    case LVM_GETCOLUMNWIDTH:
        result = (row >= 0 && row < columns) ? m_view->columnWidth(row) : 0;
        return true;
    case LVM_SETCOLUMNWIDTH:
        if (row >= 0 && row < columns) {
            // Any negative width, not just one special value, fits the column to its contents.
            if (static_cast<int>(lParam) < 0)
                m_view->resizeColumnToContents(row);
            else
                m_view->setColumnWidth(row, static_cast<int>(lParam));
        }
        result = row >= 0 && row < columns;
        return true;
    case LVM_GETHEADER:
        result = LparamFromHwnd(m_state->header);
        return true;
    case LVM_INSERTITEM: {
        const auto* in = reinterpret_cast<const LVITEM*>(lParam);
        if (!in) {
            result = -1;
            return true;
        }
        // An index past the end appends: asking for 100 in a list of five rows inserts at 5, and 5
        // is the answer. Callers should go on with the returned index, not the one they passed.
        const int at = std::clamp(in->iItem, 0, m_view->topLevelItemCount());
        auto* newItem = new QTreeWidgetItem;
        // Without the user-checkable and editable flags Qt does not toggle the box or edit the
        // text by itself, so the check mark keeps following the stored state image.
        newItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        newItem->setData(0, kListDataRole, static_cast<qlonglong>((in->mask & LVIF_PARAM) ? in->lParam : 0));
        newItem->setData(0, kListImageRole, (in->mask & LVIF_IMAGE) ? in->iImage : -1);
        // State image 1 is the empty box, so rows of a check box list start unticked.
        newItem->setData(0, kListStateImageRole, (m_state->exStyle & LVS_EX_CHECKBOXES) ? 1 : 0);
        if ((in->mask & LVIF_TEXT) && in->pszText)
            newItem->setText(0, ui::ToQString(in->pszText));
        for (int c = 1; c < columns; ++c)
            newItem->setTextAlignment(c, Qt::Alignment(m_view->headerItem()->textAlignment(c)));
        m_view->insertTopLevelItem(at, newItem);
        ShowDecorations(newItem);
        // Must come after the insertion, since selection and focus need the row in the view.
        // ApplyState is called directly, so a new row's initial state sends no LVN_ITEMCHANGED.
        if (in->mask & LVIF_STATE)
            ApplyState(newItem, in->state, in->stateMask);
        result = at;
        return true;
    }
    case LVM_DELETEITEM:
        if (!item) {
            result = FALSE;
            return true;
        } else {
            NMLISTVIEW nm{};
            nm.iItem = row;
            nm.lParam = static_cast<LPARAM>(item->data(0, kListDataRole).toLongLong());
            // The parent is told while the row still exists, so it can release what the row's data
            // refers to. Its handler may also destroy the list, which is why m_view is tested
            // again before the row is taken out.
            ui::NotifyParent(m_hwnd, &nm.hdr, LVN_DELETEITEM);
            if (m_view)
                delete m_view->takeTopLevelItem(row);
            result = TRUE;
            return true;
        }
    case LVM_DELETEALLITEMS:
        // Removes rows from the end and sends no LVN_DELETEITEM for them, unlike a single delete.
        // An owner whose row data needs releasing must do that itself beforehand.
        while (m_view && m_view->topLevelItemCount() > 0)
            delete m_view->takeTopLevelItem(m_view->topLevelItemCount() - 1);
        result = TRUE;
        return true;
    case LVM_GETITEMCOUNT:
        result = m_view->topLevelItemCount();
        return true;
    case LVM_SETITEMTEXT:
    case LVM_GETITEMTEXT: {
        auto* in = reinterpret_cast<LVITEM*>(lParam);
        // Here the row comes from wParam and only the column from the structure; its iItem is not
        // read. A null text clears the cell.
        if (!item || !in || in->iSubItem < 0 || in->iSubItem >= columns) {
            result = message == LVM_SETITEMTEXT ? FALSE : 0;
            return true;
        }
        if (message == LVM_SETITEMTEXT) {
            item->setText(in->iSubItem, ui::ToQString(in->pszText ? in->pszText : ""));
            result = TRUE;
        } else if (in->cchTextMax < 0) {
            // The layer's own form: pszText is a std::string to fill.
            *reinterpret_cast<std::string*>(in->pszText) = ui::ToStd(item->text(in->iSubItem));
            result = static_cast<LRESULT>(reinterpret_cast<std::string*>(in->pszText)->size());
        } else {
            result = ui::CopyText(ui::ToStd(item->text(in->iSubItem)), static_cast<WPARAM>(in->cchTextMax),
                                  reinterpret_cast<LPARAM>(in->pszText));
        }
        return true;
    }
    case LVM_SETITEM:
    case LVM_GETITEM: {
        auto* in = reinterpret_cast<LVITEM*>(lParam);
        // For these two messages the row is the structure's iItem, and wParam is not read. Only
        // the text follows iSubItem; data, image and state belong to the whole row.
        QTreeWidgetItem* target = in ? Item(in->iItem) : nullptr;
        if (!target) {
            result = FALSE;
            return true;
        }
        if (message == LVM_SETITEM) {
            if ((in->mask & LVIF_TEXT) && in->pszText && in->iSubItem >= 0 && in->iSubItem < columns)
                target->setText(in->iSubItem, ui::ToQString(in->pszText));
            if (in->mask & LVIF_PARAM)
                target->setData(0, kListDataRole, static_cast<qlonglong>(in->lParam));
            if (in->mask & LVIF_IMAGE) {
                target->setData(0, kListImageRole, in->iImage);
                ShowDecorations(target);
            }
            // Setting the state this way does not notify the parent, even if the check box
            // changes; LVM_SETITEMSTATE does.
            if (in->mask & LVIF_STATE)
                ApplyState(target, in->state, in->stateMask);
        } else {
            if (in->mask & LVIF_PARAM)
                in->lParam = static_cast<LPARAM>(target->data(0, kListDataRole).toLongLong());
            if (in->mask & LVIF_IMAGE)
                in->iImage = target->data(0, kListImageRole).toInt();
            if (in->mask & LVIF_STATE) {
                // The state is put together from the view and the row's roles, then cut to the
                // bits asked for. A selected, ticked row gives 0x2002, and with a stateMask of
                // 0xF000 the caller gets 0x2000.
                UINT s = 0;
                if (target->isSelected())
                    s |= LVIS_SELECTED;
                if (m_view->currentItem() == target)
                    s |= LVIS_FOCUSED;
                if (target->data(0, kListDropRole).toBool())
                    s |= LVIS_DROPHILITED;
                s |= INDEXTOSTATEIMAGEMASK(static_cast<UINT>(target->data(0, kListStateImageRole).toInt()));
                s |= INDEXTOOVERLAYMASK(static_cast<UINT>(target->data(0, kListOverlayRole).toInt()));
                in->state = s & in->stateMask;
            }
            if ((in->mask & LVIF_TEXT) && in->pszText && in->iSubItem >= 0 && in->iSubItem < columns)
                ui::CopyText(ui::ToStd(target->text(in->iSubItem)), static_cast<WPARAM>(in->cchTextMax),
                             reinterpret_cast<LPARAM>(in->pszText));
        }
        result = TRUE;
        return true;
    }
    case LVM_SETITEMSTATE: {
        const auto* in = reinterpret_cast<const LVITEM*>(lParam);
        if (!in || (row != -1 && !item)) {
            result = FALSE;
            return true;
        }
        // Row -1 applies the change to the whole list, one ChangeState per row, so the parent can
        // receive a notification for each box that changes.
        for (int i = 0; i < m_view->topLevelItemCount(); ++i)
            if (row == -1 || i == row)
                ChangeState(i, in->state, in->stateMask);
        result = TRUE;
        return true;
    }
    case LVM_GETITEMSTATE: {
        if (!item) {
            result = 0;
            return true;
        }
        // Asks LVM_GETITEM through this same operator, so both messages build the state in one
        // place. The inner call leaves its success flag in result, which is then replaced by the
        // state.
        LVITEM q{};
        q.mask = LVIF_STATE;
        q.iItem = row;
        q.stateMask = static_cast<UINT>(lParam);
        (*this)(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&q), result);
        result = q.state;
        return true;
    }
    case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(lParam);
        result = -1;
        // The search starts after the given row, so -1 begins at the first one and passing each
        // answer back walks the matches until -1 ends the loop. If both flags are set, a row must
        // be selected and focused.
        for (int i = row + 1; i < m_view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = m_view->topLevelItem(i);
            if ((flags & LVNI_SELECTED) && !it->isSelected())
                continue;
            if ((flags & LVNI_FOCUSED) && m_view->currentItem() != it)
                continue;
            result = i;
            break;
        }
        return true;
    }
    case LVM_GETSELECTEDCOUNT:
        result = m_view->selectedItems().size();
        return true;
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // The rectangle is input as well as output: left carries the part wanted and, for a
        // subitem, top carries the column. Both have to be read before the result overwrites them.
        const int column = message == LVM_GETSUBITEMRECT && rect ? rect->top : 0;
        if (!item || !rect || column < 0 || column >= columns) {
            result = FALSE;
            return true;
        }
        const UINT code = static_cast<UINT>(rect->left);
        const QPoint offset = m_view->RowOffset();
        QRect cell = m_view->visualRect(m_view->model()->index(row, column)).translated(offset);
        QRect r = cell;
        // The bounds of an item span its columns, while the bounds of a subitem are just its cell.
        // Icon and label parts exist in column 0 only: with a 16 pixel state area and a 16 pixel
        // icon in a cell at 0, the icon covers 16 to 32 and the label starts at 32. Other requests
        // get the cell.
        if (message == LVM_GETITEMRECT && code == LVIR_BOUNDS) {
            for (int c = 1; c < columns; ++c)
                r = r.united(m_view->visualRect(m_view->model()->index(row, c)).translated(offset));
        } else if (column == 0 && code == LVIR_ICON) {
            r = QRect(cell.left() + StateWidth(), cell.top(), IconWidth(), cell.height());
        } else if (column == 0 && code == LVIR_LABEL) {
            r.setLeft(cell.left() + StateWidth() + IconWidth());
        }
        *rect = ToRect(r);
        result = TRUE;
        return true;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        result = HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam), message == LVM_SUBITEMHITTEST);
        return true;
    case LVM_ENSUREVISIBLE:
        if (item)
            m_view->scrollToItem(item);
        result = item != nullptr;
        return true;
    case LVM_SCROLL:
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() +
                                                static_cast<int>(wParam));
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() +
                                              static_cast<int>(lParam));
        result = TRUE;
        return true;
    case LVM_GETTOPINDEX: {
        QTreeWidgetItem* top = m_view->itemAt(1, 1);
        result = top ? m_view->indexOfTopLevelItem(top) : 0;
        return true;
    }
    case LVM_GETCOUNTPERPAGE: {
        // An empty list has no row to measure, so the font's height plus 2 stands in. The division
        // drops a partly shown row: 200 pixels with rows of 18 give 11.
        const int h = m_view->topLevelItemCount() > 0
                          ? m_view->visualItemRect(m_view->topLevelItem(0)).height()
                          : m_view->fontMetrics().height() + 2;
        result = h > 0 ? m_view->viewport()->height() / h : 0;
        return true;
    }
    case LVM_GETSTRINGWIDTH:
        result = m_view->fontMetrics().horizontalAdvance(
            ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return true;
    case LVM_SORTITEMS:
        result = Sort(reinterpret_cast<const LVSORTCALL*>(lParam));
        return true;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A mask of 0 means the whole style is replaced. From 0x20, setting 0x4 under mask 0x4
        // gives 0x24, but under mask 0 it gives 0x4. The answer is the style before the change.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        result = m_state->exStyle;
        m_state->exStyle = (m_state->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        m_view->infoTips = (m_state->exStyle & LVS_EX_INFOTIP) != 0;
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int i = 0; i < m_view->topLevelItemCount(); ++i)
            ShowDecorations(m_view->topLevelItem(i));
        return true;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        result = m_state->exStyle;
        return true;
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST: {
        // Any kind other than LVSIL_STATE uses the small image slot. The lists are held as plain
        // pointers and not deleted here, so a list must stay alive while it is set. The answer is
        // the pointer held before a set.
        CImageList*& slot = wParam == LVSIL_STATE ? m_state->stateImages : m_state->small;
        result = reinterpret_cast<LRESULT>(slot);
        if (message == LVM_SETIMAGELIST) {
            slot = reinterpret_cast<CImageList*>(lParam);
            if (m_state->small)
                m_view->setIconSize(
                    QSize(m_state->small->GetImageSize().cx, m_state->small->GetImageSize().cy));
            for (int i = 0; i < m_view->topLevelItemCount(); ++i)
                ShowDecorations(m_view->topLevelItem(i));
        }
        return true;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // A click on a heading reaches the parent as the list's own LVN_COLUMNCLICK, with the
        // column in iSubItem and no row. Other notifications are left to the caller.
        if (hdr && hdr->hwndFrom == m_state->header && hdr->code == HDN_ITEMCLICK) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = reinterpret_cast<NMHEADER*>(lParam)->iItem;
            ui::NotifyParent(m_hwnd, &nm.hdr, LVN_COLUMNCLICK);
            result = 0;
            return true;
        }
        return false;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP: {
        // Qt gets the event first, so that the parent's click handler finds the selection already
        // updated.
        ui::EventBridge::PassCurrentToQt(m_hwnd);
        NotifyMouse(message == WM_LBUTTONUP   ? NM_CLICK
                    : message == WM_RBUTTONUP ? NM_RCLICK
                                              : NM_DBLCLK,
                    lParam);
        result = 0;
        return true;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        // The order is the reverse of the mouse's: the parent hears of the key before Qt acts on
        // it, and so still sees the old selection and focus.
        ui::NotifyParent(m_hwnd, &nm.hdr, LVN_KEYDOWN);
        ui::EventBridge::PassCurrentToQt(m_hwnd);
        result = 0;
        return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        result = 0; // the list's own scroll bars move by themselves
        return true;
    case WM_STYLECHANGED: {
        // The lParam holds the new style bits themselves, not a pointer to a structure.
        const DWORD style = static_cast<DWORD>(lParam);
        m_view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
        m_view->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        m_view->viewport()->update();
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace ui
