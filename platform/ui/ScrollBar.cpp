/*
 * Puts a QScrollBar behind the scroll bar messages, in both directions. User actions arrive as Qt
 * signals and leave as WM_HSCROLL or WM_VSCROLL to the parent; the program's calls go out as SBM_
 * messages, answered by the classProc that AttachClass installs for the widget made in
 * CreateWidget. Position, range and page live in the QScrollBar alone. Its maximum is the last
 * place the thumb can reach, not the end of the program's range, so the range messages convert
 * between the two.
 */
#include "platform/ui/ScrollBar.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"

#include <QPointer>
#include <QScrollBar>

namespace {

void Tell(HWND hwnd, bool vertical, UINT code, int pos) {
    // The window is looked up by its handle at each call; when it has no data or no parent,
    // nothing is sent.
    ui::WindowData* d = ui::HandleTable::Data(hwnd);
    if (d && d->parent)
        ::SendMessage(d->parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                      MAKEWPARAM(code, static_cast<unsigned>(pos)), LparamFromHwnd(hwnd));
}

} // namespace

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SCROLLBAR", nullptr, style, rect, parent, id);
}

QWidget* CScrollBar::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parentWidget);
    bar->setRange(0, 0);
    bar->setPageStep(1);
    return bar;
}

void CScrollBar::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    QPointer<QScrollBar> bar = qobject_cast<QScrollBar*>(d->widget.data());
    const bool vertical = bar->orientation() == Qt::Vertical;
    QObject::connect(bar.data(), &QAbstractSlider::actionTriggered, [hwnd, vertical, bar](int action) {
        if (!bar)
            return;
        if (action == QAbstractSlider::SliderMove) {
            Tell(hwnd, vertical, SB_THUMBTRACK, bar->sliderPosition());
            return;
        }
        // Qt has moved sliderPosition by now but not yet value, and copies the first to the second
        // after this handler. Putting the old position back makes that copy harmless: at 10 with a
        // page of 5, a page down tells the parent 15, and the bar stays at 10 unless the parent
        // moves it.
        const int requested = bar->sliderPosition();
        bar->setSliderPosition(bar->value()); // the parent moves the bar
        Tell(hwnd, vertical, ui::ScrollCode(action), requested);
        Tell(hwnd, vertical, SB_ENDSCROLL, bar->value());
    });
    QObject::connect(bar.data(), &QAbstractSlider::sliderReleased, [hwnd, vertical, bar] {
        if (!bar)
            return;
        // Letting go of the thumb reports the final place first, then the end of the scrolling.
        Tell(hwnd, vertical, SB_THUMBPOSITION, bar->sliderPosition());
        Tell(hwnd, vertical, SB_ENDSCROLL, bar->sliderPosition());
    });
    d->classProc = [bar](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!bar)
            return false;
        const QSignalBlocker block(bar);
        switch (message) {
        case SBM_GETPOS:
            result = bar->value();
            return true;
        case SBM_SETPOS:
            result = bar->value();
            bar->setValue(static_cast<int>(static_cast<intptr_t>(wParam)));
            return true;
        case SBM_GETRANGE:
            // Either pointer may be null when the caller wants one end only.
            if (wParam)
                *reinterpret_cast<int*>(wParam) = bar->minimum();
            if (lParam)
                *reinterpret_cast<int*>(lParam) = bar->maximum() + bar->pageStep() - 1;
            result = 0;
            return true;
        case SBM_SETRANGE:
            bar->setRange(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
            // With a page of 1 the QScrollBar's maximum equals the program's, so no conversion is
            // needed here.
            bar->setPageStep(1);
            result = bar->value();
            return true;
        case SBM_SETSCROLLINFO:
        case SBM_GETSCROLLINFO: {
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!info) {
                result = FALSE;
                return true;
            }
            // The bar's range holds the thumb's whole travel: max - page + 1, as Windows counts.
            if (message == SBM_GETSCROLLINFO) {
                const int page = bar->pageStep();
                info->nMin = bar->minimum();
                info->nMax = bar->maximum() + std::max(page, 1) - 1;
                info->nPage = static_cast<UINT>(page);
                info->nPos = bar->value();
                info->nTrackPos = bar->sliderPosition();
                result = TRUE;
                return true;
            }
            // Fields not named in fMask keep their values, so the program's maximum is worked out
            // with the old page before a new one is read. A range of 0 to 99 with page 10 is held
            // as 0 to 90; a new page of 20 alone turns that into 0 to 80.
            int minPos = bar->minimum(), page = bar->pageStep();
            int maxPos = bar->maximum() + std::max(page, 1) - 1;
            if (info->fMask & SIF_RANGE) {
                minPos = info->nMin;
                maxPos = info->nMax;
            }
            if (info->fMask & SIF_PAGE)
                page = static_cast<int>(info->nPage);
            bar->setPageStep(std::max(page, 1));
            // A page larger than the range leaves the thumb no travel: the maximum stops at the
            // minimum.
            bar->setRange(minPos, std::max(minPos, maxPos - std::max(page, 1) + 1));
            // Comes after the range, so the new position is bounded by the new limits and not the
            // old ones.
            if (info->fMask & SIF_POS)
                bar->setValue(info->nPos);
            result = bar->value();
            return true;
        }
        default:
            return false;
        }
    };
}

int CScrollBar::GetScrollPos() const {
    return static_cast<int>(const_cast<CScrollBar*>(this)->SendMessage(SBM_GETPOS));
}
int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    // Going through intptr_t keeps the sign of a negative position in the unsigned WPARAM; the
    // handler casts back the same way.
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(static_cast<intptr_t>(pos)), redraw));
}
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
    const_cast<CScrollBar*>(this)->SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos),
                                               reinterpret_cast<LPARAM>(maxPos));
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL) {
    // This also sets the page back to 1, so a page wanted with the new range must be given
    // afterwards by SetScrollInfo.
    SendMessage(SBM_SETRANGE, static_cast<WPARAM>(static_cast<intptr_t>(minPos)), maxPos);
}
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
    SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info));
    return info != nullptr;
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (info)
        info->fMask = mask;
    return static_cast<BOOL>(
        const_cast<CScrollBar*>(this)->SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}
