// Tab controls (over QTabBar). A user's change of tab asks the parent first (TCN_SELCHANGING; a
// non-zero answer refuses it) and then reports it (TCN_SELCHANGE); a change from the program
// reports nothing. With TCS_OWNERDRAWFIXED the tabs are drawn through DrawItem.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CImageList;

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int item, const char* text);
    LONG InsertItem(int item, const char* text, int image);
    LONG InsertItem(int item, const TCITEM* tab);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(int item, TCITEM* tab) const;
    BOOL SetItem(int item, const TCITEM* tab);
    int GetCurSel() const;
    int SetCurSel(int item);
    BOOL GetItemRect(int item, LPRECT rect) const;
    int HitTest(TCHITTESTINFO* info) const;
    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* list);

    // Draws a tab of an owner-drawn tab control; the parent hands the drawing back here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
