// A combo box that keeps the lines typed into it: each Return puts the current text at the top of
// its list (the same text may stand there several times). Every character typed, and each Return
// as character 13, also goes to a target window, so that a terminal page sees what its user
// types. The list lasts as long as the box and is not saved.
#pragma once

#include "platform/ui/ComboBox.h"

class CHistoryComboBox : public CComboBox {
public:
    CHistoryComboBox() = default;

    // The window that receives the typed characters; none (null) at first. Characters go to it only
    // while it exists.
    void SetTargetWnd(HWND target) { m_hTarget = target; }
    HWND GetTargetWnd() const { return m_hTarget; }

    BOOL PreTranslateMessage(MSG* msg) override;

private:
    HWND m_hTarget = nullptr;
};
