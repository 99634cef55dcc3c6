// Tree views (over QTreeWidget): items by handle with text, images and data, expanding, selection,
// hit tests. Reports to the parent: TVN_SELCHANGED, TVN_ITEMEXPANDED, TVN_BEGINDRAG, NM_CLICK,
// NM_DBLCLK, NM_RCLICK. A handle of a deleted item is refused, not followed.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <string>

class CImageList;

class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const TVINSERTITEM* item);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL ItemHasChildren(HTREEITEM item) const;
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    uintptr_t GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, uintptr_t data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    BOOL EnsureVisible(HTREEITEM item);
    CImageList* SetImageList(CImageList* list, int kind);
    // The background and the default text colour; each answers the colour it replaces (CLR_NONE
    // while the style's own was in force). CLR_NONE goes back to the style's own.
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetBkColor() const;
    COLORREF GetTextColor() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
