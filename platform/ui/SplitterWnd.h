// CSplitterWnd: a window cut into a fixed grid of panes (rows by columns), each pane a view made
// by class; the bars between the panes are dragged with the mouse to share the room between the
// panes on either side. Row and column sizes are kept as ideal and minimum sizes; the last row
// and column take what is left.
#pragma once

#include "platform/ui/ControlBar.h"
#include "platform/ui/FrameView.h"
#include "platform/ui/Wnd.h"

#include <vector>

inline constexpr DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

class CSplitterWnd : public CWnd {
public:
    // Width of the bar between two panes.
    static constexpr int kBarWidth = 6;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Makes the pane's window of the class with the size as its row's and column's ideal size.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
    void SetColumnInfo(int col, int ideal, int min);
    void GetColumnInfo(int col, int& current, int& min) const;
    void SetRowInfo(int row, int ideal, int min);
    void GetRowInfo(int row, int& current, int& min) const;
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;
    // Places the panes after a change of sizes.
    virtual void RecalcLayout();

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* wnd) override;
    void OnPaint() override;

private:
    struct Track {
        int ideal = 0;
        int min = 0;
        int current = 0;
    };
    // The bar under a point: the index of the row or column before it, or -1.
    int ColumnBarAt(CPoint point) const;
    int RowBarAt(CPoint point) const;
    // Lays a direction out: current sizes from the ideal ones within the length.
    static void Distribute(std::vector<Track>& tracks, int length);
    // Moves the bar after track i to pos (from the start of the area), keeping the tracks on
    // either side at their minimums.
    static void MoveBar(std::vector<Track>& tracks, int i, int pos);
    static int Start(const std::vector<Track>& tracks, int i);
    void UpdateCursor(CPoint point);

    std::vector<Track> m_rows;
    std::vector<Track> m_cols;
    int m_dragRow = -1;
    int m_dragCol = -1;
};
