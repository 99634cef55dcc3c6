// Report lists (over QTreeWidget): columns with formats and widths, rows with texts, item data,
// small and state images and states, owner drawing through DrawItem, hit tests, sorting through
// a compare function. Reports to the parent: LVN_ITEMCHANGED, LVN_COLUMNCLICK, LVN_KEYDOWN,
// NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_SETFOCUS and NM_KILLFOCUS.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/Wnd.h"

#include <string>

class CImageList;

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMN* col) const;
    BOOL SetColumn(int column, const LVCOLUMN* col);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    CHeaderCtrl* GetHeaderCtrl();

    int InsertItem(int item, const char* text);
    int InsertItem(int item, const char* text, int image);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int item, int subItem, const char* text);
    std::string GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    int GetNextItem(int item, int flags) const;
    UINT GetSelectedCount() const;
    BOOL SetCheck(int item, BOOL check = TRUE);
    BOOL GetCheck(int item) const;

    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int code, CRect& rect) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;
    BOOL EnsureVisible(int item, BOOL partialOk);
    BOOL Scroll(CSize size);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int GetStringWidth(const char* text) const;

    BOOL SortItems(PFNLVCOMPARE compare, uintptr_t sortParam);
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    // Colours of the list's background, of the background behind row texts and of the texts;
    // each answers TRUE. A row's text background is the list's base colour here, so the last of
    // the two background colours set is the one shown.
    BOOL SetBkColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
    BOOL SetTextColor(COLORREF color);
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTextBkColor() const { return m_crTextBk; }
    COLORREF GetTextColor() const { return m_crText; }

    // Draws a row of an owner-drawn list (LVS_OWNERDRAWFIXED); the parent hands it back here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;

private:
    CHeaderCtrl m_header; // answers for the header until a subclass takes it over
    COLORREF m_crBk = RGB(255, 255, 255);
    COLORREF m_crTextBk = RGB(255, 255, 255);
    COLORREF m_crText = RGB(0, 0, 0);
};
