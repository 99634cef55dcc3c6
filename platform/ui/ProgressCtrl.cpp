/*
 * Runs a QProgressBar by the PBM_ messages, so sending a message and calling a method have the
 * same effect. CreateWidget makes the bar, and AttachClass, which needs that widget in place,
 * installs the handler that answers the messages. The methods only pack their arguments into a
 * message and unpack the result. Messages that change something answer with what was there before.
 */
#include "platform/ui/ProgressCtrl.h"

#include "platform/ui/HandleTable.h"

#include <QPointer>
#include <QProgressBar>

#include <memory>

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "msctls_progress32", nullptr, style, rect, parent, id);
}

QWidget* CProgressCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* bar = new QProgressBar(parentWidget);
    bar->setRange(0, 100);
    // A new QProgressBar stands at -1, meaning not started; the control has to report 0.
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    return bar;
}

// The handler holds the bar by a QPointer, so once the widget is destroyed it declines messages
// instead of touching it. The step, 10 at first, sits behind a shared pointer, so copies of the
// handler share one value.
void CProgressCtrl::AttachClass() {
    ui::WindowData* d = Data();
    QPointer<QProgressBar> bar = qobject_cast<QProgressBar*>(d->widget.data());
    auto step = std::make_shared<int>(10);
    d->classProc = [bar, step](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!bar)
            return false;
        const int pos = bar->value();
        // Positions stay inside the range, as the control keeps them.
        auto setPos = [&](long long p) {
            // At 90 in a range of 0 to 100, a move by 20 ends at 100.
            bar->setValue(static_cast<int>(std::clamp<long long>(p, bar->minimum(), bar->maximum())));
        };
        switch (message) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            // The short form packs both limits into lParam as signed 16-bit halves: -50 travels as
            // 0xFFCE, and the int16_t cast makes it -50 again. The 32-bit form has the lower limit
            // in wParam and the upper in lParam.
            const int lower = message == PBM_SETRANGE
                                  ? static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)))
                                  : static_cast<int>(static_cast<intptr_t>(wParam));
            const int upper = message == PBM_SETRANGE
                                  ? static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)))
                                  : static_cast<int>(lParam);
            // Read before the range changes. Each old limit gets 16 bits, so a larger one is cut
            // in this answer.
            result = MAKELPARAM(static_cast<unsigned>(bar->minimum()), static_cast<unsigned>(bar->maximum()));
            // Limits given in reverse are put in order: 100 and 0 make 0 to 100.
            bar->setRange(std::min(lower, upper), std::max(lower, upper));
            return true;
        }
        case PBM_GETRANGE:
            // The array is optional; without it the caller gets one limit, the lower when wParam
            // is nonzero.
            if (lParam) {
                reinterpret_cast<int*>(lParam)[0] = bar->minimum();
                reinterpret_cast<int*>(lParam)[1] = bar->maximum();
            }
            result = wParam ? bar->minimum() : bar->maximum();
            return true;
        case PBM_SETPOS:
            result = pos;
            setPos(static_cast<int>(static_cast<intptr_t>(wParam)));
            return true;
        case PBM_DELTAPOS:
            result = pos;
            // Added as long long, so a large delta cannot overflow before it is clamped.
            setPos(static_cast<long long>(pos) + static_cast<int>(static_cast<intptr_t>(wParam)));
            return true;
        case PBM_SETSTEP:
            result = *step;
            *step = static_cast<int>(static_cast<intptr_t>(wParam));
            return true;
        case PBM_STEPIT: {
            result = pos;
            // Stepping past the end starts again at the beginning.
            long long next = static_cast<long long>(pos) + *step;
            // With range 0 to 100 and step 10, 90 goes to 100 and stays there until the next step,
            // while 95 goes straight to 0. A negative step does not wrap: it stops at the minimum.
            if (next > bar->maximum())
                next = bar->minimum();
            setPos(next);
            return true;
        }
        case PBM_GETPOS:
            result = pos;
            return true;
        default:
            return false;
        }
    };
}

void CProgressCtrl::SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<uint16_t>(lower), static_cast<uint16_t>(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    // Widened through intptr_t so that a negative limit keeps its sign on the way to the handler.
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(static_cast<intptr_t>(lower)), upper);
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    int range[2] = {0, 0};
    // The cast is needed because SendMessage is not const; this message changes nothing in the
    // bar.
    const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
    lower = range[0];
    upper = range[1];
}
int CProgressCtrl::GetPos() const {
    return static_cast<int>(const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int pos) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<intptr_t>(pos))));
}
int CProgressCtrl::OffsetPos(int delta) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(static_cast<intptr_t>(delta))));
}
int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(static_cast<intptr_t>(step))));
}
int CProgressCtrl::StepIt() {
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
