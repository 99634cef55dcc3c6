/*
 * Runs a QCalendarWidget as a window driven by MCM messages. The public calls only pack their
 * arguments into a message; the handler that AttachClass installs does the work on the widget and
 * answers success or failure. The same function connects the widget's signals to notifications for
 * the parent. A flag shared by both sides keeps a selection change made through a message from
 * being reported as the user's. Dates cross as SYSTEMTIME but live as QDate, so a time of day
 * passed in is dropped.
 */
#include "platform/ui/MonthCalCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/SystemTime.h"

#include <QCalendarWidget>
#include <QPointer>

#include <memory>

namespace {

// The calendar selects a single day, so both ends of the reported selection are that day at
// midnight.
void Notify(HWND hwnd, UINT code, const QDate& date) {
    NMSELCHANGE nm{};
    nm.stSelStart = ui::ToSystemTime(QDateTime(date, QTime(0, 0)));
    nm.stSelEnd = nm.stSelStart;
    ui::NotifyParent(hwnd, &nm.nmhdr, code);
}

} // namespace

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysMonthCal32", nullptr, style, rect, parent, id);
}

QWidget* CMonthCalCtrl::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* cal = new QCalendarWidget(parentWidget);
    cal->setFirstDayOfWeek(Qt::Sunday);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return cal;
}

void CMonthCalCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    // The handlers below can run after the widget is gone; the QPointer turns null then, and they
    // test it first.
    QPointer<QCalendarWidget> cal = qobject_cast<QCalendarWidget*>(d->widget.data());
    // Both lambdas outlive this function, so they share ownership of the flag rather than refer to
    // a local.
    auto programChange = std::make_shared<bool>(false);
    QObject::connect(cal.data(), &QCalendarWidget::selectionChanged, [hwnd, cal, programChange] {
        // The signal is emitted inside the setter that causes it, so a flag raised around the
        // setter is seen here.
        if (cal && !*programChange)
            Notify(hwnd, MCN_SELCHANGE, cal->selectedDate());
    });
    QObject::connect(cal.data(), &QCalendarWidget::clicked,
                     [hwnd](const QDate& date) { Notify(hwnd, MCN_SELECT, date); });
    d->classProc = [cal, programChange](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!cal)
            return false;
        switch (message) {
        case MCM_GETCURSEL:
            if (lParam)
                *reinterpret_cast<SYSTEMTIME*>(lParam) =
                    ui::ToSystemTime(QDateTime(cal->selectedDate(), QTime(0, 0)));
            result = lParam != 0;
            return true;
        case MCM_SETCURSEL: {
            const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            const QDate date = st ? QDate(st->wYear, st->wMonth, st->wDay) : QDate();
            // A null pointer gives an invalid QDate and is refused like 31 February or a day
            // outside the range; the selection then stays as it was.
            if (!date.isValid() || date < cal->minimumDate() || date > cal->maximumDate()) {
                result = FALSE;
                return true;
            }
            *programChange = true;
            cal->setSelectedDate(date);
            *programChange = false;
            result = TRUE;
            return true;
        }
        case MCM_SETRANGE: {
            const auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (!range) {
                result = FALSE;
                return true;
            }
            *programChange = true;
            // Only the bounds flagged in wParam are read, minimum in slot 0 and maximum in slot 1.
            // A new bound can push the selected day along, which is why the flag is up here too.
            if (wParam & GDTR_MIN)
                cal->setMinimumDate(QDate(range[0].wYear, range[0].wMonth, range[0].wDay));
            if (wParam & GDTR_MAX)
                cal->setMaximumDate(QDate(range[1].wYear, range[1].wMonth, range[1].wDay));
            *programChange = false;
            result = TRUE;
            return true;
        }
        default:
            return false;
        }
    };
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME* date) const {
    return static_cast<BOOL>(
        const_cast<CMonthCalCtrl*>(this)->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(date)));
}
BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME* date) {
    return static_cast<BOOL>(SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(date)));
}
BOOL CMonthCalCtrl::SetRange(const SYSTEMTIME* minDate, const SYSTEMTIME* maxDate) {
    // A null bound leaves its flag clear, so that side keeps its limit: with only maxDate given,
    // GDTR_MAX goes out and range[0] is not read.
    SYSTEMTIME range[2]{};
    DWORD flags = 0;
    if (minDate) {
        range[0] = *minDate;
        flags |= GDTR_MIN;
    }
    if (maxDate) {
        range[1] = *maxDate;
        flags |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(MCM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}
