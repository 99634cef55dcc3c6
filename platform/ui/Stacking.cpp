#include "platform/ui/Stacking.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ui {
namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t CheckAtom(xcb_connection_t* connection) {
    static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window the property names on window, or none.
xcb_window_t NamedWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    Reply reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    std::memcpy(&named, xcb_get_property_value(reply.get()), sizeof named);
    return named;
}

// What a window manager does on a click: the pressed window comes to the top and takes the keys.
class ClickRaise : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        // Menus and tips stand over everything by themselves; a press reaches a window only when
        // no modal window holds it.
        if (!window || !window->isVisible() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip || WindowManagerRuns())
            return false;
        RaiseWithOwned(window);
        window->activateWindow();
        return false;
    }
};

void RaiseWithOwned(QWidget* window, int depth) {
    window->raise();
    if (depth > 8)
        return;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->parentWidget() &&
            other->parentWidget()->window() == window)
            RaiseWithOwned(other, depth + 1);
}

} // namespace

void RaiseWithOwned(QWidget* window) {
    if (window)
        RaiseWithOwned(window, 0);
}

bool WindowManagerRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = CheckAtom(connection);
    if (!screen || check == XCB_ATOM_NONE)
        return false;
    // A manager that ended may leave the root's property behind: its check window must still
    // exist and name itself.
    const xcb_window_t manager = NamedWindow(connection, screen->root, check);
    return manager != XCB_WINDOW_NONE && NamedWindow(connection, manager, check) == manager;
}

void RaiseOnClickWithoutWindowManager() {
    static QPointer<ClickRaise> filter;
    if (filter || !QApplication::instance())
        return;
    filter = new ClickRaise(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
}

} // namespace ui
