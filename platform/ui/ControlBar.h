// The bars of a frame window: a control bar is a child of the frame that the frame lays out along
// one of its edges (a toolbar at the top, a status bar at the bottom) before it gives the rest of
// its client area to its view or splitter.
#pragma once

#include "platform/ui/Wnd.h"

#include <string>

// Control ids of the frame's parts.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;

// Command ids of a bar: a separator, and the indicators of the keyboard's lock keys.
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_INDICATOR_EXT = 0xE700;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;
inline constexpr UINT ID_INDICATOR_OVR = 0xE704;
inline constexpr UINT ID_INDICATOR_REC = 0xE705;

// Bar styles (the high word of a bar's window style and its own bar style).
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
inline constexpr DWORD CBRS_BORDER_3D = 0x0080;
inline constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
inline constexpr DWORD CBRS_FLOATING = 0x0001;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_NOALIGN = 0;

namespace ui {
// The text of a string resource for the window layer's own uses (status bar indicators, frame
// titles); the program points it at its string tables. Without one, and for the lock-key
// indicators, the layer's own short texts stand.
using StringLoader = std::string (*)(UINT id);
void SetStringLoader(StringLoader loader);
std::string LoadLayerString(UINT id);
} // namespace ui

class CControlBar : public CWnd {
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    // Bars stay docked where they were created: docking and floating are accepted and change
    // nothing but the style.
    void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle; }
    // The height the bar takes along its edge (or the width along a side).
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    BOOL IsTopBar() const { return (m_dwStyle & CBRS_ALIGN_TOP) != 0; }
    BOOL IsBottomBar() const { return (m_dwStyle & CBRS_ALIGN_BOTTOM) != 0; }

protected:
    // The frame's layout changes when a bar changes its size or alignment.
    void RelayoutParentFrame();
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
};
