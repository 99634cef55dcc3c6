/*
 * Takes over a property sheet's tab control and steers each change of tab around the disabled ones
 * listed in m_disabled. A mouse click is judged in the TCN_SELCHANGING handler; arrow keys and
 * EnableTab go through SelectTab, which asks the active page, sends TCM_SETCURSEL and then
 * notifies the parent. WindowProc catches that message, including when other code sends it, and
 * moves a disabled target on to an enabled tab or refuses it. DrawItem paints by the same list, so
 * EnableTab invalidates the tab it changes.
 */
#include "source/center/common/windows/SheetTabCtrl.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

#include <algorithm>

CSheetTabCtrl::CSheetTabCtrl() {
    // A click's change of tab: refused for no tab, a disabled tab, or a page that stays.
    MapNotifyReflect(TCN_SELCHANGING, [this](NMHDR*, LRESULT* result) {
        // The notification carries no tab, so the target is found from the mouse position. Its
        // halves are signed: on a screen left of the main one x may be 0xFFF6, which must be read
        // as -10. The page is asked last, and so only when the clicked tab can really be chosen.
        const DWORD pos = ::GetMessagePos();
        POINT p{static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
        ScreenToClient(&p);
        TCHITTESTINFO hit{p, 0};
        const int tab = HitTest(&hit);
        *result = (tab < 0 || !IsTabEnabled(tab) || !MayLeaveActivePage()) ? TRUE : FALSE;
    });
}

CSheetTabCtrl::~CSheetTabCtrl() = default;

// The sheet's tab control must already exist; without one nothing is attached.
void CSheetTabCtrl::Install(CPropertySheet* sheet) {
    if (sheet && sheet->GetTabControl())
        SubclassTabs(sheet->GetTabControl()->m_hWnd);
}

BOOL CSheetTabCtrl::SubclassTabs(HWND tabControl) {
    if (!tabControl || !SubclassWindow(tabControl))
        return FALSE;
    // Owner drawing is what makes the control call DrawItem; without this style disabled tabs
    // would look like the others.
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
    return TRUE;
}

BOOL CSheetTabCtrl::IsTabEnabled(int index, int* position) const {
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    // The list keeps tab indexes in the order they were disabled. EnableTab returns early when
    // nothing changes, so an index is not entered twice.
    const auto it = std::find(m_disabled.begin(), m_disabled.end(), index);
    if (it == m_disabled.end())
        return TRUE;
    if (position)
        *position = static_cast<int>(it - m_disabled.begin());
    return FALSE;
}

BOOL CSheetTabCtrl::EnableTab(int index, BOOL enable) {
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    int position = 0;
    const bool enabled = IsTabEnabled(index, &position) != FALSE;
    if (enabled == (enable != FALSE))
        return TRUE;
    if (enable) {
        // position is valid here, since IsTabEnabled fills it in for a disabled tab.
        m_disabled.erase(m_disabled.begin() + position);
    } else {
        // The selected tab must hand over first. With four tabs, disabling 2 while 3 is disabled
        // tries 3, then (2 + 2) % 4 = 0, and selects 0. If no other tab is enabled, or the active
        // page refuses to be left, the tab stays enabled.
        if (GetCurSel() == index) {
            const int count = GetItemCount();
            int next = -1;
            for (int n = 1; n < count && next < 0; ++n)
                if (IsTabEnabled((index + n) % count))
                    next = (index + n) % count;
            if (next < 0 || !SelectTab(next))
                return FALSE;
        }
        m_disabled.push_back(index);
    }
    CRect r;
    if (GetItemRect(index, &r))
        InvalidateRect(&r);
    return TRUE;
}

int CSheetTabCtrl::NextEnabledTab(int start, bool forward) const {
    const int count = GetItemCount();
    if (count <= 0 || start < 0 || start >= count)
        return -1;
    for (int n = 0; n < count; ++n) {
        // Adding count keeps the backward remainder from going negative: of five tabs, start 1 is
        // followed by 0, 4, 3 and 2. The start itself is tried first.
        const int tab = forward ? (start + n) % count : (start - n + count) % count;
        if (IsTabEnabled(tab))
            return tab;
    }
    return -1;
}

// The active page of the sheet around the tabs is asked whether it may be left; without a sheet
// leaving is always allowed.
bool CSheetTabCtrl::MayLeaveActivePage() {
    auto* sheet = dynamic_cast<CPropertySheet*>(GetParent());
    if (!sheet)
        return true;
    CPropertyPage* page = sheet->GetActivePage();
    // A page without a window has not been shown and has nothing to object with.
    if (!page || !page->m_hWnd)
        return true;
    m_nmhdr.hwndFrom = sheet->m_hWnd;
    m_nmhdr.idFrom = static_cast<UINT_PTR>(sheet->GetDlgCtrlID());
    m_nmhdr.code = PSN_KILLACTIVE;
    // A page answers PSN_KILLACTIVE with a non-zero result to stay active.
    return page->SendMessage(WM_NOTIFY, m_nmhdr.idFrom, reinterpret_cast<LPARAM>(&m_nmhdr)) == 0;
}

// Selects a tab from code and reports the change as the user's would be.
BOOL CSheetTabCtrl::SelectTab(int index) {
    if (index < 0 || index >= GetItemCount() || !MayLeaveActivePage())
        return FALSE;
    // Passes through WindowProc below, which may settle on another tab than index or answer -1 to
    // refuse.
    if (SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index)) == -1)
        return FALSE;
    // TCM_SETCURSEL does not notify by itself, so the parent is told here. The header shared with
    // MayLeaveActivePage is filled anew, because that call left the page's notification in it.
    m_nmhdr.hwndFrom = m_hWnd;
    m_nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    m_nmhdr.code = TCN_SELCHANGE;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, m_nmhdr.idFrom, reinterpret_cast<LPARAM>(&m_nmhdr));
    return TRUE;
}

LRESULT CSheetTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TCM_SETCURSEL) {
        const int target = static_cast<int>(static_cast<intptr_t>(wParam));
        if (target >= 0 && target < GetItemCount() && !IsTabEnabled(target)) {
            // A disabled tab gives way to the next enabled one in the direction of the move, for
            // a move of one tab or a wrap from or to the first tab; other requests are refused.
            const int current = GetCurSel();
            const int distance = std::abs(target - current);
            // The distance equals target when the move starts at tab 0, and equals current when it
            // goes to tab 0.
            if (distance != 1 && target != distance && current != distance)
                return -1;
            // A jump back by more than one is a wrap past the end. With five tabs, 4 to 0 gives -4
            // and searches on from 0, while 0 to 4 gives 4 and searches back from 4.
            const bool forward = target - current == 1 || target - current < -1;
            const int next = NextEnabledTab(target, forward);
            if (next < 0)
                return -1;
            // Goes straight to the base class, as the tab found is known to be enabled.
            CTabCtrl::WindowProc(TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
            return 0;
        }
    } else if (message == WM_KEYDOWN) {
        const int count = GetItemCount();
        const int current = GetCurSel();
        if (wParam == VK_LEFT || wParam == VK_UP) {
            // Left of the first tab, or with none selected, comes the last one. Returning 0 keeps
            // the control's own key handling out, which would not ask the page.
            if (count > 0)
                SelectTab(current <= 0 ? count - 1 : current - 1);
            return 0;
        }
        if (wParam == VK_RIGHT || wParam == VK_DOWN) {
            if (count > 0)
                SelectTab(current >= count - 1 ? 0 : current + 1);
            return 0;
        }
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

int CSheetTabCtrl::SetTabIcon(int index, UINT bitmapId, int maskId) {
    if (index < 0 || index >= GetItemCount())
        return -1;
    CImageList* images = GetImageList();
    if (!images)
        return -1;
    CBitmap bitmap, mask;
    if (!bitmap.LoadBitmap(bitmapId))
        return -1;
    if (maskId != -1 && !mask.LoadBitmap(static_cast<UINT>(maskId)))
        return -1;
    // Reached only once the bitmaps are loaded, so a failed load leaves the image list unchanged.
    const int image = images->Add(&bitmap, maskId == -1 ? &bitmap : &mask);
    if (image < 0)
        return -1;
    TCITEM tab{TCIF_IMAGE, 0, 0, nullptr, 0, image, 0};
    if (!SetItem(index, &tab))
        return -1;
    return image;
}

void CSheetTabCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = dis->pDC;
    if (!dc)
        return;
    const int index = static_cast<int>(dis->itemID);
    const CRect item(dis->rcItem);
    dc->FillSolidRect(&item, GetSysColor(COLOR_MENU));
    char text[128] = {};
    // The image starts as -1, so a tab without a picture skips the drawing of one.
    TCITEM tab{TCIF_TEXT | TCIF_IMAGE, 0, 0, text, sizeof text, -1, 0};
    GetItem(index, &tab);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool enabled = IsTabEnabled(index) != FALSE;
    // The selected tab's content sits 3 pixels further right than the others'.
    CPoint origin = selected ? CPoint(item.left + 7, item.top) : CPoint(item.left + 4, item.top + 2);
    dc->SetBkMode(TRANSPARENT);
    if (CImageList* images = GetImageList(); images && tab.iImage >= 0) {
        const CPoint at(origin.x, origin.y + (selected ? 3 : 0));
        images->DrawIndirect(dc, tab.iImage, at, ILD_NORMAL, enabled ? ILS_NORMAL : ILS_SATURATE);
        // The text starts 2 pixels after the picture: with item.left 10 and a picture 16 wide, an
        // unselected tab's text begins at 10 + 4 + 16 + 2 = 32.
        origin.x += images->GetImageSize().cx + 2;
    }
    CRect rc(origin.x, origin.y, item.right, item.bottom);
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    if (enabled) {
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc->DrawText(text, &rc, format);
    } else {
        // The light copy, one pixel right and down, must be drawn first so that the grey text lies
        // over it and looks engraved.
        CRect shadow(rc);
        shadow.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, &shadow, format);
        dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        dc->DrawText(text, &rc, format);
    }
}
