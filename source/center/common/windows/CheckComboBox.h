// A drop-down list whose items carry check marks, so several items can be chosen in one closed
// control. Clicking an item, or pressing the space bar on it, toggles its check without closing
// the list; each toggle reaches the parent as a selection change (CBN_SELCHANGE). An item's check
// is its item data: 0 unchecked, anything else checked.
#pragma once

#include "platform/ui/ComboBox.h"

#include <string>

class CCheckComboBox : public CComboBox {
public:
    CCheckComboBox();
    ~CCheckComboBox() override;

    // The low four style bits become a drop-down list; owner drawing and strings are added.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Stores the check; answers the platform's result (CB_ERR for an item outside the list).
    int SetCheck(int item, BOOL check);
    BOOL GetCheck(int item) const;
    void SelectAll(BOOL check);
    // 0: key presses on the closed control are ignored; otherwise they are passed on.
    void SetOption(int option) { m_nOption = option; }
    int GetOption() const { return m_nOption; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void PreSubclassWindow() override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

private:
    // The procedure of the drop-down list: it toggles checks and keeps the list open.
    class CListProc : public CWnd {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    void SeeListBox();
    void Toggle(int item);

    CListProc m_listBox;
    std::string m_strText;
    int m_bTextUpdated = 0;
    int m_bItemHeightSet = 0;
    int m_nOption = 0;

    // The check combo box whose list was dropped down last: only one list is open at a time.
    static CCheckComboBox* s_pActive;
};
