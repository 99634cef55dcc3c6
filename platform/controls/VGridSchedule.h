// The schedule grid of the maker's controls: three day columns by 24 hour rows, each cell with a
// text and a time value, a selection of any number of cells, and a simple or advanced layout (the
// advanced one shows each cell's time value under its text). A click selects one cell, a click
// with Ctrl adds or removes one, a drag selects a block; the parent then hears message 5030 with
// code 1, 2 or 3, and code 4 (column in the low word of lparam, row in the high word) when a cell's
// time value was changed through SetTimeByUser.
#pragma once

#include "platform/ui/Wnd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr UINT WM_VGRID_NOTIFY = 5030;
inline constexpr WPARAM kVGridClick = 1, kVGridToggle = 2, kVGridDrag = 3, kVGridTime = 4;

// The grid's creation record.
struct tagVGSCS {
    int32_t cellWidth;
    int32_t cellHeight;
    char columnTitle[3][64];
    char fontFace[2][64];
    int32_t fontSize[2][2]; // width, height
    uint8_t reserved[24];
};
static_assert(sizeof(tagVGSCS) == 368);
static_assert(offsetof(tagVGSCS, columnTitle) == 8);
static_assert(offsetof(tagVGSCS, fontFace) == 200);
static_assert(offsetof(tagVGSCS, fontSize) == 328);

class CVGridSchedule : public CWnd {
public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 24;

    CVGridSchedule();
    ~CVGridSchedule() override;

    // Makes the grid at (0, 0) of the parent: an hour column and three day columns of the record's
    // cell size, under a row of column titles whose corner shows the grid's title.
    BOOL Create(const tagVGSCS& cs, CWnd* parent, UINT id = 0);
    // 0 simple, 1 advanced.
    void Expand(int mode);
    int GetExpand() const { return m_expand; }
    void SetItemText(int column, int row, const std::string& text);
    std::string GetItemText(int column, int row) const;
    void SetTime(int column, int row, int32_t value);
    // The cell's time value; negative for none or outside the grid.
    int32_t GetTime(int column, int row) const;
    // Stores a time value as the person's edit and tells the parent (code 4).
    void SetTimeByUser(int column, int row, int32_t value);
    void SetTitle(const std::string& text);
    const std::string& GetTitle() const { return m_title; }
    void ClearSelect();
    // Selects one cell as a click does (adding it when add is set) and tells the parent.
    void SelectItem(int column, int row, bool add);
    bool IsSelected(int column, int row) const;
    // The selected cells in column-major order; false when no more are selected.
    bool GetFirstSelectedItem(int& column, int& row) const;
    bool GetNextSelectedItem(int& column, int& row) const;
    // The client rectangle of a cell.
    CRect CellRect(int column, int row) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    struct Cell {
        std::string text;
        int32_t time = -1;
        bool selected = false;
    };
    bool HitCell(CPoint point, int& column, int& row) const;
    void SelectBlock(int column, int row);
    void Notify(WPARAM code, LPARAM lparam = 0);

    tagVGSCS m_cs{};
    std::array<std::array<Cell, kRows>, kColumns> m_cells{};
    std::string m_title;
    int m_expand = 0;
    bool m_dragging = false;
    bool m_dragged = false;
    int m_anchorColumn = 0, m_anchorRow = 0;
};
