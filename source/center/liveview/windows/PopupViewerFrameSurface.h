// The frame's video surface: it covers the frame's client area, so it passes the mouse on to the
// frame, whose handlers work in the same coordinates.
#pragma once

#include "source/center/liveview/windows/PopupViewerFrame.h"

class CPopupViewerFrame::Surface : public ui::VideoSurface {
public:
    explicit Surface(CPopupViewerFrame& frame) : m_frame(frame) {}

protected:
    void OnLButtonDown(UINT flags, CPoint p) override { m_frame.OnLButtonDown(flags, p); }
    void OnLButtonUp(UINT flags, CPoint p) override { m_frame.OnLButtonUp(flags, p); }
    void OnLButtonDblClk(UINT flags, CPoint p) override { m_frame.OnLButtonDblClk(flags, p); }
    void OnRButtonDown(UINT flags, CPoint p) override { m_frame.OnRButtonDown(flags, p); }
    void OnRButtonUp(UINT flags, CPoint p) override { m_frame.OnRButtonUp(flags, p); }
    void OnMouseMove(UINT flags, CPoint p) override { m_frame.OnMouseMove(flags, p); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override {
        return m_frame.OnMouseWheel(flags, delta, p);
    }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        return m_frame.OnSetCursor(wnd, hitTest, message);
    }

private:
    CPopupViewerFrame& m_frame;
};
