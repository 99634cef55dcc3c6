/*
 * Turns a drop-down list into a list of check marks by drawing the items itself and taking over
 * the list's window. A click or a space reaches the list's procedure, which finds the item and
 * asks the combo box to toggle it; the combo box stores the check as item data and tells its
 * parent. The list procedure finds its combo box through a static pointer, which is set when a
 * list drops down and cleared when that combo box is destroyed.
 */
#include "source/center/common/windows/CheckComboBox.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keys.h"

CCheckComboBox* CCheckComboBox::s_pActive = nullptr;

CCheckComboBox::CCheckComboBox() = default;

CCheckComboBox::~CCheckComboBox() {
    // Otherwise the list procedure could still reach this object after it is gone. Another combo
    // box's claim is left alone.
    if (s_pActive == this)
        s_pActive = nullptr;
}

BOOL CCheckComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // CBS_HASSTRINGS makes the owner-drawn list keep the texts itself, which DrawItem reads back
    // and which leaves the item data free for the check.
    style = (style & ~0xFu) | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
    if (!CComboBox::Create(style, rect, parent, id))
        return FALSE;
    SeeListBox();
    return TRUE;
}

void CCheckComboBox::PreSubclassWindow() {
    CComboBox::PreSubclassWindow();
    SeeListBox();
}

// Takes over the drop-down list's window once.
void CCheckComboBox::SeeListBox() {
    // Called on creation, on subclassing and on each drop-down, so a second takeover must be
    // prevented. If the list has no window yet, a later call tries again.
    if (m_listBox.m_hWnd)
        return;
    COMBOBOXINFO info{};
    if (GetComboBoxInfo(&info) && info.hwndList && info.hwndList != m_hWnd)
        m_listBox.SubclassWindow(info.hwndList);
}

int CCheckComboBox::SetCheck(int item, BOOL check) {
    const int result = SetItemData(item, check ? 1u : 0u);
    if (result != CB_ERR) {
        m_bTextUpdated = 0;
        Invalidate(FALSE);
    }
    return result;
}

BOOL CCheckComboBox::GetCheck(int item) const {
    // An item outside the list answers CB_ERR, which is -1 and not zero, so without the second
    // test it would count as checked.
    return GetItemData(item) != 0 && static_cast<int>(GetItemData(item)) != CB_ERR ? TRUE : FALSE;
}

// Goes through SetCheck and not Toggle, so the parent gets no CBN_SELCHANGE for these changes.
void CCheckComboBox::SelectAll(BOOL check) {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        SetCheck(i, check);
}

void CCheckComboBox::Toggle(int item) {
    // The check is stored before the message is sent, so the parent reads the new state while it
    // handles it.
    SetCheck(item, GetCheck(item) ? FALSE : TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), CBN_SELCHANGE),
                            LparamFromHwnd(m_hWnd));
}

// The closed control shows no text of its own: text queries answer with the control's text.
LRESULT CCheckComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(m_strText.size());
    // Length and text come from the same string, so a buffer sized by the first query fits the
    // second.
    if (message == WM_GETTEXT)
        return ui::CopyText(m_strText, wParam, lParam);
    return CComboBox::WindowProc(message, wParam, lParam);
}

// Dropping down makes this control the one the list procedure acts on; the parent hears of it too.
BOOL CCheckComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) {
        // The list's window may not have existed at the earlier tries; it must be taken over
        // before the first click in it.
        SeeListBox();
        s_pActive = this;
        // FALSE leaves the notification unhandled here, so that it goes on to the parent.
        return FALSE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CCheckComboBox::OnKeyDown(UINT, UINT, UINT) {
    // Default passes the key on to the control's own handling; without it the key has no effect.
    if (m_nOption)
        Default();
}

void CCheckComboBox::OnKeyUp(UINT, UINT, UINT) {
    if (m_nOption)
        Default();
}

void CCheckComboBox::OnChar(UINT, UINT, UINT) {
    if (m_nOption)
        Default();
}

void CCheckComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    CDC dc;
    CFont* font = GetFont();
    dc.SelectObject(font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // For a font 13 high with no external leading, this gives 15 pixels.
    mis->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading + 2);
    if (!m_bItemHeightSet) {
        // Set before the call, so the closed field, item -1, gets its height only once.
        m_bItemHeightSet = 1;
        SetItemHeight(-1, mis->itemHeight);
    }
}

void CCheckComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = dis->pDC;
    if (!dc)
        return;
    CFont* oldFont = dc->SelectObject(GetFont());
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    CRect rcText(dis->rcItem);
    std::string text;
    // Item -1 is the closed field, which shows the control's text and has no check box.
    if (static_cast<int>(dis->itemID) < 0) {
        text = m_strText;
    } else {
        // The check box takes the left part of the item, one pixel inside top and bottom.
        CRect rcCheck(dis->rcItem);
        // With a font height of 13 and no leading, the box is 19 wide, and the text begins where
        // it ends.
        rcCheck.right = rcCheck.left + tm.tmHeight + tm.tmExternalLeading + 6;
        rcCheck.top += 1;
        rcCheck.bottom -= 1;
        rcText.left = rcCheck.right;
        dc->DrawFrameControl(&rcCheck, DFC_BUTTON, DFCS_BUTTONCHECK | (dis->itemData ? DFCS_CHECKED : 0));
        std::string label;
        GetLBText(static_cast<int>(dis->itemID), label);
        text = " " + label;
    }
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->FillSolidRect(&rcText, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if ((dis->itemState & ODS_FOCUS) && selected)
        dc->DrawFocusRect(&rcText);
    // The caller's drawing context must get its own font back.
    dc->SelectObject(oldFont);
}

// Clicks and the space bar toggle the item's check; the list's own selection stays empty and
// the release of the button is swallowed, so the list stays open.
LRESULT CCheckComboBox::CListProc::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CCheckComboBox* combo = s_pActive;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // No list has been dropped down yet, or its combo box is gone.
        if (!combo)
            return 0;
        const CPoint p(lParam);
        // DefWindowProc asks the list's original procedure and passes by the changed answers
        // below. The height is checked because it divides the click position next.
        const LRESULT height = DefWindowProc(LB_GETITEMHEIGHT, 0, 0);
        if (height <= 0)
            return 0;
        // With rows 15 high and item 5 at the top, a click at 40 falls in row 2 and so on item 7.
        // The rectangle test then refuses clicks below the last item.
        const int item = static_cast<int>(p.y / height + DefWindowProc(LB_GETTOPINDEX, 0, 0));
        CRect rcItem;
        if (DefWindowProc(LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rcItem)) !=
                LB_ERR &&
            rcItem.PtInRect(p)) {
            InvalidateRect(&rcItem);
            combo->Toggle(item);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        return 0;
    case WM_CHAR:
        if (wParam == VK_SPACE && combo) {
            // Asked of the original procedure, since this class itself answers -1 to LB_GETCURSEL
            // and no item would ever be found.
            const int item = static_cast<int>(DefWindowProc(LB_GETCURSEL, 0, 0));
            if (item >= 0) {
                CRect rcItem;
                if (DefWindowProc(LB_GETITEMRECT, static_cast<WPARAM>(item),
                                  reinterpret_cast<LPARAM>(&rcItem)) != LB_ERR)
                    InvalidateRect(&rcItem);
                combo->Toggle(item);
            }
            // The space is used up even when no item is current, so the list does not act on it.
            return 0;
        }
        break;
    case LB_GETCURSEL:
        return -1;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
