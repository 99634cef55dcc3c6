// Static texts, frames, separators and pictures (over a Qt label). With SS_NOTIFY a click is
// reported to the parent as STN_CLICKED.
#pragma once

#include "platform/ui/Wnd.h"

class CBitmap;

class CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Shows the bitmap (null: none); answers the previous one.
    CBitmap* SetBitmap(CBitmap* bitmap);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    CBitmap* m_bitmap = nullptr;
};
