/*
 * Lets the operator name a new favorite and, on OK, gathers the connected sites into one record
 * that the caller reads through GetRecord. OnInitDialog sets the captions and puts the cursor in
 * the name field; OnOK reads the name and hands it to FillRecord, which walks the global slot
 * arrays. The result of DoModal tells the caller whether the record may be used: IDOK comes only
 * with at least one site entry filled.
 */
#include "source/center/connect/windows/FavoriteNameDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Edit.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CFavoriteNameDlg::IDC_NAME_LABEL, 7, 9, 60, 8, "Favorites &Name", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CFavoriteNameDlg::IDC_NAME, 70, 7, 130, 12, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ui::Ctl::Button, IDOK, 96, 26, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 150, 26, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CFavoriteNameDlg::IDD,
                                    0,
                                    0,
                                    208,
                                    46,
                                    "Favorites",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {CFavoriteNameDlg::IDC_NAME_LABEL, CFavoriteNameDlg::IDS_NAME_LABEL},
    {IDOK, CFavoriteNameDlg::IDS_OK},
    {IDCANCEL, CFavoriteNameDlg::IDS_CANCEL},
};

} // namespace

CFavoriteNameDlg::CFavoriteNameDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CFavoriteNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ui::ApplyCaptions(*this, kCaptions);
    if (CWnd* edit = GetDlgItem(IDC_NAME))
        edit->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
    // control itself.
    return FALSE;
}

int CFavoriteNameDlg::FillRecord(const std::string& name, tagFAVORITE_RECORD& record) {
    // Cleared before the name is checked, so an empty name leaves a blank record and unused site
    // entries stay zero.
    record = tagFAVORITE_RECORD{};
    if (name.empty())
        return 0;
    CFavoritesFile::SetName(record, name);
    record.nCurSite = g_nCurSite;
    record.nSiteTop = g_nSiteTop;
    int filled = 0;
    // Connected slots are packed together: with slots 0, 2 and 5 connected, entries 0, 1 and 2 are
    // filled and 3 is returned. An entry's index is therefore not its slot number.
    for (int slot = 0; slot < kMaxSiteContexts; ++slot) {
        CServiceManager* session = g_apSiteSession[slot];
        CSiteSetupStore* store = g_apSiteStore[slot];
        if (!session || !session->IsConnected() || !store)
            continue;
        if (store->m_pSiteInfo)
            std::memcpy(&record.aSite[filled], store->m_pSiteInfo.get(), sizeof(CSiteInfo));
        record.awCameraMask[filled] = store->m_wCameraMask1;
        record.awMosaicMask[filled] = store->m_wCameraMask2;
        ++filled;
    }
    return filled;
}

void CFavoriteNameDlg::OnOK() {
    std::string name;
    if (CWnd* edit = GetDlgItem(IDC_NAME))
        edit->GetWindowText(name);
    // Zero means an empty name or no connected site; both get the same message.
    if (FillRecord(name, m_record) > 0) {
        EndDialog(IDOK);
        return;
    }
    MessageBox(kNothingToAdd);
    EndDialog(IDCANCEL);
}
