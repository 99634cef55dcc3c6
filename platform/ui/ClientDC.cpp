#include "platform/ui/ClientDC.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OverlayWidget.h"
#include "platform/ui/ThreadCheck.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QPainter>

CClientDC::CClientDC(CWnd* wnd) {
    // Only the UI thread draws on windows: a worker gets a context that draws nothing and says so.
    if (!ui::IsUiThread()) {
        MarkInvalid();
        ui::ReportThreadFault("a window's client device context made");
        return;
    }
    ui::WindowData* d = wnd ? ui::HandleTable::Data(wnd->m_hWnd) : nullptr;
    if (ui::OverlayWidget* overlay = ui::OverlayWidget::For(d)) {
        m_overlay = overlay;
        // Client coordinates start below the band of a menu bar.
        auto* painter = new QPainter(&overlay->Image());
        painter->translate(0, ui::MenuBand(d->widget.data()));
        BeginPainter(painter, true);
        // What a client context draws stays until the area is invalidated, and windows draw the
        // same text there again and again (a clock each second): drawn without smoothing, a text
        // drawn twice is the same as once, as the window system drew it.
        m_aliasedText = true;
        return;
    }
    m_scratch = new QImage(1, 1, QImage::Format_RGB32);
    BeginPainter(new QPainter(m_scratch), true);
}

CClientDC::~CClientDC() {
    EndPainter();
    if (m_overlay)
        m_overlay->update();
    delete m_scratch;
}
