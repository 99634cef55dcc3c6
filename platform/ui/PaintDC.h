// The device context of a window's paint handler: it draws on the window while WM_PAINT is being
// answered. Made at any other time it draws nowhere, as a paint context without an update does;
// made off the UI thread it is invalid: its calls answer failure.
#pragma once

#include "platform/ui/DC.h"

class CWnd;

struct PAINTSTRUCT {
    RECT rcPaint;
    BOOL fErase;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    QImage* m_scratch = nullptr;
};
