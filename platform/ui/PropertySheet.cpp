/*
 * Builds a window from a tab control, a row of buttons and one page area, and steers its pages by
 * sending them notifications. Tab clicks, SetActivePage and removals meet in ShowPage, while
 * button clicks and PSM_PRESSBUTTON meet in PressButton. Both rely on m_active, the index of the
 * page on show (-1 for none), which has to be corrected whenever m_pages shrinks. A page gets its
 * window when it is first shown, so pages the user has not visited take no part in applying or
 * cancelling. The sheet owns its tab control and buttons but not the pages.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/UiThread.h"

#include <algorithm>
#include <cmath>

namespace {

// Layout of the sheet in pixels.
constexpr int kMargin = 7;
constexpr int kTabHeight = 24;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

} // namespace

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_caption(caption ? caption : ""), m_startPage(selectPage) {
    m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() {
    // The handle must still map to this object, otherwise the window is not this sheet's to
    // destroy.
    if (m_hWnd && ui::HandleTable::Window(m_hWnd) == this)
        DestroyWindow();
    // Pages may outlive the sheet; with the pointer cleared, their destructors do not call
    // ForgetPage on a dead object.
    for (CPropertyPage* page : m_pages)
        if (page)
            page->m_sheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page)
        return;
    ui::OnUiThread([&] {
        page->m_sheet = this;
        m_pages.push_back(page);
        // Before the window exists there is no tab control; BuildSheet later inserts a tab for
        // each page in the list.
        if (CTabCtrl* tab = GetTabControl())
            tab->InsertItem(static_cast<int>(m_pages.size()) - 1, page->GetTitle().c_str());
    });
}

void CPropertySheet::RemovePage(int index) {
    ui::OnUiThread([&] {
        if (index < 0 || index >= GetPageCount())
            return;
        CPropertyPage* page = m_pages[static_cast<size_t>(index)];
        // The active page is replaced before it goes: by the one after it, or the one before it
        // when it is last. With pages 0 to 2 and page 1 active, ShowPage sets m_active to 2, and
        // the correction after the erase makes it 1, the same page at its new index. Removing the
        // only page leaves -1.
        if (index == m_active) {
            const int next = index + 1 < GetPageCount() ? index + 1 : index - 1;
            if (next >= 0)
                ShowPage(next, false);
        }
        if (page->m_hWnd)
            page->DestroyWindow();
        page->m_sheet = nullptr;
        m_pages.erase(m_pages.begin() + index);
        if (CTabCtrl* tab = GetTabControl())
            tab->DeleteItem(index);
        if (m_active > index)
            --m_active;
        else if (m_active == index)
            m_active = -1;
        if (CTabCtrl* tab = GetTabControl(); tab && m_active >= 0)
            tab->SetCurSel(m_active);
    });
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return (index >= 0 && index < GetPageCount()) ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_active);
}

CTabCtrl* CPropertySheet::GetTabControl() const {
    return static_cast<CTabCtrl*>(CWnd::FromHandle(m_tab));
}

void CPropertySheet::SetTitle(const char* title) {
    m_caption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_caption);
}

BOOL CPropertySheet::Create(CWnd* parent) {
    return ui::OnUiThread([&]() -> BOOL {
        if (m_hWnd)
            return FALSE;
        m_pParentWnd = parent ? parent : m_pParentWnd;
        return BuildSheet(m_pParentWnd, false);
    });
}

BOOL CPropertySheet::CreateForModal() {
    return BuildSheet(m_pParentWnd, true);
}

BOOL CPropertySheet::BuildSheet(CWnd* parent, bool modal) {
    int width = 0, height = 0;
    for (CPropertyPage* page : m_pages)
        if (const ui::DlgTemplate* tpl = page->GetTemplate()) {
            // A page is as large as its template in the units its controls are placed in.
            const ui::BaseUnits base = ui::TemplateBaseUnits(*tpl);
            // Dialog units are quarters of the base width and eighths of the base height: a cx of
            // 200 at a base width of 6 gives 300 pixels. The largest page decides each dimension.
            width = std::max(width, static_cast<int>(std::lround(tpl->cx * base.x / 4)));
            height = std::max(height, static_cast<int>(std::lround(tpl->cy * base.y / 8)));
        }
    // The button row needs at least 4 * 75 + 3 * 6 = 318 pixels, however narrow the pages are.
    width = std::max(width, 4 * kButtonWidth + 3 * kButtonGap);
    m_pageRect = CRect(kMargin, kMargin + kTabHeight, kMargin + width, kMargin + kTabHeight + height);
    const int clientW = width + 2 * kMargin;
    const int clientH = m_pageRect.bottom + kMargin + kButtonHeight + kMargin;
    CRect rect(0, 0, clientW, clientH);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | (modal ? 0u : WS_VISIBLE);
    // The window is created hidden even when modeless, and shown at the end, once its controls and
    // first page are in place.
    if (!CreateEx(0, "#32770", m_caption.c_str(), style & ~WS_VISIBLE, rect, parent, 0))
        return FALSE;
    ui::HandleTable::Data(m_hWnd)->background = COLOR_BTNFACE;
    m_font.DeleteObject();
    m_font.CreatePointFont(80, "MS Sans Serif");
    SetFont(&m_font, FALSE);
    m_own.clear();
    auto tab = std::make_unique<CTabCtrl>();
    tab->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                CRect(kMargin, kMargin, kMargin + width, kMargin + kTabHeight), this, AFX_IDC_TAB_CONTROL);
    m_tab = tab->m_hWnd;
    for (size_t i = 0; i < m_pages.size(); ++i)
        tab->InsertItem(static_cast<int>(i), m_pages[i]->GetTitle().c_str());
    m_own.push_back(std::move(tab));
    struct ButtonSpec {
        int id;
        const char* text;
        bool shown;
    };
    const ButtonSpec buttons[] = {{IDOK, "OK", true},
                                  {IDCANCEL, "Cancel", true},
                                  {ID_APPLY_NOW, "&Apply", !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
                                  {IDHELP, "Help", false}};
    int x = clientW - kMargin;
    // Buttons are placed from the right edge leftwards. At the minimum width of 318 the client is
    // 332 wide, so Apply starts at 250, Cancel at 169 and OK at 88; without Apply, Cancel moves to
    // 250. Help is created hidden and uses no space, so x stays where it was.
    for (auto it = std::rbegin(buttons); it != std::rend(buttons); ++it) {
        if (!it->shown && it->id != IDHELP)
            continue;
        auto button = std::make_unique<CButton>();
        const int left = it->shown ? x - kButtonWidth : x;
        const DWORD bs = (it->id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_CHILD | WS_TABSTOP |
                         (it->shown ? WS_VISIBLE : 0u) | (it->id == ID_APPLY_NOW ? WS_DISABLED : 0u);
        button->Create(it->text, bs,
                       CRect(left, m_pageRect.bottom + kMargin, left + kButtonWidth,
                             m_pageRect.bottom + kMargin + kButtonHeight),
                       this, static_cast<UINT>(it->id));
        if (it->shown)
            x = left - kButtonGap;
        m_own.push_back(std::move(button));
    }
    m_active = -1;
    // The first page is shown before WM_INITDIALOG, so the sheet's OnInitDialog already finds an
    // active page. A start index past the end falls back to the last page.
    if (!m_pages.empty())
        ShowPage(std::min<int>(static_cast<int>(m_startPage), GetPageCount() - 1), false);
    // Page handlers run inside ShowPage and may have destroyed the sheet; the same test follows
    // WM_INITDIALOG.
    if (!m_hWnd)
        return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (!m_hWnd)
        return FALSE;
    if (modal || !parent)
        CenterWindow();
    if (!modal)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
    return TRUE;
}

bool CPropertySheet::MakePage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page)
        return false;
    if (page->m_hWnd)
        return true;
    if (!page->CreatePage(this))
        return false;
    // The page stays hidden while it is moved into place; ShowPage reveals it after PSN_SETACTIVE,
    // when its handler has had the chance to fill the controls.
    page->ShowWindow(SW_HIDE);
    page->MoveWindow(&m_pageRect, FALSE);
    return true;
}

LRESULT CPropertySheet::TellPage(CPropertyPage* page, UINT code) {
    // A page without a window has nothing to validate or save, so it answers 0, which callers read
    // as consent.
    if (!page || !page->m_hWnd)
        return 0;
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    return page->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Shows page index; the page being left is asked first unless it already agreed.
bool CPropertySheet::ShowPage(int index, bool askToLeave) {
    if (index < 0 || index >= GetPageCount())
        return false;
    if (index == m_active)
        return true;
    CPropertyPage* current = GetActivePage();
    if (current && askToLeave && !current->m_leaveGranted && TellPage(current, PSN_KILLACTIVE) != 0)
        return false;
    // The new page is made before the current one is hidden, so a failure leaves the current page
    // on show.
    if (!MakePage(index))
        return false;
    CPropertyPage* next = GetPage(index);
    if (current && current->m_hWnd)
        current->ShowWindow(SW_HIDE);
    // Set before the notification, so that OnSetActive already sees the new page as the active
    // one.
    m_active = index;
    TellPage(next, PSN_SETACTIVE);
    if (next->m_hWnd)
        next->ShowWindow(SW_SHOW);
    if (CTabCtrl* tab = GetTabControl())
        tab->SetCurSel(index);
    return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
    return ui::OnUiThread([&]() -> BOOL {
        // Without a window only the start page is recorded, for BuildSheet to use; no page is
        // asked anything.
        if (!m_hWnd) {
            if (index < 0 || index >= GetPageCount())
                return FALSE;
            m_startPage = static_cast<UINT>(index);
            return TRUE;
        }
        return ShowPage(index, true) ? TRUE : FALSE;
    });
}

// Applies the made pages in order and stops at the first refusal, bringing that page to the front
// without asking the current one. Pages before it have already been applied, and the Apply button
// keeps its state.
bool CPropertySheet::ApplyAll() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->m_hWnd && TellPage(page, PSN_APPLY) != 0) {
            ShowPage(i, false);
            return false;
        }
    }
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(FALSE);
    return true;
}

void CPropertySheet::ForgetPage(CPropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    // The index follows the shift in the list: with page 2 active, forgetting page 0 makes it 1.
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
}

void CPropertySheet::PageModified(CPropertyPage*, bool changed) {
    // A page that reports itself unchanged does not disable the button, since no record is kept of
    // which pages have changes. ApplyAll disables it once the made pages have accepted.
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW); apply && changed)
        apply->EnableWindow(TRUE);
}

void CPropertySheet::PressButton(int button) {
    ui::OnUiThread([&] {
        if (!m_hWnd)
            return;
        CPropertyPage* current = GetActivePage();
        switch (button) {
        case PSBTN_OK:
        case PSBTN_APPLYNOW:
            // The active page must accept its controls' values before anything is applied; a
            // refusal leaves the sheet open and no page applied.
            if (current && !current->m_leaveGranted && TellPage(current, PSN_KILLACTIVE) != 0)
                return;
            // The page stays on show after Apply, so the consent is used up here and the next
            // attempt to leave asks it again.
            if (current)
                current->m_leaveGranted = false;
            if (!ApplyAll())
                return;
            if (button == PSBTN_OK)
                EndDialog(IDOK);
            break;
        case PSBTN_CANCEL:
            for (int i = 0; i < GetPageCount(); ++i)
                TellPage(GetPage(i), PSN_RESET);
            EndDialog(IDCANCEL);
            break;
        default:
            break;
        }
    });
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_PRESSBUTTON) {
        PressButton(static_cast<int>(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        PressButton(PSBTN_OK);
        return TRUE;
    case IDCANCEL:
        PressButton(PSBTN_CANCEL);
        return TRUE;
    case ID_APPLY_NOW:
        PressButton(PSBTN_APPLYNOW);
        return TRUE;
    case IDHELP:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    if (!hdr || hdr->hwndFrom != m_tab)
        return FALSE;
    if (hdr->code == TCN_SELCHANGING) {
        CPropertyPage* current = GetActivePage();
        // Each tab click asks afresh, whatever consent is stored. A refusal answers TRUE, which
        // stops the tab change; a yes is remembered in the page, so ShowPage at TCN_SELCHANGE does
        // not repeat the question.
        const bool refuse = current && TellPage(current, PSN_KILLACTIVE) != 0;
        if (result)
            *result = refuse ? TRUE : FALSE;
        return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
        CTabCtrl* tab = GetTabControl();
        // The tab control has already moved its selection, so a failed page change must put it
        // back on the page still shown.
        if (tab && !ShowPage(tab->GetCurSel(), true))
            tab->SetCurSel(m_active);
        if (result)
            *result = 0;
        return TRUE;
    }
    return FALSE;
}
