// The texts a holder's cell shows over its picture: caption and time line at the bottom left, the
// PTZ mark at the top left, and in the search layout the watermark proof and the audio mark.
#include "source/center/liveview/windows/PopupImageViewer.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"

#include <algorithm>

namespace {
constexpr uint32_t IDS_CELL_FONT = 62025;
constexpr uint32_t IDS_WATERMARKED = 65373;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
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
    const std::string face = LoadResString(IDS_CELL_FONT);
    const int h = context.currentScreen && largeText ? 18 : 10;
    const COLORREF colour = m_site == context.currentSite || context.searchLayout ? kRed : kWhite;
    const int left = std::max<int>(r.left, 0);
    auto& texts = m_textImages;
    texts[kTextCaption].Draw(dc, left + 5, r.bottom - 2 * h - 5, caption, h, 0, 600, kBlack, colour,
                             face.c_str());
    texts[kTextTimeLine].Draw(dc, left + 5, r.bottom - h - 4, timeLine, h, 0, 600, kBlack, colour,
                              face.c_str());
    if (!context.searchLayout) {
        texts[kTextPtz].Draw(dc, left + 10, r.top + 2, ptzMark, h, 0, 600, kBlack, kGreen, face.c_str());
        return;
    }
    const int half = halfWidth ? 1 : 0;
    if (context.showWatermark && (played.watermark == 0 || played.watermark == 1))
        texts[kTextWatermark].Draw(dc, r.right - 110 - 20 * half, r.top + 5, LoadResString(IDS_WATERMARKED),
                                   h, 0, 400, kBlack, played.watermark == 0 ? kGreen : kRed, face.c_str());
    if (played.audioPlays) {
        int y = r.bottom - h - 10;
        if (context.skinned && context.division == 16)
            y -= 5;
        texts[kTextAudio].Draw(dc, r.right - 10 - 20 * half - (largeText ? 40 : 0), y, "A", h, 0, 600, kBlack,
                               colour, face.c_str());
    }
}
