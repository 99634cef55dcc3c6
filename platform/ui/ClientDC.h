// A device context over a window's client area outside its paint handler (timers, mouse
// tracking). What it draws lies over the window and its controls until the area is invalidated.
// Made off the UI thread it is invalid: its calls draw nothing and answer failure.
#pragma once

#include "platform/ui/DC.h"

class CWnd;
class QWidget;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    QImage* m_scratch = nullptr;
    QWidget* m_overlay = nullptr;
};
