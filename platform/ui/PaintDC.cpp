#include "platform/ui/PaintDC.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Wnd.h"

#include <QPainter>

CPaintDC::CPaintDC(CWnd* wnd) {
    ui::WindowData* d = wnd ? ui::HandleTable::Data(wnd->m_hWnd) : nullptr;
    if (d && d->inPaint && d->widget) {
        BeginPainter(new QPainter(d->widget.data()), true);
        m_ps.rcPaint = CRect(d->paintRect.left(), d->paintRect.top(), d->paintRect.right() + 1,
                             d->paintRect.bottom() + 1);
        return;
    }
    m_scratch = new QImage(1, 1, QImage::Format_RGB32);
    BeginPainter(new QPainter(m_scratch), true);
}

CPaintDC::~CPaintDC() {
    EndPainter();
    delete m_scratch;
}
