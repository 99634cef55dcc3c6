// The spin control of the maker's controls: a value shown in a small well with an up and a down
// arrow button cut from an image strip. A step (a click on an arrow, and again every repeat
// interval while it is held) moves the value by the step within its range and tells the parent
// with message 5033: wParam low word 1 for up or 2 for down, high word the new value (16 bits,
// signed); lParam the spinner's control id. It takes over a placeholder of a dialog template.
#pragma once

#include "platform/controls/ExtButton.h"
#include "platform/controls/VRect.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CImage;

// The message a stepped spinner sends to its parent.
inline constexpr UINT WM_VSPIN_STEPPED = 5033;
inline constexpr int VSPIN_UP = 1;
inline constexpr int VSPIN_DOWN = 2;

struct tagSPINSTYLE {
    int nMin;
    int nMax;
    int nDefault;
    int nStep;
    CVRect rcArea;  // the spinner's place in its parent
    CVRect rcValue; // where the value is written, inside the area
    int nStyle1;    // 18: the value is a clock field, written with two digits
    int nStyle2;
};

struct tagSPINBUTTON {
    CVRect cell;   // in the strip; the down face lies one cell width to the right
    CPoint offset; // inside the area
    int nValue;    // kept for the caller
    UINT nRepeatMs;
    const char* tooltip; // null or empty: none
};

class CVSpinCtrl : public CWnd {
public:
    static constexpr int kClockStyle = 18;

    CVSpinCtrl();
    ~CVSpinCtrl() override;

    // Places the spinner, sets its range, step and value and makes its arrows on the first call;
    // a later call returns the value to its default and keeps the arrows.
    BOOL InitControl(const tagSPINSTYLE& style, CImage* image, const tagSPINBUTTON& up,
                     const tagSPINBUTTON& down);
    BOOL IsInitialized() const { return m_initialized; }
    int GetValue() const { return m_value; }
    // Sets the value within the range, without a notification.
    void SetValue(int value);
    int GetDefault() const { return m_style.nDefault; }
    // One step as by an arrow (VSPIN_UP or VSPIN_DOWN), with its notification.
    void Step(int direction);
    CExtButton* GetArrow(int direction) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;

private:
    class CArrow;
    friend class CArrow;
    void StartRepeat(int direction);
    void StopRepeat();

    tagSPINSTYLE m_style{};
    int m_value = 0;
    bool m_initialized = false;
    int m_repeatDirection = 0;
    std::unique_ptr<CArrow> m_up;
    std::unique_ptr<CArrow> m_down;
};
