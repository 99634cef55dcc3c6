/*
 * Shows a grid of cells, one row for each hour, in a child window, and lets the person select
 * cells with the mouse. Mouse input is turned into a cell by its position, changes the selected
 * flags kept in the cells and asks for a repaint; painting reads only that stored state. A drag
 * runs from button down through moves to button up, sharing the anchor cell and the two drag
 * flags. The parent hears of selections and of times set by the user through a notification
 * message, and can then read the cells back.
 */
#include "platform/controls/VGridSchedule.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>
#include <cstdio>

namespace {

// Above the cells: one row of column titles, with the grid title in its corner over the hours.
constexpr int kHeaderRows = 1;

// Guards the cell array: the methods that take a cell from outside check it here before indexing.
bool InGrid(int column, int row) {
    return column >= 0 && column < CVGridSchedule::kColumns && row >= 0 && row < CVGridSchedule::kRows;
}

} // namespace

CVGridSchedule::CVGridSchedule() = default;
CVGridSchedule::~CVGridSchedule() = default;

BOOL CVGridSchedule::Create(const tagVGSCS& cs, CWnd* parent, UINT id) {
    m_cs = cs;
    // The minimums also keep the sizes above zero, which matters because mouse positions are
    // divided by them.
    m_cs.cellWidth = std::max(cs.cellWidth, 8);
    m_cs.cellHeight = std::max(cs.cellHeight, 6);
    // One extra column holds the hours and one extra row the titles, so the window fits the grid
    // exactly.
    const CRect rect(0, 0, m_cs.cellWidth * (kColumns + 1), m_cs.cellHeight * (kRows + kHeaderRows));
    return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CVGridSchedule::Expand(int mode) {
    m_expand = mode ? 1 : 0;
    // Before the window exists only the state is kept; the first paint picks it up.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVGridSchedule::SetItemText(int column, int row, const std::string& text) {
    // Setting the same text again costs no repaint.
    if (!InGrid(column, row) || m_cells[column][row].text == text)
        return;
    m_cells[column][row].text = text;
    if (m_hWnd)
        Invalidate(FALSE);
}

std::string CVGridSchedule::GetItemText(int column, int row) const {
    return InGrid(column, row) ? m_cells[column][row].text : std::string();
}

void CVGridSchedule::SetTime(int column, int row, int32_t value) {
    if (!InGrid(column, row))
        return;
    m_cells[column][row].time = value;
    // Times are visible only in expanded mode, so otherwise there is nothing to redraw.
    if (m_hWnd && m_expand)
        Invalidate(FALSE);
}

int32_t CVGridSchedule::GetTime(int column, int row) const {
    // -1 stands for no time; painting likewise leaves out negative values.
    return InGrid(column, row) ? m_cells[column][row].time : -1;
}

void CVGridSchedule::SetTimeByUser(int column, int row, int32_t value) {
    if (!InGrid(column, row))
        return;
    SetTime(column, row, value);
    // The row goes in the high word and the column in the low one: column 3, row 10 is sent as
    // 655363. The time is stored first, so a parent that reads it back while handling the message
    // gets the new value.
    Notify(kVGridTime, static_cast<LPARAM>((row << 16) | (column & 0xFFFF)));
}

void CVGridSchedule::SetTitle(const std::string& text) {
    m_title = text;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVGridSchedule::ClearSelect() {
    for (auto& column : m_cells)
        for (Cell& cell : column)
            cell.selected = false;
    if (m_hWnd)
        Invalidate(FALSE);
}

// With add the cell is toggled and the others stay; without it the cell becomes the only one
// selected. The parent is notified even when the program makes the call.
void CVGridSchedule::SelectItem(int column, int row, bool add) {
    if (!InGrid(column, row))
        return;
    if (add) {
        m_cells[column][row].selected = !m_cells[column][row].selected;
    } else {
        ClearSelect();
        m_cells[column][row].selected = true;
    }
    if (m_hWnd)
        Invalidate(FALSE);
    Notify(add ? kVGridToggle : kVGridClick);
}

bool CVGridSchedule::IsSelected(int column, int row) const {
    return InGrid(column, row) && m_cells[column][row].selected;
}

bool CVGridSchedule::GetFirstSelectedItem(int& column, int& row) const {
    column = 0;
    // Row -1 places the search just before the first cell, so that cell is examined too.
    row = -1;
    return GetNextSelectedItem(column, row);
}

bool CVGridSchedule::GetNextSelectedItem(int& column, int& row) const {
    int c = std::clamp(column, 0, kColumns);
    // The search resumes after the given cell, down the column and then from the top of the next.
    // From the last row of column 2 it goes on at column 3, row 0. When nothing is left, the
    // caller's values stay unchanged.
    int r = row + 1;
    for (; c < kColumns; ++c, r = 0)
        for (; r < kRows; ++r)
            if (m_cells[c][r].selected) {
                column = c;
                row = r;
                return true;
            }
    return false;
}

CRect CVGridSchedule::CellRect(int column, int row) const {
    // Shifted by one column for the hours: with cells 60 wide, column 2 spans 180 to 240.
    const int x = (column + 1) * m_cs.cellWidth;
    const int y = (row + kHeaderRows) * m_cs.cellHeight;
    return CRect(x, y, x + m_cs.cellWidth, y + m_cs.cellHeight);
}

bool CVGridSchedule::HitCell(CPoint point, int& column, int& row) const {
    // A point on the titles or hours leaves the outputs untouched; one past the last cell sets
    // them but still returns false.
    if (point.x < m_cs.cellWidth || point.y < kHeaderRows * m_cs.cellHeight)
        return false;
    column = point.x / m_cs.cellWidth - 1;
    row = point.y / m_cs.cellHeight - kHeaderRows;
    return InGrid(column, row);
}

void CVGridSchedule::SelectBlock(int column, int row) {
    const int c0 = std::min(column, m_anchorColumn), c1 = std::max(column, m_anchorColumn);
    const int r0 = std::min(row, m_anchorRow), r1 = std::max(row, m_anchorRow);
    // Every cell is set anew, so the block also shrinks when the pointer returns. From anchor (4,
    // 6) to (2, 9) it covers columns 2 to 4 and rows 6 to 9.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            m_cells[c][r].selected = c >= c0 && c <= c1 && r >= r0 && r <= r1;
    Invalidate(FALSE);
}

void CVGridSchedule::Notify(WPARAM code, LPARAM lparam) {
    // SendMessage returns only after the parent has handled the message, so the grid's state must
    // be complete before this call.
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
        parent->SendMessage(WM_VGRID_NOTIFY, code, lparam);
}

void CVGridSchedule::OnLButtonDown(UINT flags, CPoint point) {
    int column = 0, row = 0;
    if (!HitCell(point, column, row))
        return;
    // A click with Control held toggles at once and starts no drag, so the button's release sends
    // no second notification.
    if (flags & MK_CONTROL) {
        SelectItem(column, row, true);
        return;
    }
    m_anchorColumn = column;
    m_anchorRow = row;
    m_dragging = true;
    m_dragged = false;
    // Capture keeps moves and the release coming when the pointer leaves the window; without it a
    // drag could miss its end.
    SetCapture();
    ClearSelect();
    m_cells[column][row].selected = true;
}

void CVGridSchedule::OnMouseMove(UINT, CPoint point) {
    if (!m_dragging)
        return;
    // Outside the cells the block keeps to the nearest cell.
    const int column = std::clamp(static_cast<int>(point.x / m_cs.cellWidth) - 1, 0, kColumns - 1);
    const int row = std::clamp(static_cast<int>(point.y / m_cs.cellHeight) - kHeaderRows, 0, kRows - 1);
    // Once set, this stays set until the next press, so returning to the anchor cell still ends as
    // a drag.
    if (column != m_anchorColumn || row != m_anchorRow)
        m_dragged = true;
    if (m_dragged)
        SelectBlock(column, row);
}

void CVGridSchedule::OnLButtonUp(UINT, CPoint) {
    if (!m_dragging)
        return;
    // The drag is ended and the capture given up before the parent is told, so its handler finds
    // the grid at rest.
    m_dragging = false;
    ReleaseCapture();
    Notify(m_dragged ? kVGridDrag : kVGridClick);
}

BOOL CVGridSchedule::OnEraseBkgnd(CDC*) {
    // Painting fills the whole client area, so no separate erase is needed.
    return TRUE;
}

void CVGridSchedule::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF back = RGB(255, 255, 255), header = RGB(212, 208, 200), line = RGB(128, 128, 128);
    const COLORREF selected = RGB(49, 106, 197);
    dc.FillSolidRect(&client, back);
    dc.SetBkMode(TRANSPARENT);
    const int w = m_cs.cellWidth, h = m_cs.cellHeight;
    CRect title(0, 0, w, h);
    dc.FillSolidRect(&title, header);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(m_title, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int c = 0; c < kColumns; ++c) {
        CRect cell(w * (c + 1), 0, w * (c + 2), h);
        dc.FillSolidRect(&cell, header);
        dc.DrawText(m_cs.columnTitle[c], &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int r = 0; r < kRows; ++r) {
        CRect hour(0, (r + kHeaderRows) * h, w, (r + kHeaderRows + 1) * h);
        dc.FillSolidRect(&hour, header);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00", r);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText(text, &hour, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        for (int c = 0; c < kColumns; ++c) {
            const Cell& cell = m_cells[c][r];
            CRect rect = CellRect(c, r);
            if (cell.selected)
                dc.FillSolidRect(&rect, selected);
            dc.SetTextColor(cell.selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            std::string text2 = cell.text;
            // In expanded mode a cell with text "A" and time 30 reads "A (30)".
            if (m_expand && cell.time >= 0)
                text2 += " (" + std::to_string(cell.time) + ")";
            dc.DrawText(text2, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // The lines come last so the cell fills don't cover them. The final one would fall just
    // outside the client area, at its full width or height, and is pulled back by one pixel.
    for (int c = 0; c <= kColumns + 1; ++c)
        dc.FillSolidRect(std::min(c * w, client.right - 1), 0, 1, client.bottom, line);
    for (int r = 0; r <= kRows + kHeaderRows; ++r)
        dc.FillSolidRect(0, std::min(r * h, client.bottom - 1), client.right, 1, line);
}
