/*
 * Runs one edit of one list cell, from creation to self-deletion. OnCreate fills the box, takes
 * the focus and selects the whole text. Enter and Escape only hand the focus to the list, so
 * OnKillFocus is where the edit ends in either case: it reports the result to the list's parent
 * and destroys the window, after which PostNcDestroy frees the object.
 */
#include "source/center/common/windows/InPlaceEdit.h"

#include "platform/ui/DC.h"
#include "platform/ui/Keys.h"

CInPlaceEdit::CInPlaceEdit(int row, int column, std::string text)
    : m_nRow(row), m_nColumn(column), m_strInitial(std::move(text)) {}

int CInPlaceEdit::OnCreate(LPCREATESTRUCT cs) {
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    if (CWnd* list = GetParent())
        SetFont(list->GetFont());
    SetWindowText(m_strInitial);
    SetFocus();
    SetSel(0, -1);
    return 0;
}

// Enter, Delete and Escape, and every key with Ctrl held, go straight to the edit: the dialog
// around the list must not take them as its own.
BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_DELETE ||
                                       msg->wParam == VK_ESCAPE || GetKeyState(VK_CONTROL) < 0)) {
        ::TranslateMessage(msg);
        ::DispatchMessage(msg);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_ESCAPE || ch == VK_RETURN) {
        // The flag must be set before the focus moves: SetFocus runs OnKillFocus at once, which
        // reads it and ends in deletion of this object. Hence the return without touching a
        // member.
        if (ch == VK_ESCAPE)
            m_bCancelled = 1;
        if (CWnd* list = GetParent())
            list->SetFocus();
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
    // Widens the box when the text no longer fits, within the list's client area.
    CWnd* list = GetParent();
    if (!list)
        return;
    CDC dc;
    dc.SelectObject(list->GetFont());
    const int needed = dc.GetTextExtent(GetWindowText()).cx + 5;
    CRect rect, listRect;
    GetWindowRect(&rect);
    list->ScreenToClient(&rect);
    list->GetClientRect(&listRect);
    // The box only grows. With 100 needed, a left edge at 250 and the list ending at 300, the
    // right edge stops at 300.
    if (needed > rect.Width()) {
        rect.right = needed + rect.left < listRect.right ? rect.left + needed : listRect.right;
        MoveWindow(&rect);
    }
}

void CInPlaceEdit::OnKillFocus(CWnd* newWnd) {
    CEdit::OnKillFocus(newWnd);
    std::string text = GetWindowText();
    CWnd* list = GetParent();
    CWnd* owner = list ? list->GetParent() : nullptr;
    if (owner) {
        NMLVDISPINFO info{};
        info.hdr.hwndFrom = list->m_hWnd;
        info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        info.hdr.code = LVN_ENDLABELEDIT;
        info.item.mask = LVIF_TEXT;
        info.item.iItem = m_nRow;
        info.item.iSubItem = m_nColumn;
        info.item.pszText = m_bCancelled ? nullptr : text.data();
        info.item.cchTextMax = static_cast<int>(text.size());
        // Sent, not posted: info and the text it points to are locals that must outlive the
        // handling.
        owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()),
                           reinterpret_cast<LPARAM>(&info));
    }
    DestroyWindow();
}

void CInPlaceEdit::PostNcDestroy() {
    delete this;
}
