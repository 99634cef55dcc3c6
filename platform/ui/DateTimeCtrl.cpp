#include "platform/ui/DateTimeCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/SystemTime.h"

#include <QDateTimeEdit>
#include <QPointer>

#include <memory>

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysDateTimePick32", nullptr, style, rect, parent, id);
}

QWidget* CDateTimeCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* edit = new QDateTimeEdit(parentWidget);
    const bool timeOnly = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    edit->setDisplayFormat(timeOnly ? "HH:mm:ss" : "yyyy/MM/dd");
    edit->setCalendarPopup(!timeOnly && !(style & DTS_UPDOWN));
    // As the window system's picker: a new one shows the present local time until it is set.
    edit->setDateTime(QDateTime::currentDateTime());
    return edit;
}

void CDateTimeCtrl::AttachClass() {
    ui::WindowData* d = Data();
    // Leaving a picker is told to the parent as NM_KILLFOCUS, as a date and time picker does.
    d->killFocusCode = static_cast<int>(NM_KILLFOCUS);
    d->focusAsNotify = true;
    const HWND hwnd = m_hWnd;
    QPointer<QDateTimeEdit> edit = qobject_cast<QDateTimeEdit*>(d->widget.data());
    auto programChange = std::make_shared<bool>(false);
    QObject::connect(edit.data(), &QDateTimeEdit::dateTimeChanged,
                     [hwnd, programChange](const QDateTime& dt) {
                         if (*programChange)
                             return;
                         NMDATETIMECHANGE nm{};
                         nm.dwFlags = GDT_VALID;
                         nm.st = ui::ToSystemTime(dt);
                         ui::NotifyParent(hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
                     });
    d->classProc = [edit, programChange](UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT& result) -> bool {
        if (!edit)
            return false;
        switch (message) {
        case DTM_GETSYSTEMTIME:
            if (lParam)
                *reinterpret_cast<SYSTEMTIME*>(lParam) = ui::ToSystemTime(edit->dateTime());
            result = GDT_VALID;
            return true;
        case DTM_SETSYSTEMTIME: {
            const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            const QDateTime dt = st ? ui::ToQDateTime(*st) : QDateTime();
            if (wParam != GDT_VALID || !dt.isValid()) {
                result = FALSE;
                return true;
            }
            *programChange = true;
            edit->setDateTime(dt);
            *programChange = false;
            result = TRUE;
            return true;
        }
        case DTM_SETRANGE: {
            const auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (!range) {
                result = FALSE;
                return true;
            }
            *programChange = true;
            if (wParam & GDTR_MIN)
                edit->setMinimumDateTime(ui::ToQDateTime(range[0]));
            if (wParam & GDTR_MAX)
                edit->setMaximumDateTime(ui::ToQDateTime(range[1]));
            *programChange = false;
            result = TRUE;
            return true;
        }
        case DTM_SETFORMAT:
            edit->setDisplayFormat(
                ui::ToQtFormat(ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "")));
            result = TRUE;
            return true;
        default:
            return false;
        }
    };
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
    return static_cast<DWORD>(
        const_cast<CDateTimeCtrl*>(this)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
}
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    return static_cast<BOOL>(
        SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(time)));
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
    SYSTEMTIME range[2]{};
    DWORD flags = 0;
    if (minTime) {
        range[0] = *minTime;
        flags |= GDTR_MIN;
    }
    if (maxTime) {
        range[1] = *maxTime;
        flags |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}
BOOL CDateTimeCtrl::SetFormat(const char* format) {
    return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format)));
}
