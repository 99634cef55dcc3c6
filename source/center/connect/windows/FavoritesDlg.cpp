/*
 * Shows the saved favorites and turns a chosen one back into live connections through the
 * CFavoritesHost it is given. The list held in m_file is loaded when the dialog opens, changed in
 * memory by the buttons and saved by OnOK. m_nSelected links the list to that data: it holds the
 * 1-based number shown in the first column, so the handlers subtract one to reach the entry. Each
 * change to the entries is followed by FillList, which numbers the rows afresh.
 */
#include "source/center/connect/windows/FavoritesDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "source/center/connect/windows/FavoriteNameDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"

#include <cstdlib>
#include <string>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CFavoritesDlg::IDC_LIST_LABEL, 7, 7, 80, 8, "&List :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListView, CFavoritesDlg::IDC_LIST, 7, 18, 190, 120, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL},
    {ui::Ctl::Button, CFavoritesDlg::IDC_SAVE_CURRENT, 204, 18, 90, 14, "&Save current connect",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CFavoritesDlg::IDC_CONNECT, 204, 36, 90, 14, "Co&nnect",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CFavoritesDlg::IDC_DELETE, 204, 54, 90, 14, "D&elete",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CFavoritesDlg::IDC_SHOW_AFTER, 7, 144, 190, 10, "&Display after site connect",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDOK, 204, 124, 90, 14, "&Close", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// The caption stays the template's own.
constexpr ui::DlgTemplate kTemplate{CFavoritesDlg::IDD,
                                    0,
                                    0,
                                    302,
                                    162,
                                    "Add Media",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr ui::Caption kCaptions[] = {
    {CFavoritesDlg::IDC_LIST_LABEL, 65051},   // "&List :"
    {IDOK, 65057},                            // "&Close"
    {CFavoritesDlg::IDC_SAVE_CURRENT, 65052}, // "&Save current connect"
    {CFavoritesDlg::IDC_CONNECT, 65053},      // "Co&nnect"
    {CFavoritesDlg::IDC_DELETE, 65054},       // "D&elete"
    {CFavoritesDlg::IDC_SHOW_AFTER, 65055},   // "&Display after site connect"
};

struct Column {
    const char* heading;
    int width;
};
// The first column is also read back: OnListClick takes the favorite's number from its text, so it
// must stay column 0 and hold plain digits.
constexpr Column kColumns[] = {{"번호", 40}, {"이름", 160}}; // number, name

} // namespace

CFavoritesDlg::CFavoritesDlg(CFavoritesHost& host, CWnd* parent)
    : CDialog(kTemplate, parent), m_host(host), m_path(CFavoritesFile::DefaultPath()) {
    MapNotify(NM_CLICK, IDC_LIST, &CFavoritesDlg::OnListClick);
    MapCommand(IDC_SHOW_AFTER, &CFavoritesDlg::OnShowAfter);
    MapCommand(IDC_SAVE_CURRENT, &CFavoritesDlg::OnSaveCurrent);
    MapCommand(IDC_CONNECT, &CFavoritesDlg::OnConnect);
    MapCommand(IDC_DELETE, &CFavoritesDlg::OnDelete);
}

// Binds m_list to its control. OnInitDialog uses the list only after its base class call.
void CFavoritesDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_list);
}

BOOL CFavoritesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ui::ApplyCaptions(*this, kCaptions);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_list.InsertColumn(i, kColumns[i].heading, LVCFMT_LEFT, kColumns[i].width);

    // A missing or damaged file is an empty list; the next Close writes a whole one.
    m_file.Load(m_path);
    FillList();
    CheckDlgButton(IDC_SHOW_AFTER, m_file.GetShowAfterConnect() ? BST_CHECKED : BST_UNCHECKED);
    // With entries present, the first row and m_nSelected are set together, so Connect and Delete
    // work at once without a click.
    if (m_file.Count() > 0) {
        m_list.SetFocus();
        m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nSelected = 1;
        EnableEntryButtons(true);
        return FALSE;
    }
    m_nSelected = -1;
    EnableEntryButtons(false);
    return TRUE;
}

// Entry 0 is shown as "1", entry 1 as "2" and so on. Deleting the rows also drops the visible
// selection, which OnDelete therefore sets again.
void CFavoritesDlg::FillList() {
    m_list.DeleteAllItems();
    const auto& entries = m_file.Entries();
    for (size_t k = 0; k < entries.size(); ++k) {
        const int row = m_list.InsertItem(static_cast<int>(k), std::to_string(k + 1).c_str());
        m_list.SetItemText(row, 1, CFavoritesFile::NameOf(entries[k]).c_str());
    }
}

void CFavoritesDlg::EnableEntryButtons(bool enable) {
    for (int id : {IDC_CONNECT, IDC_DELETE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable ? TRUE : FALSE);
}

void CFavoritesDlg::OnListClick(NMHDR* header, LRESULT* result) {
    EnableEntryButtons(true);
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // A click below the last row carries -1 as its item and keeps the previous number. A click on
    // the third row reads "3", which later addresses entry 2.
    if (click->iItem >= 0 && click->iItem < m_list.GetItemCount())
        m_nSelected = std::atoi(m_list.GetItemText(click->iItem, 0).c_str());
    *result = 0;
}

// Takes effect for a Connect in the same visit, since OnConnect reads the flag from m_file and not
// from the disk.
void CFavoritesDlg::OnShowAfter() {
    m_file.SetShowAfterConnect(IsDlgButtonChecked(IDC_SHOW_AFTER) == BST_CHECKED);
}

void CFavoritesDlg::OnSaveCurrent() {
    CFavoriteNameDlg name(this);
    if (name.DoModal() != IDOK)
        return;
    const tagFAVORITE_RECORD& record = name.GetRecord();
    // The name is compared as the record stores it, so a name that was cut to the field's length
    // is checked in its cut form.
    if (m_file.Find(CFavoritesFile::NameOf(record)) >= 0) {
        MessageBox(kDuplicateName);
        return;
    }
    m_file.Add(record);
    FillList();
}

void CFavoritesDlg::OnDelete() {
    // The test for a number below 1 must come first: with -1 for no selection, the subtraction
    // gives -2, which as a size_t would be a huge index.
    if (m_nSelected < 1 || !m_file.Remove(static_cast<size_t>(m_nSelected - 1)))
        return;
    // The remaining favorites move up: after number 2 of three is deleted, the former number 3 is
    // shown as 2. The old number no longer names the same favorite, so the selection returns to
    // the first row, or to -1 when the list is empty.
    FillList();
    if (m_list.GetItemCount() > 0) {
        m_nSelected = 1;
        m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        m_nSelected = -1;
        EnableEntryButtons(false);
    }
    m_list.SetFocus();
}

void CFavoritesDlg::OnConnect() {
    // ClickCurrentScreen is a toggle. Switching the mosaic off here gives the click at the end a
    // known state to start from, so that it switches the mosaic on.
    if (m_host.IsCurrentScreenOn())
        m_host.ClickCurrentScreen();
    if (m_nSelected < 1 || static_cast<size_t>(m_nSelected) > m_file.Count())
        return;
    // A copy: the connections below run modal waits, in which nothing may change the list under it.
    const tagFAVORITE_RECORD record = m_file.Entries()[static_cast<size_t>(m_nSelected - 1)];

    // Every open site closes, the highest slot first.
    for (int step = 0; step < kMaxSiteContexts; ++step) {
        // Read again on each pass, because closing a site can change the highest slot. The step
        // count bounds the loop even if that value does not fall.
        const int top = g_nSiteTop;
        if (top < 0 || top >= kMaxSiteContexts || !g_apSiteSession[top] ||
            !g_apSiteSession[top]->IsConnected())
            break;
        // DisconnectWithoutPrompt acts on the current site, so the slot has to be made current
        // first.
        if (!m_host.MakeSlotCurrent(top))
            break;
        m_host.DisconnectWithoutPrompt();
        if (g_nSiteTop == top && g_apSiteSession[top] && g_apSiteSession[top]->IsConnected())
            break; // the site would not close: asking again would not help
    }

    // Only entries that name a site are connected, never beyond the sixteenth.
    for (int i : CFavoritesFile::FilledEntries(record)) {
        // A site that fails to connect is skipped together with its cameras: the buttons belong to
        // the current site, which would then be a different one.
        if (!m_host.ConnectPresetSite(record.aSite[i]))
            continue;
        // Bit n of the mask stands for camera n, and clear bits release their button too. A mask
        // of 0x0005 latches cameras 0 and 2 and releases the others.
        for (int camera = 0; camera < kFavoriteSites; ++camera)
            m_host.SetCameraButton(((record.awCameraMask[i] >> camera) & 1u) != 0, camera);
    }
    // When fewer sites were connected than the favorite had, its current slot may lie above the
    // highest one now; with slot 3 saved and 1 the highest, the current site is left as it is.
    if (record.nCurSite >= 0 && g_nSiteTop >= record.nCurSite)
        m_host.MakeSlotCurrent(record.nCurSite);
    if (m_file.GetShowAfterConnect())
        m_host.ClickCurrentScreen();
}

void CFavoritesDlg::OnOK() {
    // A failed save is reported, but the dialog closes all the same.
    if (m_file.Save(m_path) != CFavoritesFile::kOk)
        MessageBox(LoadResString(IDS_NOT_SAVED).c_str());
    CDialog::OnOK();
}
