// Where a holder's cell shows its texts over its picture (the cell-text painter draws them):
// caption and time line at the bottom left, the PTZ mark at the top left, and in the search layout
// the watermark proof and the audio mark.
#include "source/center/liveview/windows/PopupImageViewer.h"

#include <algorithm>

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
} // namespace

void CPopupImageViewer::PaintTexts(CDC* dc, const RECT& r, bool largeText,
                                   const CellTextContext& context) const {
    if (!dc)
        return;
    std::string caption, timeLine, ptzMark;
    bool halfWidth = false;
    PlayedMarks played;
    {
        Lock lock(m_lock);
        if (m_needsErase || !m_hasPicture)
            return;
        caption = m_caption;
        timeLine = m_timeLine;
        ptzMark = m_ptzMark;
        halfWidth = m_halfWidth;
        played = m_played;
    }
    const int h = context.currentScreen && largeText ? 18 : 10;
    const int half = halfWidth ? 1 : 0;
    CellTextPlaces p;
    const int left = std::max<int>(r.left, 0);
    p.caption = POINT{left + 5, r.bottom - 2 * h - 5};
    p.timeLine = POINT{left + 5, r.bottom - h - 4};
    p.ptz = POINT{left + 10, r.top + 2};
    p.watermark = POINT{r.right - 110 - 20 * half, r.top + 5};
    p.audio = POINT{r.right - 10 - 20 * half - (largeText ? 40 : 0),
                    r.bottom - h - 10 - (context.skinned && context.division == 16 ? 5 : 0)};
    p.textHeight = h;
    p.textColour = m_site == context.currentSite || context.searchLayout ? kRed : kWhite;
    p.markHeight = h;
    p.marks = context.searchLayout ? CellMarks::Played : CellMarks::Ptz;
    p.watermarkCheck = context.showWatermark;
    p.playbackMoves = context.playbackMoves;
    m_textPainter.Paint(dc, p, CellTexts{caption, timeLine, ptzMark, played});
}
