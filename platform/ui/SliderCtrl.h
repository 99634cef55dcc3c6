// Sliders (over QSlider). Moves by the user reach the parent as WM_HSCROLL or WM_VSCROLL with the
// slider codes (TB_THUMBTRACK while dragging, TB_ENDTRACK after), and NM_RELEASEDCAPTURE.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void GetRange(int& minPos, int& maxPos) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetPos() const;
    void SetPos(int pos);
    void SetTicFreq(int freq);
    int SetPageSize(int size);
    int SetLineSize(int size);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
