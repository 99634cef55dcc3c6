// A progress bar with a text drawn across it: the part of the text over the filled bar is drawn
// in the highlight-text colour, the rest in the button-text colour. The connect progress dialogs
// show their steps with it.
#pragma once

#include "platform/ui/Wnd.h"

#include <string>

class CProgressGauge : public CWnd {
public:
    CProgressGauge();
    ~CProgressGauge() override;
    BOOL Create(DWORD exStyle, const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int lower, int upper);
    // Answers the previous position.
    int SetPos(int pos);
    void StepIt();
    void SetText(const std::string& text) { m_strText = text; }
    std::string GetText() const { return m_strText; }
    int GetPos() const { return m_nPos; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    std::string m_strText;
    int m_nLower = 0;
    int m_nUpper = 10;
    int m_nPos = 0;
};
