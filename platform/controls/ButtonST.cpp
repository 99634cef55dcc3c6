/*
 * Keeps a picture, six colours and an alignment for an owner-drawn button, and paints them on
 * request. The setters store their value and, where asked and once a window exists, invalidate it;
 * DrawItem then reads the stored state afresh, together with the focus, press and pointer state of
 * that moment. The setters therefore also work before the window is created, and the first paint
 * picks up what they stored.
 */
#include "platform/controls/ButtonST.h"

#include "platform/ui/DC.h"
#include "platform/ui/Font.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the channels are passed
// one by one.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

CButtonST::CButtonST() {
    // The system's face and text colours until the window sets its own.
    m_colors = {RGB(212, 208, 200), RGB(0, 0, 0),       RGB(212, 208, 200),
                RGB(0, 0, 0),       RGB(212, 208, 200), RGB(0, 0, 0)};
}

DWORD CButtonST::SetBitmaps(const QImage& bitmap, COLORREF transparent) {
    if (bitmap.isNull()) {
        m_picture = QImage();
        return 1;
    }
    // Every pixel of the transparent colour is taken out, so that the button's ground shows there.
    QImage picture = bitmap.convertToFormat(QImage::Format_ARGB32);
    // rgb() gives an opaque value, so each pixel's alpha is forced to 0xFF before the comparison:
    // only red, green and blue decide a match.
    const QRgb key = ToQColor(transparent).rgb();
    for (int y = 0; y < picture.height(); ++y) {
        // scanLine detaches the pixels from any image sharing them, so the caller's bitmap stays
        // unchanged.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] | 0xFF000000) == key)
                line[x] = 0;
    }
    m_picture = picture;
    if (m_hWnd)
        Invalidate();
    return 0;
}

DWORD CButtonST::SetColor(int index, COLORREF color, BOOL repaint) {
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return 1;
    m_colors[static_cast<size_t>(index)] = color;
    if (repaint && m_hWnd)
        Invalidate();
    return 0;
}

// An index out of range gives 0, which is also the value of black.
COLORREF CButtonST::GetColor(int index) const {
    return index >= 0 && index < BTNST_MAX_COLORS ? m_colors[static_cast<size_t>(index)] : 0;
}

void CButtonST::SetAlign(int align, BOOL repaint) {
    // Any value but ST_ALIGN_VERT becomes horizontal, so DrawItem has just two layouts to handle.
    m_align = align == ST_ALIGN_VERT ? ST_ALIGN_VERT : ST_ALIGN_HORIZ;
    if (repaint && m_hWnd)
        Invalidate();
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !dis->pDC)
        return;
    CDC* dc = dis->pDC;
    const CRect r(dis->rcItem);
    const bool focused = (dis->itemState & ODS_FOCUS) != 0;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const QWidget* widget = GetWidget();
    const bool over = widget && widget->underMouse();
    // Focus wins over the pointer. Each text slot follows its background slot, so a focused button
    // takes slot 4 for the ground and 5 for the text.
    const int bk = focused ? BTNST_COLOR_BK_FOCUS : over ? BTNST_COLOR_BK_IN : BTNST_COLOR_BK_OUT;
    const COLORREF text = m_colors[static_cast<size_t>(bk + 1)];
    dc->FillSolidRect(&r, m_colors[static_cast<size_t>(bk)]);

    // A pressed button sinks by a pixel and shows a sunken edge; a raised one its light edge.
    const int shift = pressed ? 1 : 0;
    if (pressed)
        dc->Draw3dRect(&r, RGB(0, 0, 0), RGB(128, 128, 128));
    else
        dc->Draw3dRect(&r, RGB(96, 112, 132), RGB(0, 0, 0));

    // The font is selected before the caption is measured, as the layout depends on its extent.
    CFont* oldFont = dc->SelectObject(GetFont());
    const std::string caption = GetWindowText();
    const CSize textSize = caption.empty() ? CSize(0, 0) : dc->GetTextExtent(caption);
    const QSize pictureSize = m_picture.isNull() ? QSize(0, 0) : m_picture.size();
    CRect textRect = r;
    if (m_align == ST_ALIGN_VERT) {
        // The picture and the caption below it, together centred in the button.
        const int gap = pictureSize.isEmpty() || caption.empty() ? 0 : kGap;
        const int height = pictureSize.height() + gap + textSize.cy;
        // In a button 60 high, a picture of 32, a gap of 2 and text of 13 make 47, so the picture
        // starts at 6 and the caption at 40. Content higher than the button starts at its top
        // edge.
        const int top = r.top + std::max(0, (r.Height() - height) / 2) + shift;
        if (!m_picture.isNull() && dc->Painter())
            dc->Painter()->drawImage(r.left + (r.Width() - pictureSize.width()) / 2 + shift, top, m_picture);
        textRect = CRect(r.left + shift, top + pictureSize.height() + gap, r.right + shift,
                         top + pictureSize.height() + gap + textSize.cy);
    } else {
        const int gap = pictureSize.isEmpty() || caption.empty() ? 0 : kGap;
        const int width = pictureSize.width() + gap + textSize.cx;
        const int left = r.left + std::max(0, (r.Width() - width) / 2) + shift;
        if (!m_picture.isNull() && dc->Painter())
            dc->Painter()->drawImage(left, r.top + (r.Height() - pictureSize.height()) / 2 + shift,
                                     m_picture);
        textRect = CRect(left + pictureSize.width() + gap, r.top + shift, r.right + shift, r.bottom + shift);
    }
    if (!caption.empty()) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(IsWindowEnabled() ? text : RGB(128, 128, 128));
        dc->DrawText(caption, &textRect,
                     DT_SINGLELINE | DT_VCENTER | (m_align == ST_ALIGN_VERT ? DT_CENTER : DT_LEFT));
    }
    if (focused) {
        // The focus frame is taken from the unshifted rectangle, so it stays put while the content
        // sinks.
        CRect inner = r;
        inner.DeflateRect(3, 3);
        dc->DrawFocusRect(&inner);
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}
