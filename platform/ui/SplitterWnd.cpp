// CSplitterWnd: the grid of panes, its layout, and the bars dragged by the mouse (the panes follow
// the bar as it moves; the capture keeps the drag while the mouse crosses the panes).
#include "platform/ui/SplitterWnd.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/View.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {
// Panes of one splitter are told apart by id: rows in steps of 16, as the pane ids count.
constexpr int kMaxTracks = 16;
} // namespace

// A 17th column would take the id of the next row's first pane, hence the upper limit. A second
// call is refused once the window exists.
BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
    if (!parent || rows < 1 || cols < 1 || rows > kMaxTracks || cols > kMaxTracks || m_hWnd)
        return FALSE;
    // The tracks are set before the window is created, so that a layout run by a size message
    // already finds the grid.
    m_rows.assign(static_cast<size_t>(rows), Track{});
    m_cols.assign(static_cast<size_t>(cols), Track{});
    CRect client;
    parent->GetClientRect(&client);
    if (!Create(nullptr, nullptr, (style | WS_CHILD) & ~WS_BORDER, client, parent, id))
        return FALSE;
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context) {
    if (!m_hWnd || row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !viewClass ||
        GetPane(row, col))
        return FALSE;
    // Sizes belong to the row and the column, not to the pane, so the last view made in a row
    // decides its height: 100 for column 0, then 150 for column 1, leaves 150.
    m_rows[static_cast<size_t>(row)].ideal = initialSize.cy;
    m_cols[static_cast<size_t>(col)].ideal = initialSize.cx;
    CWnd* wnd = viewClass->CreateObject();
    if (!wnd)
        return FALSE;
    // The document is set before the window is created, so that code run by the creation can reach
    // it.
    if (auto* view = dynamic_cast<CView*>(wnd); view && context)
        view->m_pDocument = context->m_pCurrentDoc;
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                     static_cast<UINT>(IdFromRowCol(row, col)))) {
        delete wnd;
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

// Only stores the sizes; the column changes at the next RecalcLayout. The minimum limits dragging
// in MoveBar, while Distribute goes by the ideal size.
void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
    if (col < 0 || col >= GetColumnCount())
        return;
    m_cols[static_cast<size_t>(col)].ideal = std::max(0, ideal);
    m_cols[static_cast<size_t>(col)].min = std::max(0, min);
}

// The current width is the one the last layout gave, which may differ from the ideal; a column out
// of range answers 0 for both.
void CSplitterWnd::GetColumnInfo(int col, int& current, int& min) const {
    current = min = 0;
    if (col < 0 || col >= GetColumnCount())
        return;
    current = m_cols[static_cast<size_t>(col)].current;
    min = m_cols[static_cast<size_t>(col)].min;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[static_cast<size_t>(row)].ideal = std::max(0, ideal);
    m_rows[static_cast<size_t>(row)].min = std::max(0, min);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
    current = min = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    current = m_rows[static_cast<size_t>(row)].current;
    min = m_rows[static_cast<size_t>(row)].min;
}

// Row 2, column 3 gives AFX_IDW_PANE_FIRST + 35. GetPane finds a pane by this id alone, so
// CreateView must create it with the same one.
int CSplitterWnd::IdFromRowCol(int row, int col) const {
    return static_cast<int>(AFX_IDW_PANE_FIRST) + row * kMaxTracks + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

// Leaves row and col untouched when the window is no pane of this grid.
BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const {
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (wnd && GetPane(r, c) == wnd) {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return TRUE;
            }
    return FALSE;
}

// Hands out the length from the first track on, a bar's width after each but the last. Ideals of
// 100, 50 and 30 in 300 give 100, 50 and 138; in 80 they give 80, 0 and 0. The last track's ideal
// size plays no part.
void CSplitterWnd::Distribute(std::vector<Track>& tracks, int length) {
    int left = std::max(0, length);
    for (size_t i = 0; i < tracks.size(); ++i) {
        Track& t = tracks[i];
        if (i + 1 == tracks.size()) {
            t.current = left;
            break;
        }
        t.current = std::clamp(t.ideal, 0, left);
        left = std::max(0, left - t.current - kBarWidth);
    }
}

// Tracks of 100 and 50 put the third at 162, as a bar of 6 follows each.
int CSplitterWnd::Start(const std::vector<Track>& tracks, int i) {
    int pos = 0;
    for (int k = 0; k < i; ++k)
        pos += tracks[static_cast<size_t>(k)].current + kBarWidth;
    return pos;
}

// Shares the room of two neighbours anew and leaves their sum as it was, so the bars further on
// stay put. With 100 and 194, both at least 40, a pos of 280 is held to 254 and leaves 40. If the
// room is too small for both minimums, the first track's wins. Only ideal sizes are written, so
// RecalcLayout must follow.
void CSplitterWnd::MoveBar(std::vector<Track>& tracks, int i, int pos) {
    Track& before = tracks[static_cast<size_t>(i)];
    Track& after = tracks[static_cast<size_t>(i) + 1];
    const int both = before.current + after.current;
    const int upper = std::max(before.min, both - after.min);
    const int size = std::clamp(pos - Start(tracks, i), before.min, upper);
    before.ideal = size;
    after.ideal = std::max(0, both - size);
}

// Turns ideal sizes into current ones and moves the panes to them. A cell without a pane keeps its
// room, and the repaint redraws the bars at their new places.
void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    Distribute(m_cols, client.Width());
    Distribute(m_rows, client.Height());
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (CWnd* pane = GetPane(r, c))
                pane->MoveWindow(Start(m_cols, c), Start(m_rows, r), m_cols[static_cast<size_t>(c)].current,
                                 m_rows[static_cast<size_t>(r)].current);
    Invalidate();
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// Only x counts, so a bar is hit along its whole height. After a first column of 100, x from 100
// to 105 hits bar 0 and 106 is already the next pane.
int CSplitterWnd::ColumnBarAt(CPoint point) const {
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        const int x = Start(m_cols, c) + m_cols[static_cast<size_t>(c)].current;
        if (point.x >= x && point.x < x + kBarWidth)
            return c;
    }
    return -1;
}

int CSplitterWnd::RowBarAt(CPoint point) const {
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        const int y = Start(m_rows, r) + m_rows[static_cast<size_t>(r)].current;
        if (point.y >= y && point.y < y + kBarWidth)
            return r;
    }
    return -1;
}

void CSplitterWnd::UpdateCursor(CPoint point) {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // During a drag the cursor shows what is dragged, not what lies under the mouse: a column drag
    // that crosses a row bar keeps the column cursor.
    const bool col = m_dragCol >= 0 || (m_dragRow < 0 && ColumnBarAt(point) >= 0);
    const bool row = m_dragRow >= 0 || (m_dragCol < 0 && RowBarAt(point) >= 0);
    if (col && row)
        w->setCursor(Qt::SizeAllCursor);
    else if (col)
        w->setCursor(Qt::SplitHCursor);
    else if (row)
        w->setCursor(Qt::SplitVCursor);
    else
        w->unsetCursor();
}

// Where two bars cross, both indices are set and the drag moves both ways at once.
void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
    m_dragCol = ColumnBarAt(point);
    m_dragRow = RowBarAt(point);
    if (m_dragCol < 0 && m_dragRow < 0) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    UpdateCursor(point);
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
    if (m_dragCol >= 0 || m_dragRow >= 0) {
        // The bar's middle follows the mouse.
        if (m_dragCol >= 0)
            MoveBar(m_cols, m_dragCol, point.x - kBarWidth / 2);
        if (m_dragRow >= 0)
            MoveBar(m_rows, m_dragRow, point.y - kBarWidth / 2);
        // MoveBar measures from current sizes, so each move is laid out before the next one comes.
        RecalcLayout();
    }
    UpdateCursor(point);
    CWnd::OnMouseMove(flags, point);
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
    if (m_dragCol >= 0 || m_dragRow >= 0) {
        // The drag is cleared before the capture is released, so OnCaptureChanged finds nothing
        // left to end and UpdateCursor goes by the bar under the mouse.
        m_dragCol = m_dragRow = -1;
        if (GetCapture() == this)
            ReleaseCapture();
        UpdateCursor(point);
        return;
    }
    CWnd::OnLButtonUp(flags, point);
}

void CSplitterWnd::OnCaptureChanged(CWnd* wnd) {
    // Another window took the mouse: the drag ends where the bar is.
    m_dragCol = m_dragRow = -1;
    CWnd::OnCaptureChanged(wnd);
}

// Bars are drawn from the same positions that ColumnBarAt and RowBarAt test, so a change to one
// must be made in the other.
void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    for (int c = 0; c + 1 < GetColumnCount(); ++c) {
        const int x = Start(m_cols, c) + m_cols[static_cast<size_t>(c)].current;
        CRect bar(x, client.top, x + kBarWidth, client.bottom);
        dc.Draw3dRect(&bar, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    // Row bars come second and so cover the column bars where they cross.
    for (int r = 0; r + 1 < GetRowCount(); ++r) {
        const int y = Start(m_rows, r) + m_rows[static_cast<size_t>(r)].current;
        CRect bar(client.left, y, client.right, y + kBarWidth);
        dc.Draw3dRect(&bar, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}
