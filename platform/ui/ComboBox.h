// Combo boxes (over QComboBox): drop-down lists and editable combos, item data, owner drawing
// through DrawItem and MeasureItem. The user's selection is reported as CBN_SELCHANGE, opening
// and closing the list as CBN_DROPDOWN and CBN_CLOSEUP. The drop-down list is a window of its
// own (GetComboBoxInfo) that answers the list-box queries and may be subclassed. The edit of an
// editable box is part of the box: its keys come as the box's messages, and adding items leaves
// the typed text alone.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <string>

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindString(int startAfter, const char* text) const;
    int FindStringExact(int startAfter, const char* text) const;
    int SelectString(int startAfter, const char* text);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL LimitText(int maxChars);
    BOOL GetComboBoxInfo(COMBOBOXINFO* info) const;

    // Owner-drawn combo boxes (CBS_OWNERDRAWFIXED or VARIABLE) draw their items here.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
    void OnPaint() override;
};
