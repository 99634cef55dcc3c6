/*
 * Two maps under one mutex, keyed by the same handle value, hold each window's record and the
 * message target that lends it its handle. Messages the core delivers to a target go on through
 * EventBridge::Deliver under that handle. Qt widgets carry the handle as a property, which leads
 * from a Qt object back to the record. The mutex guards the maps and not the records: a pointer
 * from Register, Data or FromWidget is good only until Unregister.
 */
#include "platform/ui/HandleTable.h"

#include "platform/base/MessageTarget.h"
#include "platform/ui/EventBridge.h"

#include <QVariant>

#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace ui {
namespace {

// Register and AddInputWidget set this property, FromWidget reads it, and Unregister clears it.
const char* const kHandleProperty = "dz_hwnd";

// A window as a target of the message core: its handle is the window's, and what the core
// delivers to it (posted, sent, timers) goes through the window's procedure.
class WindowTarget : public plat::MessageTarget {
public:
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return EventBridge::Deliver(reinterpret_cast<HWND>(static_cast<uintptr_t>(Handle())), message, wParam,
                                    lParam);
    }
};

std::mutex g_lock;
// The records are held by pointer, so the address Register returns stays the same as windows come
// and go.
std::map<uintptr_t, std::unique_ptr<WindowData>> g_windows; // ordered: creation order
std::map<uintptr_t, std::unique_ptr<WindowTarget>> g_targets;

} // namespace

// The core's handles have 32 bits. On a 64-bit build, 0x100000001 would be cut to 1 and could name
// another window, so a value that does not fit becomes 0.
uint32_t HandleTable::TargetOf(HWND hwnd) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    return value > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(value);
}

WindowData* HandleTable::Register(CWnd* wnd, QWidget* widget, HWND parent, int id, DWORD style,
                                  DWORD exStyle) {
    auto data = std::make_unique<WindowData>();
    WindowData* raw = data.get();
    // Made on the UI thread, so the core delivers the window's messages there.
    auto target = std::make_unique<WindowTarget>();
    {
        std::lock_guard g(g_lock);
        // Read before target is moved into the map below, which leaves the local pointer null.
        const uintptr_t value = target->Handle();
        raw->hwnd = reinterpret_cast<HWND>(value);
        g_windows.emplace(value, std::move(data));
        g_targets.emplace(value, std::move(target));
    }
    raw->wnd = wnd;
    raw->widget = widget;
    raw->parent = parent;
    raw->id = id;
    raw->style = style;
    raw->exStyle = exStyle;
    if (widget)
        widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(raw->hwnd)));
    return raw;
}

// Takes the entries out under the lock, so lookups already fail while the rest is torn down. An
// unknown handle is ignored, which makes a second call harmless.
void HandleTable::Unregister(HWND hwnd) {
    std::unique_ptr<WindowData> gone;
    std::unique_ptr<WindowTarget> goneTarget;
    {
        std::lock_guard g(g_lock);
        auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
        if (it == g_windows.end())
            return;
        // Keeps the record alive to the end of the function, as its widgets are still needed after
        // it has left the table.
        gone = std::move(it->second);
        g_windows.erase(it);
        if (auto t = g_targets.find(reinterpret_cast<uintptr_t>(hwnd)); t != g_targets.end()) {
            goneTarget = std::move(t->second);
            g_targets.erase(t);
        }
    }
    // Outside the lock: the core ends the window's timers as the target goes.
    goneTarget.reset();
    // Setting an invalid QVariant removes the property, so late events on these widgets no longer
    // lead to a window.
    if (gone->widget)
        gone->widget->setProperty(kHandleProperty, QVariant());
    for (auto& w : gone->inputWidgets)
        if (w)
            w->setProperty(kHandleProperty, QVariant());
}

bool HandleTable::IsWindow(HWND hwnd) {
    std::lock_guard g(g_lock);
    return g_windows.count(reinterpret_cast<uintptr_t>(hwnd)) != 0;
}

WindowData* HandleTable::Data(HWND hwnd) {
    std::lock_guard g(g_lock);
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == g_windows.end() ? nullptr : it->second.get();
}

CWnd* HandleTable::Window(HWND hwnd) {
    std::lock_guard g(g_lock);
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == g_windows.end() ? nullptr : it->second->wnd;
}

// Looks at obj alone, not at its parents. The stored number goes through Data, so a handle that is
// no longer registered gives null.
WindowData* HandleTable::FromWidget(const QObject* obj) {
    if (!obj)
        return nullptr;
    const QVariant v = obj->property(kHandleProperty);
    if (!v.isValid())
        return nullptr;
    return Data(reinterpret_cast<HWND>(static_cast<uintptr_t>(v.toULongLong())));
}

// Scans all windows in rising handle order. The result is a copy and the lock is released on
// return, so the caller may destroy windows while walking it.
std::vector<HWND> HandleTable::Children(HWND parent) {
    std::vector<HWND> out;
    std::lock_guard g(g_lock);
    for (auto& [value, data] : g_windows)
        if (data->parent == parent)
            out.push_back(data->hwnd);
    return out;
}

// From here on FromWidget answers with this window for the widget too. The window must be
// registered first; otherwise nothing is done.
void HandleTable::AddInputWidget(HWND hwnd, QWidget* widget) {
    WindowData* d = Data(hwnd);
    if (!d || !widget)
        return;
    d->inputWidgets.emplace_back(widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(hwnd)));
}

} // namespace ui
