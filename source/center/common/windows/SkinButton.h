// The push button of every skinned window: it paints itself from a cell of a shared skin picture
// and draws an optional caption over it. Its kind adds press behaviours a plain button lacks:
// auto-repeat while held, latching toggles (a long press does not toggle), blinking, and buttons
// that report both press and release. Every kind sends WM_COMMAND with its id to its parent.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ToolTipCtrl.h"

#include <string>

class CBitmap;
class CDC;
class CDib;

// Button kinds.
inline constexpr int SKIN_BUTTON_PLAIN = 1001;         // down while pressed, command on release
inline constexpr int SKIN_BUTTON_REPEAT = 1002;        // auto-repeat while held
inline constexpr int SKIN_BUTTON_LATCH = 1003;         // toggles on release unless held 1500 ms
inline constexpr int SKIN_BUTTON_LATCH_BLINK = 1004;   // latching, may blink while latched
inline constexpr int SKIN_BUTTON_TOGGLE = 1005;        // toggles on every release; a press blinks
inline constexpr int SKIN_BUTTON_ONE_SHOT = 1006;      // command on press and on release
inline constexpr int SKIN_BUTTON_PRESS_RELEASE = 1007; // command on press and on release

class CSkinButton : public CButton {
public:
    // Timers on the button's own window.
    static constexpr UINT_PTR kRepeatTimer = 2001;
    static constexpr UINT_PTR kTipTimer = 2002;
    static constexpr UINT_PTR kBlinkTimer = 2003;
    static constexpr UINT_PTR kToggleBlinkTimer = 2004;
    static constexpr UINT_PTR kLongPressTimer = 2005;
    static constexpr UINT_PTR kCommandTimer = 2006; // started from outside; its expiry sends the command
    static constexpr UINT kRepeatPeriodMs = 100;
    static constexpr UINT kLongPressMs = 1500;

    CSkinButton();
    ~CSkinButton() override;

    // The faces lie at (x + n * width, y) of the skin picture: n 0 normal, 1 hover, 2 down, 3 down
    // and blinking. The picture belongs to the skin code and must outlive the button.
    int SetSkin(CBitmap* skin, int cellX, int cellY, int cellWidth, int cellHeight);
    // The same from the client's bitmap (CDibEx), in which the skinned windows hold their pictures.
    int SetSkin(const CDib* skin, int cellX, int cellY, int cellWidth, int cellHeight);
    void SetKind(int kind, int periodMs);
    // As SetKind, with the auto-repeat kind taken as the one-shot kind.
    void SetKindOneShot(int kind, int periodMs);
    int GetKind() const { return m_nKind; }
    void SetLatched(bool latched);
    bool IsLatched() const { return m_bDown != 0; }
    void SetPushState(bool pushed);
    void SetBlink(bool on, int periodMs);
    void ResetPress();
    void CancelPress();
    void SetToolTip(const std::string& text, int delayMs, int shownMs, COLORREF textColor, COLORREF backColor,
                    int fontHeight, int fontWidth);
    // The caption font is made by the first call only.
    void SetCaption(const std::string& text, int fontHeight, int fontWidth, int alignment,
                    const char* faceName, const CRect& captionRect);
    void SetNumberCaption(int number, int fontHeight, int fontWidth, bool flagA, bool flagB, bool flagC,
                          bool flagD, int alignment);
    void SetTextColor(COLORREF color) { m_crNormal = color; }

    bool IsTipShown() const { return m_bTipShown; }
    // The tip's window once it has been shown; null before.
    CToolTipCtrl* GetToolTip() { return m_tip.m_hWnd ? &m_tip : nullptr; }
    bool IsBlinking() const { return m_bBlink; }
    int GetFaceIndex() const;

protected:
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    bool IsLatchKind() const { return m_nKind == SKIN_BUTTON_LATCH || m_nKind == SKIN_BUTTON_LATCH_BLINK; }
    bool IsToggleFamily() const { return m_nKind >= SKIN_BUTTON_LATCH && m_nKind <= SKIN_BUTTON_TOGGLE; }
    void SendCommand();
    void HideTip();
    void ShowTip();
    void Redraw();

    CPoint m_ptCell;
    CSize m_sizeCell;
    bool m_bTipEnabled = false;
    bool m_bTipShown = false;
    std::string m_strTip;
    int m_nTipDelay = 1000;
    int m_nTipShown = 3000;
    COLORREF m_crTipText = RGB(0, 0, 0);
    COLORREF m_crTipBack = RGB(255, 255, 255);
    int m_nTipFontHeight = 16;
    int m_nTipFontWidth = 0;
    bool m_bBlink = false;
    CRect m_rcCaption;
    int m_bHover = 0;
    int m_bDown = 0;
    int m_bCaptured = 0;
    int m_bLongPressArmed = 0;
    int m_nKind = SKIN_BUTTON_PLAIN;
    int m_nPeriod = 0;
    std::string m_strCaption;
    COLORREF m_crNormal = RGB(0, 150, 0);
    COLORREF m_crHover = RGB(50, 205, 50);
    COLORREF m_crDown = RGB(34, 139, 34);
    int m_nAlignment = 0;
    CFont m_fontCaption;
    CBitmap* m_pSkin = nullptr;
    const CDib* m_pDibSkin = nullptr;
    // The tip: a tracking tool of its own tooltip, shown and hidden by the tip timer.
    CFont m_fontTip;
    CToolTipCtrl m_tip;
};
