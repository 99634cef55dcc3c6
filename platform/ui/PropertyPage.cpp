/*
 * Translates the notifications a sheet sends into calls of the page's virtual handlers, and their
 * answers into the result codes the sheet tests. Data moves through UpdateData: leaving a page
 * reads its controls, returning to it fills them again. Page and sheet hold plain pointers to each
 * other, so whichever is destroyed first clears the other's.
 */
#include "platform/ui/PropertyPage.h"

#include "platform/ui/PropertySheet.h"

CPropertyPage::CPropertyPage(const ui::DlgTemplate& tpl, const char* caption)
    : CDialog(tpl, nullptr), m_caption(caption ? caption : (tpl.caption ? tpl.caption : "")) {}

CPropertyPage::~CPropertyPage() {
    if (m_sheet)
        m_sheet->ForgetPage(this);
}

BOOL CPropertyPage::CreatePage(CWnd* sheet) {
    const ui::DlgTemplate* tpl = GetTemplate();
    if (!tpl || m_hWnd)
        return FALSE;
    m_pParentWnd = sheet;
    return CreateFromTemplate(*tpl, sheet, false, WS_CHILD);
}

BOOL CPropertyPage::OnSetActive() {
    if (m_firstSetActive)
        m_firstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

// Pages do not end a run: the sheet does.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
    if (m_sheet)
        m_sheet->PageModified(this, changed != FALSE);
}

std::string CPropertyPage::GetTitle() const {
    return m_caption;
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Only notifications sent by the sheet's own window are page events; those of the page's
    // controls go on to CDialog.
    if (hdr && m_sheet && hdr->hwndFrom == m_sheet->m_hWnd) {
        LRESULT r = 0;
        switch (hdr->code) {
        case PSN_SETACTIVE:
            m_leaveGranted = false;
            r = OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            // The consent is kept so that ShowPage, reached after the tab selection has changed,
            // does not run the page's validation a second time.
            m_leaveGranted = OnKillActive() != FALSE;
            r = m_leaveGranted ? 0 : 1; // non-zero keeps the page
            break;
        case PSN_APPLY:
            r = OnApply() ? 0 : 1;
            break;
        case PSN_RESET:
            OnReset();
            break;
        default:
            return CDialog::OnNotify(wParam, lParam, result);
        }
        if (result)
            *result = r;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
