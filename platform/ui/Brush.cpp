#include "platform/ui/Brush.h"

#include <QColor>

namespace {
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (m_created)
        return FALSE;
    m_color = color;
    m_hollow = false;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateHollowBrush() {
    if (m_created)
        return FALSE;
    m_hollow = true;
    m_created = true;
    return TRUE;
}

BOOL CBrush::DeleteObject() {
    const bool was = m_created;
    m_created = false;
    return was ? TRUE : FALSE;
}

QBrush CBrush::GetQBrush() const {
    if (!m_created || m_hollow)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(m_color));
}
