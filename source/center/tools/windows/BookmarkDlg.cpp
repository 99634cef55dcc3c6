/*
 * Shows a site's bookmarks in an editable list and writes them back at Ok. Opening asks the host
 * for the site's file, reads the local copy into m_loaded and makes one row per entry. From then
 * on the list control holds the working data: the buttons change its rows and GetEntries reads
 * them back. OnOK compares them with m_loaded, and the two functions at the end carry the file
 * between session and site.
 */
#include "source/center/tools/windows/BookmarkDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/ServiceManager.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CBookmarkDlg::IDC_TITLE, 7, 5, 100, 10, "Bookmark", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, CBookmarkDlg::IDC_ADD, 7, 144, 40, 14, "Add", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CBookmarkDlg::IDC_DELETE, 51, 144, 40, 14, "Delete",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CBookmarkDlg::IDC_DELETE_ALL, 95, 144, 50, 14, "Delete All",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CBookmarkDlg::IDC_GOTO, 149, 144, 40, 14, "Go To",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, IDOK, 200, 144, 40, 14, "Ok", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CBookmarkDlg::IDD,    0,        0,  247,   165, nullptr,
                                    WS_POPUP | WS_BORDER, "System", 10, kItems};

constexpr ui::Caption kButtons[] = {
    {CBookmarkDlg::IDC_ADD, 65114},        // "Add"
    {CBookmarkDlg::IDC_DELETE, 65115},     // "Delete"
    {CBookmarkDlg::IDC_DELETE_ALL, 65116}, // "Delete All"
    {CBookmarkDlg::IDC_GOTO, 65117},       // "Go To"
};
constexpr UINT IDS_TIME_COLUMN = 65112;
constexpr UINT IDS_DESC_COLUMN = 65113;

} // namespace

CBookmarkDlg::CBookmarkDlg(CBookmarkHost& host, CWnd* parent) : CDialog(kTemplate, parent), m_host(host) {
    MapCommand(IDC_ADD, &CBookmarkDlg::OnAdd);
    MapCommand(IDC_DELETE, &CBookmarkDlg::OnDelete);
    MapCommand(IDC_DELETE_ALL, &CBookmarkDlg::OnDeleteAll);
    MapCommand(IDC_GOTO, &CBookmarkDlg::OnGoto);
}

// Folder and file name are joined as they stand, so SiteFolder must end in its separator.
std::string CBookmarkDlg::FilePath() const {
    return LocalFilePath(m_host.SiteFolder() + kBookmarkFileName).string();
}

BOOL CBookmarkDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_host.ShowBusy(true);
    ui::ApplyCaptions(*this, kButtons);
    // Must run before ReadBookmarkFile, because it puts the site's file where that call reads. The
    // result is kept for OnOK, which writes back a fetched list even when nothing was edited.
    m_bFromSite = m_host.DownloadBookmarks();

    CRect client;
    GetClientRect(&client);
    // The margins leave room for the title above and the buttons below: a client area of 400 by
    // 300 gives a list from (10, 30) to (390, 230).
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                  CRect(10, 30, client.Width() - 10, client.Height() - 70), this, IDC_LIST);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadResString(IDS_TIME_COLUMN).c_str(), LVCFMT_LEFT, 120);
    m_list.InsertColumn(1, LoadResString(IDS_DESC_COLUMN).c_str(), LVCFMT_LEFT, 512);
    ReadBookmarkFile(FilePath(), m_loaded);
    for (size_t i = 0; i < m_loaded.size(); ++i)
        InsertRow(static_cast<int>(i), m_loaded[i]);
    m_host.ShowBusy(false);
    return TRUE;
}

void CBookmarkDlg::InsertRow(int index, const BOOKMARK_ENTRY& entry) {
    const int row = m_list.InsertItem(index, entry.time.c_str());
    m_list.SetItemText(row, 1, entry.desc.c_str());
}

// Reads the control and not m_loaded, so a description edited in place is included.
std::vector<BOOKMARK_ENTRY> CBookmarkDlg::GetEntries() const {
    std::vector<BOOKMARK_ENTRY> entries;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        entries.push_back({m_list.GetItemText(i, 0), m_list.GetItemText(i, 1)});
    return entries;
}

void CBookmarkDlg::OnAdd() {
    std::vector<BOOKMARK_ENTRY> entries = GetEntries();
    size_t at = 0;
    // AddBookmark works on a copy of the rows and reports the new entry's position in at, so the
    // list needs one new row and no refill. An appended entry also opens its description for
    // typing; a duplicate returns before m_bChanged is set.
    switch (AddBookmark(entries, m_host.CurrentTimeText(), at)) {
    case BookmarkAdd::kDuplicate: {
        const std::string title = m_host.ProductTitle();
        ::MessageBox(m_hWnd, LoadResString(IDS_ALREADY_BOOKMARKED), title.empty() ? nullptr : title.c_str(),
                     MB_ICONINFORMATION | MB_OK);
        return;
    }
    case BookmarkAdd::kInserted:
        InsertRow(static_cast<int>(at), entries[at]);
        break;
    case BookmarkAdd::kAppended:
        InsertRow(static_cast<int>(at), entries[at]);
        m_list.EditSubLabel(static_cast<int>(at), 1);
        break;
    }
    m_bChanged = true;
}

void CBookmarkDlg::OnDelete() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    m_list.DeleteItem(row);
    m_bChanged = true;
}

void CBookmarkDlg::OnDeleteAll() {
    m_list.DeleteAllItems();
    m_bChanged = true;
}

void CBookmarkDlg::OnGoto() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    m_host.GoToTime(ParseBookmarkTime(m_list.GetItemText(row, 0)));
}

void CBookmarkDlg::OnOK() {
    // Leaving an open edit writes its text back first.
    SetFocus();
    const std::vector<BOOKMARK_ENTRY> entries = GetEntries();
    // Text edited in place sets no flag in this class; the comparison with m_loaded finds it.
    if (m_bFromSite || m_bChanged || entries != m_loaded) {
        // The upload sends the file just written, so it is tried only after the write succeeded;
        // either failure shows the same message and the dialog still ends.
        if (!WriteBookmarkFile(FilePath(), entries) || !m_host.UploadBookmarks())
            ::MessageBox(m_hWnd, LoadResString(IDS_UPLOAD_FAILED), nullptr, MB_ICONERROR | MB_OK);
    }
    CDialog::OnOK();
}

bool FetchSiteBookmarks(CServiceManager* session) {
    // The tests run left to right, so a null or unconnected session is never asked for its version
    // or the file.
    return session && session->IsConnected() && session->IsVersionAtLeast(kBookmarkSiteVersion) &&
           session->DownloadSetupFile(kBookmarkFileName, FILE_KIND_SETUP);
}

bool SendSiteBookmarks(CServiceManager* session) {
    return session && session->UploadSetupFile(session->GetSiteFolder(), kBookmarkFileName, FILE_KIND_SETUP);
}
