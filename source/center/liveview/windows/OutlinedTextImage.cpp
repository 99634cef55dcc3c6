#include "source/center/liveview/windows/OutlinedTextImage.h"

#include "platform/ui/DC.h"
#include "source/center/common/windows/TextDrawing.h"

#include <QPainter>

#include <algorithm>

namespace {
// Where the text is drawn in the scratch image: room for the outline's pixel on each side.
constexpr int kMargin = 2;
} // namespace

void COutlinedTextImage::Draw(CDC* dc, int x, int y, const std::string& text, int height, int width,
                              int weight, COLORREF outlineColor, COLORREF textColor, const char* faceName) {
    if (!dc || x <= 0 || y <= 0 || text.empty())
        return;
    const char* face = faceName ? faceName : "";
    if (text != m_text || height != m_height || width != m_width || weight != m_weight ||
        outlineColor != m_outline || textColor != m_colour || m_face != face) {
        m_text = text;
        m_face = face;
        m_height = height;
        m_width = width;
        m_weight = weight;
        m_outline = outlineColor;
        m_colour = textColor;
        Render();
    }
    if (!m_image.isNull())
        dc->DrawState(CPoint(x + m_offset.x(), y + m_offset.y()), CSize(0, 0), m_image, 0);
}

void COutlinedTextImage::Render() {
    ++m_renders;
    m_image = QImage();
    // A scratch image surely larger than the text: glyphs are at most about twice the font's
    // height wide and high, whatever the face.
    const int cell = std::max(std::abs(m_height), 8) * 2 + 4;
    const int w = static_cast<int>(m_text.size()) * cell + 2 * kMargin;
    const int h = cell + 2 * kMargin;
    QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return;
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        CDC dc(&painter);
        DrawOutlinedText(&dc, kMargin, kMargin, m_text.c_str(), m_height, m_width, m_weight, m_outline,
                         m_colour, m_face.c_str(), TRANSPARENT);
    }
    // Cut to the pixels the text touched.
    int left = w, top = h, right = -1, bottom = -1;
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(row));
        for (int col = 0; col < w; ++col)
            if (qAlpha(line[col]) != 0) {
                left = std::min(left, col);
                right = std::max(right, col);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    }
    if (right < 0)
        return;
    m_image = scratch.copy(left, top, right - left + 1, bottom - top + 1);
    m_offset = QPoint(left - kMargin, top - kMargin);
}
