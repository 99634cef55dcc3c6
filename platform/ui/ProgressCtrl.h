// Progress bars (over QProgressBar): range, position, step.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

// Has no fields of its own: range and position live in the bar, the step in the message handler.
// SetPos, OffsetPos, SetStep and StepIt return the value from before the call.
class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
