// Month calendars (over QCalendarWidget). A change of the selected day by the user reaches the
// parent as MCN_SELCHANGE, a click on a day as MCN_SELECT.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CMonthCalCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL GetCurSel(SYSTEMTIME* date) const;
    BOOL SetCurSel(const SYSTEMTIME* date);
    BOOL SetRange(const SYSTEMTIME* minDate, const SYSTEMTIME* maxDate);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
