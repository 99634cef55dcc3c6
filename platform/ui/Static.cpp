/*
 * Shows texts, lines, frames and pictures in a QLabel that is set up from the window's style bits.
 * Creation makes the label, and AttachClass then installs a handler that answers the text and
 * style messages for it. The handler keeps the text as given, apart from what the label displays,
 * so reading it back does not depend on the label. Pictures go to the label directly, without a
 * message.
 */
#include "platform/ui/Static.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/UiThread.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <string>

namespace {

// Runs at creation and again at each style change, so every branch sets the frame shape, the last
// one back to none. The type is one value under SS_TYPEMASK, not a set of flags, and is compared
// whole.
void ApplyStaticStyle(QLabel* label, DWORD style) {
    const DWORD type = style & SS_TYPEMASK;
    Qt::Alignment align = Qt::AlignTop;
    if (style & SS_CENTERIMAGE)
        align = Qt::AlignVCenter;
    if (type == SS_CENTER)
        align |= Qt::AlignHCenter;
    else if (type == SS_RIGHT)
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    label->setAlignment(align);
    // Only left, centred and right texts wrap; SS_CENTERIMAGE keeps them on one line.
    label->setWordWrap(type <= SS_RIGHT && !(style & SS_CENTERIMAGE));
    label->setTextFormat(Qt::PlainText);
    if (type == SS_ETCHEDHORZ) {
        label->setFrameShape(QFrame::HLine);
        label->setFrameShadow(QFrame::Sunken);
    } else if (type == SS_ETCHEDVERT) {
        label->setFrameShape(QFrame::VLine);
        label->setFrameShadow(QFrame::Sunken);
    } else if (type == SS_ETCHEDFRAME) {
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Sunken);
    } else if (type == SS_BLACKFRAME) {
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Plain);
    } else if (style & SS_SUNKEN) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
    } else {
        label->setFrameShape(QFrame::NoFrame);
    }
}

} // namespace

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "STATIC", text, style, rect, parent, id);
}

QWidget* CStatic::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* label = new QLabel(parentWidget);
    ApplyStaticStyle(label, style);
    return label;
}

void CStatic::AttachClass() {
    ui::WindowData* d = Data();
    ui::WatchCtlColor(m_hWnd, d->widget.data(), CTLCOLOR_STATIC);
    QPointer<QLabel> label = qobject_cast<QLabel*>(d->widget.data());
    // The window's text as it was given; the label shows it without its mnemonic marks.
    auto text = std::make_shared<std::string>();
    const HWND hwnd = m_hWnd;
    // The handler shares ownership of the text and watches the label through a QPointer, so once
    // the label is gone it leaves the messages unhandled.
    d->classProc = [label, text, hwnd](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!label)
            return false;
        switch (message) {
        case WM_SETTEXT: {
            *text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            // The style is read at each new text. Without SS_NOPREFIX "&Name" is shown as "Name",
            // while WM_GETTEXT still answers "&Name".
            const ui::WindowData* w = ui::HandleTable::Data(hwnd);
            const bool prefix = !w || !(w->style & SS_NOPREFIX);
            // "&" marks a mnemonic, which is not drawn here.
            label->setText(prefix ? ui::StripPrefix(ui::ToQString(*text)) : ui::ToQString(*text));
            result = TRUE;
            return true;
        }
        case WM_GETTEXT:
            result = ui::CopyText(*text, wParam, lParam);
            return true;
        case WM_GETTEXTLENGTH:
            result = static_cast<LRESULT>(text->size());
            return true;
        case WM_STYLECHANGED:
            ApplyStaticStyle(label, static_cast<DWORD>(lParam));
            result = 0;
            return true;
        default:
            return false;
        }
    };
}

// The bitmap stays the caller's; only its pointer is kept. The label gets a copy of the image, so
// later drawing into the bitmap shows only after another call. A null or empty bitmap clears the
// label, but not the text WM_GETTEXT answers.
CBitmap* CStatic::SetBitmap(CBitmap* bitmap) {
    CBitmap* old = m_bitmap;
    m_bitmap = bitmap;
    const HWND hwnd = m_hWnd;
    ui::OnUiThread([&] {
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (auto* label = d ? qobject_cast<QLabel*>(d->widget.data()) : nullptr) {
            if (bitmap && !bitmap->Image().isNull())
                label->setPixmap(QPixmap::fromImage(bitmap->Image()));
            else
                label->clear();
        }
    });
    return old;
}

// The style is looked up at each click, so SS_NOTIFY may be set or removed later.
void CStatic::OnLButtonUp(UINT, CPoint) {
    Default();
    if (GetStyle() & SS_NOTIFY)
        ui::NotifyCommand(m_hWnd, STN_CLICKED);
}
