// A tooltip control: tools are windows (or rectangles of them) with a text each. When the mouse
// rests on a tool for the initial delay (counted by the window timers, so the manual clock drives
// it in tests) the tip shows below the mouse; it goes after the pop-up time, when the mouse leaves
// the tool or a button is pressed. The tool's own mouse moves are watched, so RelayEvent from a
// PreTranslateMessage is welcome but not needed. A tracking tool (TTF_TRACK) is shown and placed by
// its owner only (TrackActivate, TrackPosition).
#pragma once

#include "platform/ui/Wnd.h"

#include <memory>
#include <string>

// Tool flags.
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRACK = 0x0020;
inline constexpr UINT TTF_ABSOLUTE = 0x0080;

// Delay kinds of SetDelayTime.
inline constexpr DWORD TTDT_AUTOMATIC = 0;
inline constexpr DWORD TTDT_RESHOW = 1;
inline constexpr DWORD TTDT_AUTOPOP = 2;
inline constexpr DWORD TTDT_INITIAL = 3;

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect; // in the tool window's client area; empty: the whole window
    const char* lpszText;
};

namespace ui {
struct ToolTipState;
class ToolWatch;
} // namespace ui

class CToolTipCtrl : public CWnd {
public:
    // Timers on the tip's own window.
    static constexpr UINT_PTR kInitialTimer = 1;
    static constexpr UINT_PTR kPopTimer = 2;

    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* wnd, const char* text, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(const TOOLINFO& info);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    int GetToolCount() const;
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId = 0);
    std::string GetText(CWnd* wnd, UINT_PTR toolId = 0) const;
    // An inactive tooltip shows nothing (a shown tip goes).
    void Activate(BOOL activate);
    // Hands a mouse message of a window to the tooltip (from PreTranslateMessage).
    void RelayEvent(MSG* msg);
    // TTDT_AUTOMATIC sets all three from the initial delay (pop-up ten times, reshow a fifth).
    void SetDelayTime(DWORD duration, int time);
    void SetDelayTime(UINT delay) { SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(delay)); }
    int GetDelayTime(DWORD duration) const;
    void SetTipTextColor(COLORREF color);
    void SetTipBkColor(COLORREF color);
    COLORREF GetTipTextColor() const;
    COLORREF GetTipBkColor() const;
    int SetMaxTipWidth(int width);
    // Hides the tip now.
    void Pop();
    void TrackActivate(BOOL activate, CWnd* wnd, UINT_PTR toolId = 0);
    // The top left of a tracking tip, on the screen.
    void TrackPosition(int x, int y);
    // The text shown now; empty while no tip shows.
    std::string ShownText() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void OnTimer(UINT_PTR id) override;

private:
    friend class ui::ToolWatch;
    void MouseOver(HWND hwnd, CPoint client, bool button);
    void Show(size_t tool, CPoint screen);
    std::unique_ptr<ui::ToolTipState> m_state;
};
