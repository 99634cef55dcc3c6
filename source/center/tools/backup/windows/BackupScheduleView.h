// CBackupScheduleView, a child window that draws a 24-hour ruler (one pixel a minute) with a bar
// for each backup schedule, scrolled horizontally. The bars' tags and kinds are the host page's.
#pragma once

#include "platform/ui/Brush.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <vector>

class CBackupScheduleView : public CWnd {
public:
    static constexpr int kMinutes = 1440;
    static constexpr int kRulerHeight = 25;
    static constexpr int kBarTop = 33;
    static constexpr int kBarBottomGap = 7;
    static constexpr int kLineStep = 50;
    static constexpr int kMaxKind = 4;
    static constexpr UINT kScrollId = 1;
    static constexpr COLORREF kBarColour = 0xFF0000; // blue

    struct Bar {
        int start;
        int end;
        int kind;
        int tag;
    };

    CBackupScheduleView() = default;
    ~CBackupScheduleView() override;

    BOOL Create(CWnd* parent, const RECT& rect);
    // 1 when added; 0 (nothing added) for a kind outside 0..4.
    int AddItem(int tag, int start, int end, int kind, bool redraw);
    void RemoveAllItems();
    void DestroyView();
    // Anything the host hangs on the view; deleted with it.
    void Attach(std::unique_ptr<CWnd> attached) { m_pAttached = std::move(attached); }
    int GetScrollPosition() const { return m_nPos; }
    const std::vector<Bar>& Bars() const { return m_bars; }

protected:
    void OnPaint() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;

private:
    std::vector<Bar> m_bars;
    CBrush m_brush;
    CScrollBar m_scroll;
    std::unique_ptr<CWnd> m_pAttached;
    int m_nPos = 0;
    int m_nPage = 0;
};
