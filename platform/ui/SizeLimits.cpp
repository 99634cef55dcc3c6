// Asking a top-level window for its size limits and holding its widget to them.
#include "platform/ui/SizeLimits.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowData.h"
#include "platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

LONG Bounded(LONG value) {
    return std::clamp<LONG>(value, 0, QWIDGETSIZE_MAX);
}

} // namespace

void QuerySizeLimits(HWND hwnd) {
    WindowData* d = HandleTable::Data(hwnd);
    QWidget* w = d ? d->widget.data() : nullptr;
    if (!w || !w->isWindow() || (d->style & WS_CHILD))
        return;
    // The record starts as the limits the window has now, so a window that does not answer keeps
    // them; the maximised place is the screen's work area.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{work.width(), work.height()};
    mmi.ptMaxPosition = POINT{work.left(), work.top()};
    mmi.ptMinTrackSize = POINT{w->minimumWidth(), w->minimumHeight()};
    mmi.ptMaxTrackSize = POINT{w->maximumWidth(), w->maximumHeight()};
    ::SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The handler may have destroyed the window.
    d = HandleTable::Data(hwnd);
    w = d ? d->widget.data() : nullptr;
    if (!w)
        return;
    // Whatever the handler wrote, the limits stay sizes: never negative, the maximum never below
    // the minimum.
    const QSize least(Bounded(mmi.ptMinTrackSize.x), Bounded(mmi.ptMinTrackSize.y));
    const QSize most = QSize(Bounded(mmi.ptMaxTrackSize.x), Bounded(mmi.ptMaxTrackSize.y)).expandedTo(least);
    if (w->minimumSize() != least)
        w->setMinimumSize(least);
    if (w->maximumSize() != most)
        w->setMaximumSize(most);
}

void KeepOnScreen(QWidget* window) {
    if (!window || !window->isWindow())
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window's position is its frame's.
    const QRect frame = window->frameGeometry();
    QPoint topLeft = frame.topLeft();
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        window->move(topLeft);
}

} // namespace ui
