// A report list whose cells (all but the first column) can be edited in place: a click on a
// cell of the row that is already selected opens an edit box exactly over the cell; leaving the
// box writes the text back.
#pragma once

#include "platform/ui/ListCtrl.h"

class CEdit;

class CEditListCtrl : public CListCtrl {
public:
    CEditListCtrl();
    // The row under the point and, in report view, the column (-1: no row).
    int HitTestEx(CPoint point, int* column) const;
    // Opens the in-place edit over a cell; null when the cell cannot be edited.
    CEdit* EditSubLabel(int row, int column);

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
};
