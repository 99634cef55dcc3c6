// Turns the Qt events of a window's widgets into the window's messages (mouse, keys, painting,
// focus, size, showing, closing) and gives an event back to the widget when the handler asks for
// the default processing. It also keeps the mouse capture and the key state.
#pragma once

#include "platform/ui/WindowData.h"

#include <QObject>
#include <QPoint>

namespace ui {

class EventBridge : public QObject {
public:
    // Starts translating the events of the window's widget.
    static void Attach(WindowData* data, QWidget* widget);
    // Input of another widget belongs to the window too (an item view's viewport).
    static void AttachInput(HWND hwnd, QWidget* widget);
    // Delivers a message to the window's procedure. target and event name the Qt event that the
    // message stands for (Default hands it back); defaulted tells whether that happened.
    static LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, QObject* target = nullptr,
                           QEvent* event = nullptr, bool* defaulted = nullptr);
    // Lets the widget handle the event itself (the default processing of a message).
    static void PassToQt(QObject* target, QEvent* event);
    // Hands the Qt event of the message the window is answering back to its widget, once; false
    // when the message has no Qt event (or it was handed back already).
    static bool PassCurrentToQt(HWND hwnd);

    // Screen position of the last mouse event.
    static QPoint LastMousePosition();
    static HWND Capture();
    static HWND SetCapture(HWND hwnd);
    static bool ReleaseCapture();

    // Top-left of a widget's client area in its own coordinates (inside a frame).
    static QPoint ClientOrigin(const QWidget* widget);
    static UINT VirtualKey(int qtKey);
    static SHORT KeyState(int virtualKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static EventBridge* Instance();
    bool Mouse(WindowData* d, QObject* target, QEvent* event);
    bool Key(WindowData* d, QObject* target, QEvent* event);
    bool Paint(WindowData* d, QObject* target, QEvent* event);
    bool Focus(WindowData* d, QEvent* event);
};

} // namespace ui
