/*
 * Keeps a fill colour or the hollow mark and turns it into a Qt brush for painting. A brush must
 * be deleted before it can be created anew. The system and stock brushes are made on first request
 * and never freed, so their handles, which are plain object addresses, stay good.
 */
#include "platform/ui/Brush.h"

#include <QColor>

#include <map>
#include <mutex>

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
    // Only the created flag is dropped; the old colour stays, but GetQBrush no longer uses it.
    m_created = false;
    return was ? TRUE : FALSE;
}

QBrush CBrush::GetQBrush() const {
    if (!m_created || m_hollow)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(m_color));
}

HBRUSH GetSysColorBrush(int index) {
    static std::mutex lock;
    static auto* brushes = new std::map<int, CBrush>; // handed out for the life of the process
    if (index < COLOR_SCROLLBAR || index > COLOR_INFOBK)
        return nullptr;
    std::lock_guard guard(lock);
    // Map entries do not move when others are added, so handles given out earlier stay valid. The
    // colour is read when the brush is created, not on later requests.
    CBrush& brush = (*brushes)[index];
    if (!brush.GetSafeHandle())
        brush.CreateSolidBrush(GetSysColor(index));
    return brush;
}

HBRUSH GetStockBrush(int index) {
    struct Stock {
        CBrush white{RGB(255, 255, 255)};
        CBrush ltGray{RGB(192, 192, 192)};
        CBrush gray{RGB(128, 128, 128)};
        CBrush black{RGB(0, 0, 0)};
        CBrush null;
        Stock() { null.CreateHollowBrush(); }
    };
    static auto* stock = new Stock;
    switch (index) {
    case WHITE_BRUSH:
        return stock->white;
    case LTGRAY_BRUSH:
        return stock->ltGray;
    case GRAY_BRUSH:
        return stock->gray;
    case BLACK_BRUSH:
        return stock->black;
    case NULL_BRUSH:
        return stock->null;
    default:
        return nullptr;
    }
}
