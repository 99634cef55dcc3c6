/*
 * Turns clicks on a report list into in-place edits of its cells. OnLButtonDown asks HitTestEx for
 * the row and column, then either selects the row or lets EditSubLabel lay a CInPlaceEdit over the
 * cell. When that box loses the focus it sends LVN_ENDLABELEDIT to the list's parent, and the
 * handler mapped in the constructor stores the text once the notice is reflected back. The notice
 * carries its own row and column, so the list keeps no record of an open edit.
 */
#include "source/center/common/windows/EditListCtrl.h"

#include "source/center/common/windows/InPlaceEdit.h"

namespace {

// A column this narrow or narrower is never edited.
constexpr int kNarrowestEditable = 4;

} // namespace

CEditListCtrl::CEditListCtrl() {
    // The end of an edit comes back to the list: a text that is not null goes into the cell.
    MapNotifyReflect(LVN_ENDLABELEDIT, [this](NMHDR* hdr, LRESULT* result) {
        // After Escape the text is null and the cell keeps its old content; an empty string is not
        // null and clears the cell.
        const LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(hdr)->item;
        if (item.pszText)
            SetItemText(item.iItem, item.iSubItem, item.pszText);
        *result = 0;
    });
}

int CEditListCtrl::HitTestEx(CPoint point, int* column) const {
    int row = HitTest(point, nullptr);
    if (column)
        *column = 0;
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return row;
    // Walks the visible rows by their full bounds. An empty list gives bottom -1, so the loop is
    // skipped and the answer is -1.
    row = GetTopIndex();
    const int bottom = std::min(row + GetCountPerPage(), GetItemCount() - 1);
    CHeaderCtrl* header = const_cast<CEditListCtrl*>(this)->GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    for (; row <= bottom; ++row) {
        CRect rect;
        if (!GetItemRect(row, &rect, LVIR_BOUNDS) || !rect.PtInRect(point))
            continue;
        for (int c = 0; c < columns; ++c) {
            const int width = GetColumnWidth(c);
            // Both edges count, so a shared border belongs to the left column: with widths 100 and
            // 50 from x 0, x = 100 gives column 0 and x = 120 gives column 1.
            if (point.x >= rect.left && point.x <= rect.left + width) {
                if (column)
                    *column = c;
                return row;
            }
            rect.left += width;
        }
    }
    return -1;
}

CEdit* CEditListCtrl::EditSubLabel(int row, int column) {
    // Comes before the row's rectangle is read, because it may scroll the list.
    if (!EnsureVisible(row, TRUE))
        return nullptr;
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    if (column < 0 || column >= columns || GetColumnWidth(column) <= kNarrowestEditable)
        return nullptr;
    int offset = 0;
    for (int c = 0; c < column; ++c)
        offset += GetColumnWidth(c);
    CRect rect, client;
    GetItemRect(row, &rect, LVIR_BOUNDS);
    GetClientRect(&client);
    if (offset + rect.left < 0 || offset + rect.left > client.right) {
        const CSize size(offset + rect.left, 0);
        Scroll(size);
        rect.left -= size.cx;
    }
    LVCOLUMN col{LVCF_FMT, 0, 0, nullptr, 0, 0};
    GetColumn(column, &col);
    const DWORD align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? ES_RIGHT
                        : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? ES_CENTER
                                                                          : ES_LEFT;
    rect.left += offset + 4;
    // A cell starting at 100 with width 80 gives a box from 104 to 181, cut at the client edge.
    rect.right = rect.left + GetColumnWidth(column) - 3;
    if (rect.right > client.right)
        rect.right = client.right;
    // Once created, the box deletes itself when its window goes, so a caller must not delete the
    // returned pointer.
    auto* edit = new CInPlaceEdit(row, column, GetItemText(row, column));
    if (!edit->Create(WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align, rect, this,
                      CInPlaceEdit::kId)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

// A click on a cell of the row that was already selected edits it; any other click selects.
void CEditListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    int column = 0;
    // Taken before the base handler runs, since that one may select the row and make a first click
    // look like a second.
    const int before = HitTestEx(point, &column);
    const bool wasSelected = before >= 0 && (GetItemState(before, LVIS_SELECTED) & LVIS_SELECTED);
    CListCtrl::OnLButtonDown(flags, point);
    const int row = HitTestEx(point, &column);
    if (row == -1)
        return;
    if (wasSelected && row == before && column > 0)
        EditSubLabel(row, column);
    else
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Scrolling takes the focus first, which ends an edit in progress.
void CEditListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (CWnd::GetFocus() != this)
        SetFocus();
    CListCtrl::OnHScroll(code, pos, bar);
}

void CEditListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    // The box was placed for the cell's position when it opened, so the focus change must store
    // the text and destroy it before the rows move.
    if (CWnd::GetFocus() != this)
        SetFocus();
    CListCtrl::OnVScroll(code, pos, bar);
}
