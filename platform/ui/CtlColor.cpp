#include "platform/ui/CtlColor.h"

#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The colours a control of each kind starts from: what its parent sees on the device context
// before changing anything.
struct KindDefaults {
    UINT kind;
    int text;
    int back;
};
constexpr KindDefaults kDefaults[] = {
    {CTLCOLOR_EDIT, COLOR_WINDOWTEXT, COLOR_WINDOW},    {CTLCOLOR_LISTBOX, COLOR_WINDOWTEXT, COLOR_WINDOW},
    {CTLCOLOR_BTN, COLOR_BTNTEXT, COLOR_BTNFACE},       {CTLCOLOR_STATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE},
    {CTLCOLOR_SCROLLBAR, COLOR_BTNTEXT, COLOR_BTNFACE},
};

// Asks the parent on every paint of the control and puts the answer on the widget's palette. The
// palette changes only when the answer does, so the repaint a change causes settles at once.
class CtlColorWatch : public QObject {
public:
    CtlColorWatch(HWND hwnd, QWidget* widget, UINT kind) : QObject(widget), m_hwnd(hwnd), m_kind(kind) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        WindowData* d = HandleTable::Data(m_hwnd);
        if (!widget || !d || d->widget.data() != widget || !d->parent)
            return false;
        int text = COLOR_WINDOWTEXT, back = COLOR_BTNFACE;
        for (const KindDefaults& k : kDefaults)
            if (k.kind == m_kind) {
                text = k.text;
                back = k.back;
            }
        CDC dc;
        dc.SetTextColor(GetSysColor(text));
        dc.SetBkColor(GetSysColor(back));
        dc.SetBkMode(OPAQUE);
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessage(
            d->parent, WM_CTLCOLORMSGBOX + m_kind, reinterpret_cast<WPARAM>(&dc), LparamFromHwnd(m_hwnd)));
        if (!HandleTable::IsWindow(m_hwnd))
            return false;
        Apply(widget, brush ? CBrush::FromHandle(brush) : nullptr, dc);
        return false;
    }

private:
    void Apply(QWidget* widget, const CBrush* brush, const CDC& dc) {
        if (!brush) {
            if (m_applied) {
                m_applied = false;
                widget->setAutoFillBackground(m_ownFill);
                widget->setPalette(QPalette());
            }
            return;
        }
        if (!m_applied) {
            m_applied = true;
            m_ownFill = widget->autoFillBackground();
        }
        QPalette palette = widget->palette();
        const QColor text = ToQColor(dc.GetTextColor());
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
                palette.setColor(group, role, text);
        const bool fill = !brush->IsHollow();
        const QColor back = fill ? ToQColor(brush->Color()) : QColor(Qt::transparent);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            palette.setColor(role, back);
        // Statics and buttons are filled before they draw; edits and lists fill their own base.
        const bool ownFill = m_kind == CTLCOLOR_STATIC || m_kind == CTLCOLOR_BTN;
        if (ownFill && fill) {
            // This paint already had its background drawn: fill it here, under the text.
            QPainter painter(widget);
            painter.fillRect(widget->rect(), back);
        }
        if (ownFill)
            widget->setAutoFillBackground(fill);
        if (palette != widget->palette())
            widget->setPalette(palette);
    }

    HWND m_hwnd;
    UINT m_kind;
    bool m_applied = false;
    bool m_ownFill = false;
};

} // namespace

void WatchCtlColor(HWND control, QWidget* widget, UINT kind) {
    if (!control || !widget)
        return;
    if (WindowData* d = HandleTable::Data(control))
        d->ctlColor = static_cast<int>(kind);
    new CtlColorWatch(control, widget, kind);
}

} // namespace ui
