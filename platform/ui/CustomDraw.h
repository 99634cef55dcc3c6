// Custom drawing of list-view and tree-view rows: before the rows paint, the parent is sent
// NM_CUSTOMDRAW at the pre-paint stage; when it answers CDRF_NOTIFYITEMDRAW it is told about each
// row (and, for a list that asks CDRF_NOTIFYSUBITEMDRAW, each cell) and may set the row's text and
// background colours, or draw the row itself and skip the default drawing.
#pragma once

#include "platform/ui/Messages.h"

// Drawing stages (dwDrawStage).
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr DWORD CDDS_SUBITEM = 0x00020000;

// Answers.
inline constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
inline constexpr LRESULT CDRF_NEWFONT = 0x00000002;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;

// Item states (uItemState).
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;

// The colour that leaves the control's own.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// hdc names the CDC to draw with (CDC::FromHandle); rc is in the control's client coordinates;
// dwItemSpec is the row of a list or the HTREEITEM of a tree; lItemlParam the item's data.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    uintptr_t dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

struct NMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;

class QTreeView;

namespace ui {

enum class CustomDrawKind { List, Tree };

// Makes the view's rows custom-drawn by the parent of the window (installs the view's delegate).
void EnableCustomDraw(HWND hwnd, QTreeView* view, CustomDrawKind kind);

} // namespace ui
