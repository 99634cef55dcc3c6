// The edit box that CEditListCtrl lays exactly over a cell: it shows the cell's text, widens as
// the text grows, and when it loses the focus tells the list's parent the new text (or nothing,
// after Escape) and goes, deleting itself.
#pragma once

#include "platform/ui/Edit.h"

#include <string>

class CInPlaceEdit : public CEdit {
public:
    static constexpr int kId = 7777;

    CInPlaceEdit(int row, int column, std::string text);
    BOOL PreTranslateMessage(MSG* msg) override;
    bool IsCancelled() const { return m_bCancelled != 0; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void PostNcDestroy() override;

private:
    int m_nRow;
    int m_nColumn;
    std::string m_strInitial;
    int m_bCancelled = 0;
};
