#include "source/center/common/windows/ProgressGauge.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>

CProgressGauge::CProgressGauge() = default;

CProgressGauge::~CProgressGauge() = default;

// A window of the gauge's own class: it redraws on resizing and has no background brush.
BOOL CProgressGauge::Create(DWORD exStyle, const char* caption, DWORD style, const RECT& rect, CWnd* parent,
                            UINT id) {
    return CreateEx(exStyle, "ProgressGauge", caption, style, rect, parent, id);
}

void CProgressGauge::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    Invalidate(TRUE);
}

int CProgressGauge::SetPos(int pos) {
    const int old = m_nPos;
    m_nPos = pos;
    Invalidate(pos == 0 ? TRUE : FALSE);
    return old;
}

void CProgressGauge::StepIt() {
    ++m_nPos;
    if (static_cast<unsigned>(m_nUpper) < static_cast<unsigned>(m_nPos))
        m_nPos = m_nLower;
    Invalidate(FALSE);
}

BOOL CProgressGauge::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    return TRUE;
}

void CProgressGauge::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // An empty range, or a position outside it, would make no sensible bar: the bar stays within
    // the window and is empty for an empty range.
    double fraction = 0.0;
    if (m_nUpper != m_nLower)
        fraction = static_cast<double>(m_nPos - m_nLower) / static_cast<double>(m_nUpper - m_nLower);
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int barWidth = static_cast<int>(client.Width() * fraction);
    const CRect bar(client.left, client.top, client.left + barWidth, client.bottom);
    const CRect rest(client.left + barWidth, client.top, client.right, client.bottom);
    dc.FillSolidRect(&bar, GetSysColor(COLOR_HIGHLIGHT));
    dc.SetBkMode(TRANSPARENT);
    // The text lies over the whole window; each part is drawn where it is clipped. Without the
    // single-line flag the bottom flag has no effect: the text sits at the top.
    CRect text(client);
    dc.SaveDC();
    dc.IntersectClipRect(&bar);
    dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc.DrawText(m_strText, &text, DT_CENTER | DT_BOTTOM);
    dc.RestoreDC(-1);
    dc.SaveDC();
    dc.IntersectClipRect(&rest);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(m_strText, &text, DT_CENTER | DT_BOTTOM);
    dc.RestoreDC(-1);
}
