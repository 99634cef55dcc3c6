/*
 * Holds a pen's style, width and colour and builds a QPen from them on request; a pen must be
 * deleted before it can be created anew.
 */
#include "platform/ui/Pen.h"

#include <QColor>

namespace {
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (m_created)
        return FALSE;
    m_style = style;
    // Widths below 1, such as 0 or -3, become one pixel.
    m_width = width < 1 ? 1 : width;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CPen::DeleteObject() {
    const bool was = m_created;
    m_created = false;
    return was ? TRUE : FALSE;
}

QPen CPen::GetQPen() const {
    // A deleted pen keeps its old values, so the flag decides here that it draws nothing.
    if (!m_created || m_style == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(m_color));
    pen.setWidth(m_width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    switch (m_style) {
    case PS_DASH:
        pen.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
        pen.setStyle(Qt::DotLine);
        break;
    case PS_DASHDOT:
        pen.setStyle(Qt::DashDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}
