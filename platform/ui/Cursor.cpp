/*
 * Provides Windows-style cursor handles on top of Qt cursors. LoadCursor makes and caches a
 * cursor, SetCursor records the current handle and shows it on the widget noted by AskForCursor,
 * and RestoreClassCursor gives that widget its own cursor back. They share the cache, the current
 * handle and the noted widget. CWaitCursor stands apart: it uses Qt's application-wide override
 * cursor and leaves that state untouched.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <map>
#include <memory>

namespace {

constexpr const char* kSavedProperty = "dzCursorSaved"; // the widget's own cursor, kept while ours shows

struct CursorData {
    QCursor cursor;
};

// The system's cursors and Qt's shapes that stand for them.
struct SystemCursor {
    UINT id;
    Qt::CursorShape shape;
};
constexpr SystemCursor kSystemCursors[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
};

// Keyed by source and id, so a system cursor and a resource with the same number stay apart. The
// map is allocated once and never destroyed, and no entry is removed, so a handle, which is the
// entry's address, stays valid to the end of the program.
std::map<std::pair<bool, UINT>, std::unique_ptr<CursorData>>& Loaded() {
    static auto* loaded = new std::map<std::pair<bool, UINT>, std::unique_ptr<CursorData>>;
    return *loaded;
}

HCURSOR Handle(CursorData* data) {
    return reinterpret_cast<HCURSOR>(data);
}

// Compares addresses without following the handle, so a null or foreign handle just answers null.
CursorData* Known(HCURSOR cursor) {
    for (auto& [key, data] : Loaded())
        if (Handle(data.get()) == cursor)
            return data.get();
    return nullptr;
}

HCURSOR Load(bool system, UINT id) {
    auto& loaded = Loaded();
    if (auto it = loaded.find({system, id}); it != loaded.end())
        return Handle(it->second.get());
    auto data = std::make_unique<CursorData>();
    if (system) {
        const SystemCursor* found = nullptr;
        for (const SystemCursor& s : kSystemCursors)
            if (s.id == id)
                found = &s;
        if (!found)
            return nullptr;
        data->cursor = QCursor(found->shape);
    } else {
        QImage image;
        // A failed load isn't cached, so the next request tries again.
        if (!image.load(QString::fromStdString(ui::CursorResourcePath(id).string())))
            return nullptr;
        // An image without a HotSpotX text gets its centre: 16 for a width of 32. The other axis
        // is decided separately.
        const int hotX =
            image.text("HotSpotX").isEmpty() ? image.width() / 2 : image.text("HotSpotX").toInt();
        const int hotY =
            image.text("HotSpotY").isEmpty() ? image.height() / 2 : image.text("HotSpotY").toInt();
        data->cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
    }
    CursorData* raw = data.get();
    loaded[{system, id}] = std::move(data);
    return Handle(raw);
}

HCURSOR g_current = nullptr;
QPointer<QWidget> g_mouseWidget; // the widget the mouse last moved over

void Show(QWidget* widget, HCURSOR cursor) {
    if (!widget)
        return;
    // Saved only the first time; a second save would record our cursor as the widget's own. False
    // stands for a widget that had none set.
    if (!widget->property(kSavedProperty).isValid())
        widget->setProperty(kSavedProperty, widget->testAttribute(Qt::WA_SetCursor)
                                                ? QVariant(widget->cursor())
                                                : QVariant(false));
    if (CursorData* data = Known(cursor))
        widget->setCursor(data->cursor);
    else
        widget->setCursor(Qt::BlankCursor);
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return ui::OnUiThread([&] { return Load(instance == nullptr, id); });
}

HCURSOR SetCursor(HCURSOR cursor) {
    return ui::OnUiThread([&] {
        const HCURSOR old = g_current;
        g_current = cursor;
        Show(g_mouseWidget.data(), cursor);
        return old;
    });
}

HCURSOR GetCursor() {
    return ui::OnUiThread([] { return g_current; });
}

CWaitCursor::CWaitCursor() {
    Restore();
}

CWaitCursor::~CWaitCursor() {
    if (m_shown)
        ui::OnUiThread([] { QApplication::restoreOverrideCursor(); });
}

void CWaitCursor::Restore() {
    ui::OnUiThread([this] {
        if (!QApplication::instance())
            return;
        // One object holds at most one override: a repeated call changes it instead of pushing
        // another, so the destructor's single restore balances it.
        if (m_shown)
            QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    });
}

namespace ui {

HCURSOR LoadCursorResource(UINT id) {
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

QCursor CursorOf(HCURSOR cursor) {
    return OnUiThread([&] {
        CursorData* data = Known(cursor);
        return data ? data->cursor : QCursor(Qt::BlankCursor);
    });
}

void AskForCursor(HWND hwnd, QWidget* widget) {
    // Noted before the send, so that a handler calling SetCursor reaches this widget.
    g_mouseWidget = widget;
    ::SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// No handler set a cursor: the widget under the mouse shows its own again.
void RestoreClassCursor(HWND) {
    QWidget* widget = g_mouseWidget.data();
    if (!widget)
        return;
    const QVariant saved = widget->property(kSavedProperty);
    if (!saved.isValid())
        return;
    // An invalid QVariant removes the property, so the next Show saves afresh.
    widget->setProperty(kSavedProperty, QVariant());
    // A saved false fails this test, and the widget goes back to inheriting its parent's cursor.
    if (saved.canConvert<QCursor>() && saved.typeId() == QMetaType::QCursor)
        widget->setCursor(saved.value<QCursor>());
    else
        widget->unsetCursor();
}

} // namespace ui
