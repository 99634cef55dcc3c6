/*
 * Puts a QSlider behind the trackbar messages. A user's move passes through two Qt signals, the
 * first naming the action and the second bringing the new value, and reaches the parent as one
 * scroll message. The program's calls travel the other way, as TBM_ messages to the classProc that
 * AttachClass installs. The QSlider holds the position, range and steps; a small shared value,
 * pending, ties the two signals together.
 */
#include "platform/ui/SliderCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"

#include <QPointer>
#include <QSlider>

#include <memory>

namespace {

// Growing values count as down, so a step that adds becomes TB_LINEDOWN or TB_PAGEDOWN, and
// reaching the maximum is TB_BOTTOM.
UINT SliderCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return TB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return TB_BOTTOM;
    default:
        return TB_THUMBTRACK;
    }
}

void Scroll(HWND hwnd, bool vertical, UINT code, int pos) {
    // A window without data or without a parent has nobody to tell, and the move goes unreported.
    ui::WindowData* d = ui::HandleTable::Data(hwnd);
    if (!d || !d->parent)
        return;
    ::SendMessage(d->parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)),
                  LparamFromHwnd(hwnd));
}

} // namespace

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "msctls_trackbar32", nullptr, style, rect, parent, id);
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* slider = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parentWidget);
    // These values hold until the program sets its own; the page of 20 is a fifth of the range.
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    slider->setTickInterval(1);
    return slider;
}

void CSliderCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    QPointer<QSlider> slider = qobject_cast<QSlider*>(d->widget.data());
    const bool vertical = slider->orientation() == Qt::Vertical;
    // A move by the user is reported after the position changed; the program's SetPos is not.
    auto pending = std::make_shared<int>(-1);
    // Qt emits actionTriggered before the value changes, so the action is just noted here and sent
    // from valueChanged, when GetPos already answers with the new position. A page step from 40
    // notes SliderPageStepAdd, the value becomes 60, and the parent gets TB_PAGEDOWN with 60.
    QObject::connect(slider.data(), &QAbstractSlider::actionTriggered,
                     [pending](int action) { *pending = action; });
    QObject::connect(slider.data(), &QAbstractSlider::valueChanged, [hwnd, vertical, pending](int value) {
        // -1 means that no user action is waiting; Qt's own action numbers start at 0.
        if (*pending < 0)
            return;
        // Cleared before the message goes out, so a range set by the parent in its handler, which
        // may shift the value, is not taken for another move by the user.
        const int action = std::exchange(*pending, -1);
        Scroll(hwnd, vertical, action == QAbstractSlider::SliderMove ? TB_THUMBTRACK : SliderCode(action),
               value);
    });
    QObject::connect(slider.data(), &QAbstractSlider::sliderReleased, [hwnd, vertical, slider] {
        if (!slider)
            return;
        // The end of a drag is told in three steps: the final position, the end of tracking, then
        // the notification that the mouse is released.
        Scroll(hwnd, vertical, TB_THUMBPOSITION, slider->value());
        Scroll(hwnd, vertical, TB_ENDTRACK, slider->value());
        NMHDR hdr{};
        ui::NotifyParent(hwnd, &hdr, NM_RELEASEDCAPTURE);
    });
    d->classProc = [slider](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!slider)
            return false;
        switch (message) {
        case TBM_GETPOS:
            result = slider->value();
            return true;
        case TBM_SETPOS: {
            // setValue emits valueChanged when the position differs; blocking it keeps the
            // program's own change from going to the parent.
            const QSignalBlocker block(slider);
            slider->setValue(static_cast<int>(lParam));
            result = 0;
            return true;
        }
        case TBM_GETRANGEMIN:
            result = slider->minimum();
            return true;
        case TBM_GETRANGEMAX:
            result = slider->maximum();
            return true;
        case TBM_SETRANGE:
            // Both ends share one parameter, 16 bits each, and the cast to int16_t restores the
            // sign: a low word of 0xFFF6 is a minimum of -10.
            slider->setRange(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))),
                             static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam))));
            result = 0;
            return true;
        case TBM_SETRANGEMIN:
            slider->setMinimum(static_cast<int>(lParam));
            result = 0;
            return true;
        case TBM_SETRANGEMAX:
            slider->setMaximum(static_cast<int>(lParam));
            result = 0;
            return true;
        case TBM_SETTICFREQ:
            slider->setTickInterval(static_cast<int>(wParam));
            result = 0;
            return true;
        case TBM_SETPAGESIZE:
            // Read before the change, as the caller is answered with the previous size; the line
            // size below works alike.
            result = slider->pageStep();
            slider->setPageStep(static_cast<int>(lParam));
            return true;
        case TBM_GETPAGESIZE:
            result = slider->pageStep();
            return true;
        case TBM_SETLINESIZE:
            result = slider->singleStep();
            slider->setSingleStep(static_cast<int>(lParam));
            return true;
        case TBM_GETLINESIZE:
            result = slider->singleStep();
            return true;
        default:
            return false;
        }
    };
}

void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw) {
    // Two messages carry each end as a full int, where TBM_SETRANGE would cut a maximum of 40000
    // to -25536. Qt raises the maximum when the minimum passes it, so going from 0-100 to 200-300
    // passes through 200-200 and ends right.
    SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
    SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
}
void CSliderCtrl::GetRange(int& minPos, int& maxPos) const {
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const {
    // SendMessage is not const, though this query changes nothing in the slider; hence the cast.
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMIN));
}
int CSliderCtrl::GetRangeMax() const {
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMAX));
}
int CSliderCtrl::GetPos() const {
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPOS));
}
void CSliderCtrl::SetPos(int pos) {
    SendMessage(TBM_SETPOS, TRUE, pos);
}
void CSliderCtrl::SetTicFreq(int freq) {
    SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq));
}
int CSliderCtrl::SetPageSize(int size) {
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size));
}
int CSliderCtrl::SetLineSize(int size) {
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size));
}
