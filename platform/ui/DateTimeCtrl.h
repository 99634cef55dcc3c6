// Date and time pickers (over QDateTimeEdit). A change by the user reaches the parent as
// DTN_DATETIMECHANGE. Formats are given in the Windows picture form ("yyyy/MM/dd", "HH:mm:ss",
// "hh:mm tt").
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CDateTimeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // GDT_VALID with the time filled.
    DWORD GetTime(SYSTEMTIME* time) const;
    BOOL SetTime(const SYSTEMTIME* time);
    BOOL SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime);
    BOOL SetFormat(const char* format);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
