/*
 * Paints a one-day ruler with a bar for each stored entry and lets the user move it sideways.
 * Create makes the window and its scroll bar, AddItem and RemoveAllItems change the list of bars,
 * and OnPaint draws from that list. The scroll position links the two handlers: OnHScroll changes
 * it, and OnPaint subtracts it from the x of the hour lines and bars.
 */
#include "source/center/tools/backup/windows/BackupScheduleView.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>
#include <cstdio>

namespace {

// Create and OnPaint both take this strip off the lower edge, so the bars end above the scroll
// bar.
constexpr int kScrollHeight = 14;

} // namespace

CBackupScheduleView::~CBackupScheduleView() {
    DestroyView();
}

BOOL CBackupScheduleView::Create(CWnd* parent, const RECT& rect) {
    m_brush.CreateSolidBrush(kBarColour);
    if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, "BSCHEDULEVIEW", "BScheduleView", WS_CHILD | WS_BORDER | WS_VISIBLE,
                        rect, parent, 0))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // The ruler scrolls by its own bar along the lower edge: 0 to 1440, a page the window's width.
    m_scroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ,
                    CRect(0, client.bottom - kScrollHeight, client.right, client.bottom), this, kScrollId);
    m_nPage = rect.right - rect.left;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = kMinutes;
    info.nPage = static_cast<UINT>(m_nPage);
    info.nPos = 0;
    m_scroll.SetScrollInfo(&info);
    return TRUE;
}

// With redraw false a caller can add several bars and repaint once at the end.
int CBackupScheduleView::AddItem(int tag, int start, int end, int kind, bool redraw) {
    if (kind < 0 || kind > kMaxKind)
        return 0;
    m_bars.push_back({start, end, kind, tag});
    if (redraw && m_hWnd)
        Invalidate(FALSE);
    return 1;
}

void CBackupScheduleView::RemoveAllItems() {
    m_bars.clear();
}

// The handle test lets this run on a view whose window was never made, as the destructor may do.
void CBackupScheduleView::DestroyView() {
    if (m_hWnd)
        DestroyWindow();
    m_pAttached.reset();
    RemoveAllItems();
}

void CBackupScheduleView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int bottom = client.bottom - kScrollHeight;
    // The frame around the ruler and bars in the face colour of the scheme (its active border).
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(0, kRulerHeight, client.Width(), bottom - kRulerHeight, GetSysColor(COLOR_WINDOW));
    dc.MoveTo(0, kRulerHeight);
    dc.LineTo(client.right, kRulerHeight);
    dc.SetBkMode(TRANSPARENT);
    for (int h = 0; h < 24; ++h) {
        // At scroll position 100 the line of 02:00 falls at x = 20 and that of 01:00 at -40,
        // outside the window.
        const int x = 60 * h - m_nPos;
        dc.MoveTo(x, 0);
        dc.LineTo(x, bottom);
        char text[8];
        std::snprintf(text, sizeof text, "%02d:00", h);
        dc.TextOut(x + 5, 5, text);
    }
    for (const Bar& bar : m_bars) {
        const CRect r(bar.start - m_nPos, kBarTop, bar.end - m_nPos, bottom - kBarBottomGap);
        dc.FillRect(&r, &m_brush);
    }
}

void CBackupScheduleView::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
    int next = m_nPos;
    switch (code) {
    case SB_LINELEFT:
        next -= kLineStep;
        break;
    case SB_LINERIGHT:
        next += kLineStep;
        break;
    case SB_PAGELEFT:
        next -= m_nPage;
        break;
    case SB_PAGERIGHT:
        next += m_nPage;
        break;
    case SB_THUMBTRACK:
        next = static_cast<int>(pos);
        break;
    default:
        break;
    }
    // A line step left from 30 gives -20, which becomes 0.
    next = std::clamp(next, 0, kMinutes);
    if (next != m_nPos) {
        m_nPos = next;
        m_scroll.SetScrollPos(m_nPos);
        // Painting at once keeps the ruler in step with the thumb while it is dragged.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    CWnd::OnHScroll(code, pos, scrollBar);
}
