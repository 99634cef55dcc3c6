#include "platform/ui/PaintDC.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ThreadCheck.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QPainter>

CPaintDC::CPaintDC(CWnd* wnd) {
    // Only the UI thread paints windows: a worker gets a context that draws nothing and says so.
    if (!ui::IsUiThread()) {
        MarkInvalid();
        ui::ReportThreadFault("a window's paint device context made");
        return;
    }
    ui::WindowData* d = wnd ? ui::HandleTable::Data(wnd->m_hWnd) : nullptr;
    if (d && d->inPaint && d->widget) {
        // Client coordinates start below the band of a menu bar.
        const int band = ui::MenuBand(d->widget.data());
        auto* painter = new QPainter(d->widget.data());
        painter->translate(0, band);
        BeginPainter(painter, true);
        m_ps.rcPaint = CRect(d->paintRect.left(), d->paintRect.top() - band, d->paintRect.right() + 1,
                             d->paintRect.bottom() + 1 - band);
        return;
    }
    m_scratch = new QImage(1, 1, QImage::Format_RGB32);
    BeginPainter(new QPainter(m_scratch), true);
}

CPaintDC::~CPaintDC() {
    EndPainter();
    delete m_scratch;
}
