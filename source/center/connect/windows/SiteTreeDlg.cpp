/*
 * Keeps the address book in one flat vector, m_entries, in which a group entry is followed by its
 * sites, and shows it as a two-level tree. Each tree item carries the index of its entry, so an
 * index is good only until the vector changes. For that reason the add, edit and delete handlers
 * change the vector first, then rebuild the tree with ResetTree and FillTree, then save, and
 * announce the change last, because the receivers read the saved files. m_nSelected is the entry a
 * command works on, while m_nChosen is the one Connect takes, and it outlives the window so that
 * the getters can answer after DoModal.
 */
#include "source/center/connect/windows/SiteTreeDlg.h"

#include "platform/base/LocalMessage.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Icon.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/connect/ConInfoBook.h"
#include "source/center/connect/windows/SiteTreeOwner.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

// Each use below tests this for null first, so the dialog also works without a main window: it
// then registers nowhere, and Resolve gives an address back unchanged.
CSiteTreeOwner* g_pSiteTreeOwner = nullptr;

namespace {

// The English texts of the labels and buttons stand until OnInitDialog puts the string table's
// texts over them. The three edits are read-only because OnSelChangedTree fills them from the
// selected entry; changes go through the new-site dialog.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::TreeView, CSiteTreeDlg::IDC_TREE, 7, 7, 150, 196, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
         TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS},
    {ui::Ctl::Button, CSiteTreeDlg::IDC_INFO_BOX, 164, 4, 160, 82, "Selected Server Info",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, CSiteTreeDlg::IDC_CODE_LABEL, 171, 20, 56, 10, "Server Code :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CSiteTreeDlg::IDC_CODE, 229, 18, 88, 13, "",
     WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
    {ui::Ctl::Static, CSiteTreeDlg::IDC_NAME_LABEL, 171, 40, 56, 10, "Server Name :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CSiteTreeDlg::IDC_NAME, 229, 38, 88, 13, "",
     WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
    {ui::Ctl::Static, CSiteTreeDlg::IDC_ADDRESS_LABEL, 171, 60, 56, 10, "IP Address :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CSiteTreeDlg::IDC_ADDRESS, 229, 58, 88, 13, "",
     WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
    {ui::Ctl::Button, CSiteTreeDlg::IDC_CONTROL_BOX, 164, 92, 160, 40, "Control", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CSiteTreeDlg::IDC_ADD, 171, 108, 46, 16, "Add",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CSiteTreeDlg::IDC_EDIT, 221, 108, 46, 16, "Edit",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, CSiteTreeDlg::IDC_DELETE, 271, 108, 46, 16, "Delete",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Button, IDOK, 196, 186, 60, 17, "Connect", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 264, 186, 60, 17, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CSiteTreeDlg::IDD,
                                    0,
                                    0,
                                    331,
                                    210,
                                    "Server Connect - LAN",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// Texts of the controls that do not depend on the list.
constexpr ui::Caption kCaptions[] = {
    {CSiteTreeDlg::IDC_CODE_LABEL, 64760},  // "Server Code :"
    {CSiteTreeDlg::IDC_NAME_LABEL, 64761},  // "Server Name :"
    {CSiteTreeDlg::IDC_INFO_BOX, 64767},    // "Selected Server Info"
    {CSiteTreeDlg::IDC_CONTROL_BOX, 64773}, // "Control"
    {CSiteTreeDlg::IDC_ADD, 64768},         // "Add"
    {CSiteTreeDlg::IDC_EDIT, 64769},        // "Edit"
    {CSiteTreeDlg::IDC_DELETE, 64770},      // "Delete"
    {IDOK, 64771},                          // "Connect"
    {IDCANCEL, 64772},                      // "Cancel"
};

// The texts that name the list: the caption and the address label.
struct ListTexts {
    uint32_t caption;
    uint32_t addressLabel;
};
// Indexed directly by m_nListKind, so the rows must stay in the order of the kind constants of
// CSiteListFile.
constexpr ListTexts kListTexts[] = {
    {64776, 64763}, // LAN: "Server Connect - LAN", "IP Address :"
    {64777, 64775}, // dial-up: "Server Connect - PSTN", "Tel Num"
};

// FindOpenSite returns these two as its result and OnOK loads the text by that number, so neither
// may be 0, which means that no open site matches.
constexpr uint32_t IDS_ALREADY_CONNECTED = 63045;
constexpr uint32_t IDS_CODE_CONNECTED = 63046;
// These two texts go through FormatText: the first receives the site ID, the second the name of
// the group.
constexpr uint32_t IDS_SITE_IN_USE = 27246;
constexpr uint32_t IDS_GROUP_IN_USE = 27247;
constexpr uint32_t IDS_DEFAULT_GROUP = 65357;
constexpr uint32_t IDS_DELETE_GROUP = 64792;
constexpr uint32_t IDS_DELETE_GROUP_CAPTION = 64793;

// The tree's pictures: icons 152, 153, 154 and 156 as pictures 0 to 3.
constexpr UINT kTreeIcons[] = {152, 153, 154, 156};
// Positions in kTreeIcons, not icon numbers: a group shows picture 1 (icon 153) and, when
// selected, picture 0 (icon 152); a site shows picture 3 (icon 156) and, when selected, picture 2
// (icon 154). Reordering kTreeIcons means changing these four values too.
constexpr int kGroupImage = 1, kGroupSelectedImage = 0;
constexpr int kSiteImage = 3, kSiteSelectedImage = 2;
constexpr COLORREF kTreeBack = RGB(222, 222, 222);

// A fixed text field up to its first NUL, never past its end.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return CSiteListFile::Text(field);
}

// The text with "%s" replaced by the value (the table's texts hold at most one).
std::string FormatText(uint32_t id, const std::string& value) {
    std::string text = LoadResString(id);
    const size_t at = text.find("%s");
    // Plain replacement instead of printf formatting, so a percent sign in a site ID or group name
    // is shown as it is. A text without the placeholder comes back unchanged.
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

bool IsSite(const CSiteItem& entry) {
    return entry.nKind == CSiteItem::kSite;
}
bool IsGroup(const CSiteItem& entry) {
    return entry.nKind == CSiteItem::kGroup;
}

// The site records of the open slots (0 to the top of the site stack).
template <class Fn> void ForEachOpenSite(Fn&& fn) {
    // The stack top is an index, not a count, hence the inclusive loop. It is capped at the last
    // slot of g_apSiteStore, and a negative top gives no pass at all.
    const int top = std::min(g_nSiteTop, kMaxSiteContexts - 1);
    for (int slot = 0; slot <= top; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        // A slot without a store or without a site record is skipped, so fn may use its argument
        // unchecked. The walk ends as soon as fn returns true.
        if (store && store->m_pSiteInfo && fn(*store->m_pSiteInfo))
            return;
    }
}

} // namespace

CSiteTreeDlg::CSiteTreeDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ADD, &CSiteTreeDlg::OnAdd);
    MapCommand(IDC_EDIT, &CSiteTreeDlg::OnEdit);
    MapCommand(IDC_DELETE, &CSiteTreeDlg::OnDelete);
    MapNotify(TVN_SELCHANGED, IDC_TREE, &CSiteTreeDlg::OnSelChangedTree);
}

CSiteTreeDlg::~CSiteTreeDlg() {
    // A dialog that goes without OK or Cancel (its window destroyed with its owner) leaves no
    // registration behind.
    Unregister();
}

void CSiteTreeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TREE, m_tree);
}

BOOL CSiteTreeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // From here on the owner can reach this dialog, for example to call CloseDialog. OnOK,
    // OnCancel and the destructor each take the registration back through Unregister.
    if (g_pSiteTreeOwner)
        g_pSiteTreeOwner->SetSiteTreeDlg(this);

    m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4);
    // The order of adding gives the pictures their numbers, which kGroupImage and its companions
    // rely on.
    for (UINT icon : kTreeIcons)
        m_images.Add(ui::LoadIconResource(icon));
    // A tree control does not own its image list, so the list is a member that lives as long as
    // the dialog and not a local of this method.
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.SetBkColor(kTreeBack);
    m_tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP |
                              TVS_SHOWSELALWAYS);

    // The kind is read here once for the texts and next for the file, so SetListKind has to be
    // called before DoModal.
    const ListTexts& texts = kListTexts[m_nListKind];
    SetDlgItemText(IDC_ADDRESS_LABEL, LoadResString(texts.addressLabel));
    SetWindowText(LoadResString(texts.caption));
    ui::ApplyCaptions(*this, kCaptions);

    ReadSiteList();
    return TRUE;
}

int CSiteTreeDlg::ReadSiteList() {
    m_nChosen = -1;
    m_nSelected = -1;
    // On failure the tree is left unfilled. FillTree only appends, which is right here because the
    // tree has just been created; after later changes ResetTree has to empty it first.
    if (CSiteListFile::ReadList(m_nListKind, m_entries) < 0)
        return -1;
    FillTree();
    return 0;
}

void CSiteTreeDlg::ResetTree() {
    m_tree.DeleteAllItems();
    SetDlgItemText(IDC_NAME, "");
    SetDlgItemText(IDC_CODE, "");
    SetDlgItemText(IDC_ADDRESS, "");
    m_nSelected = -1;
    // The edits no longer show an entry, so Connect has none until one is picked again.
    m_nChosen = -1;
}

void CSiteTreeDlg::FillTree() {
    // The group inserted last, under which the following sites go. With the entries G0, A, B, G1,
    // C the sites A and B land under G0, and C under G1.
    HTREEITEM group = nullptr;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CSiteItem& entry = m_entries[i];
        HTREEITEM item = nullptr;
        if (IsGroup(entry)) {
            item = group = m_tree.InsertItem(FieldText(entry.SiteInfo.szSiteName).c_str(), kGroupImage,
                                             kGroupSelectedImage, TVI_ROOT, TVI_LAST);
        } else if (IsSite(entry)) {
            // A site before the first group (no file the system writes has one) stands at the root.
            const std::string text =
                FieldText(entry.SiteInfo.szSiteID) + " (" + FieldText(entry.SiteInfo.szSiteName) + ")";
            item = m_tree.InsertItem(text.c_str(), kSiteImage, kSiteSelectedImage, group ? group : TVI_ROOT,
                                     TVI_LAST);
        }
        // The index counts vector entries, not tree items: an entry that is neither group nor site
        // gets no item but still uses up a number. SelectedItemIndex and OnSelChangedTree read
        // this value back.
        if (item)
            m_tree.SetItemData(item, i);
    }
}

int CSiteTreeDlg::SaveSiteList() {
    // When the list file cannot be written, SiteInfo.dat is not touched either, so it does not run
    // ahead of the list.
    if (CSiteListFile::WriteList(m_entries, m_nListKind) < 0)
        return -1;
    if (m_nListKind == CSiteListFile::kLanList)
        WriteSiteInfoFile();
    return 0;
}

int CSiteTreeDlg::WriteSiteInfoFile() {
    return CSiteListFile::WriteSiteInfoFile(m_entries);
}

void CSiteTreeDlg::NotifySiteListChanged() {
    // LoadSiteList refills the view from the list file, so SaveSiteList has to run before this
    // method.
    if (g_pSiteTreeOwner)
        g_pSiteTreeOwner->LoadSiteList();
    std::ifstream in(LocalFilePath(GetAppDirectory() + kMonitorPidFile), std::ios::binary);
    if (!in)
        return;
    // At most kMonitorTitleLimit bytes are read. The text is then cut to the bytes received and
    // again at the first NUL, so a file holding "abc", a NUL and further bytes gives the title
    // "abc".
    std::string title(kMonitorTitleLimit, '\0');
    in.read(title.data(), static_cast<std::streamsize>(title.size()));
    title.resize(static_cast<size_t>(in.gcount()));
    title.resize(strnlen(title.c_str(), title.size()));
    // A post, never a send: a monitor that is hung, or gone, never holds the client.
    if (!title.empty())
        plat::PostLocalMessage(title, WM_SITE_LIST_CHANGED, 0, 0);
}

void CSiteTreeDlg::AddPhoneBookEntry(const std::string& code, const std::string& phone,
                                     const std::string& name, int password) {
    ConInfoAdd(code.c_str(), phone.c_str(), name.c_str(), password);
}

void CSiteTreeDlg::DeletePhoneBookEntry(const std::string& code) {
    ConInfoDelete(code.c_str());
}

int CSiteTreeDlg::FindGroupIndex(int n) const {
    if (m_entries.empty())
        return -1;
    // Walks back from n to the nearest group; an n beyond the end starts at the last entry. With
    // G0, A, B, G1, C, index 2 gives 0 and index 4 gives 3.
    for (int i = std::min(n, static_cast<int>(m_entries.size()) - 1); i >= 0; --i)
        if (IsGroup(m_entries[static_cast<size_t>(i)]))
            return i;
    return -1;
}

// Counts groups where FindGroupIndex gives a position in the vector. With G0, A, B, G1, C, index 2
// gives 0 and index 4 gives 1; without a group up to n, or with a negative n, the result is -1.
int CSiteTreeDlg::GetGroupOrdinal(int n) const {
    int groups = 0;
    for (int i = 0; i <= n && i < static_cast<int>(m_entries.size()); ++i)
        if (IsGroup(m_entries[static_cast<size_t>(i)]))
            ++groups;
    return groups - 1;
}

int CSiteTreeDlg::SelectedItemIndex() const {
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return -1;
    // The stored index is not checked against the vector here; callers test the range before they
    // use it.
    return static_cast<int>(static_cast<intptr_t>(m_tree.GetItemData(item)));
}

void CSiteTreeDlg::OnSelChangedTree(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(hdr);
    // For this notification lParam holds the item data that FillTree stored, that is, the entry's
    // index. No new item, as when the selection is cleared, counts as -1.
    const int index = nm->itemNew.hItem ? static_cast<int>(nm->itemNew.lParam) : -1;
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        m_nSelected = -1;
        m_nChosen = -1;
        return;
    }
    // A group is chosen as well, since its name is shown in the edit; OnOK is what refuses to
    // connect to it.
    m_nSelected = m_nChosen = index;
    const CSiteInfo& info = m_entries[static_cast<size_t>(index)].SiteInfo;
    SetDlgItemText(IDC_NAME, FieldText(info.szSiteName));
    if (IsSite(m_entries[static_cast<size_t>(index)])) {
        SetDlgItemText(IDC_ADDRESS, FieldText(info.szAddress));
        SetDlgItemText(IDC_CODE, FieldText(info.szSiteID));
    } else {
        SetDlgItemText(IDC_ADDRESS, "");
        SetDlgItemText(IDC_CODE, "");
    }
}

std::string CSiteTreeDlg::Resolve(std::string_view address) const {
    return g_pSiteTreeOwner ? g_pSiteTreeOwner->ResolveHostToIp(address) : std::string(address);
}

uint32_t CSiteTreeDlg::FindOpenSite(const CSiteItem& entry) const {
    // Both sides are resolved before they are compared, so a site entered by host name matches an
    // open one entered by the dotted address of the same host.
    const std::string address = Resolve(FieldText(entry.SiteInfo.szAddress));
    const std::string siteId = FieldText(entry.SiteInfo.szSiteID);
    uint32_t refusal = 0;
    ForEachOpenSite([&](const CSiteInfo& open) {
        // The open site's address as the connect form kept it: at most 15 characters.
        const std::string openAddress(open.szAddress, strnlen(open.szAddress, 15));
        // The address is tested first, so when an open site matches in both address and ID, the
        // operator is told about the address. The first matching slot decides.
        if (strcasecmp(Resolve(openAddress).c_str(), address.c_str()) == 0)
            refusal = IDS_ALREADY_CONNECTED;
        else if (strcasecmp(FieldText(open.szSiteID).c_str(), siteId.c_str()) == 0)
            refusal = IDS_CODE_CONNECTED;
        return refusal != 0;
    });
    return refusal;
}

bool CSiteTreeDlg::IsSiteIdOpen(const char* siteId) {
    bool open = false;
    ForEachOpenSite([&](const CSiteInfo& info) {
        open = strcasecmp(FieldText(info.szSiteID).c_str(), siteId) == 0;
        return open;
    });
    return open;
}

void CSiteTreeDlg::OnOK() {
    // Nothing is chosen yet, for example after ResetTree, so the tree's own selection is tried.
    // Without a usable one the dialog simply stays open.
    if (m_nChosen < 0) {
        m_nSelected = SelectedItemIndex();
        if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_entries.size())) {
            m_nSelected = -1;
            return;
        }
        m_nChosen = m_nSelected;
    }
    const CSiteItem& entry = m_entries[static_cast<size_t>(m_nChosen)];
    // Returning without EndDialog keeps the dialog open, here and after a refusal below.
    if (IsGroup(entry))
        return;
    if (const uint32_t refusal = FindOpenSite(entry)) {
        MessageBox(LoadResString(refusal), ProductTitle().c_str(), MB_OK);
        return;
    }
    if (m_pSiteStore && m_pSiteStore->m_pSiteInfo) {
        CSiteInfo& record = *m_pSiteStore->m_pSiteInfo;
        // The record is cleared first and each copy leaves out the last byte of its field, so that
        // every text ends in a NUL even when the entry's field is filled to the end.
        std::memset(&record, 0, sizeof record);
        std::memcpy(record.szSiteName, entry.SiteInfo.szSiteName, sizeof record.szSiteName - 1);
        std::memcpy(record.szAddress, entry.SiteInfo.szAddress, sizeof record.szAddress - 1);
        std::memcpy(record.szSiteID, entry.SiteInfo.szSiteID, sizeof record.szSiteID - 1);
        record.wPassword = entry.SiteInfo.wPassword;
        record.wPort = entry.SiteInfo.wPort;
    }
    // m_nChosen and m_entries stay as they are, because the caller asks the getters for the chosen
    // site after DoModal has returned.
    Unregister();
    EndDialog(IDOK);
}

void CSiteTreeDlg::OnCancel() {
    if (g_pSiteTreeOwner)
        g_pSiteTreeOwner->RedrawSiteListView();
    Unregister();
    // The choice is not cleared, so the getters still answer for the entry picked last; the result
    // of DoModal is what tells a cancelled dialog from a connection.
    EndDialog(IDCANCEL);
}

void CSiteTreeDlg::CloseDialog() {
    // Without a window there is nothing to end, so the call does nothing before the dialog is
    // created or after it is destroyed.
    if (m_hWnd)
        OnCancel();
}

void CSiteTreeDlg::Unregister() {
    // Clears the registration only if it is this dialog's own, so a dialog that is destroyed late
    // does not remove another one that has registered since. Repeated calls do no harm.
    if (g_pSiteTreeOwner && g_pSiteTreeOwner->GetSiteTreeDlg() == this)
        g_pSiteTreeOwner->SetSiteTreeDlg(nullptr);
}

void CSiteTreeDlg::OnAdd() {
    CNewSiteDlg dlg(this);
    dlg.SetSiteList(&m_entries);
    dlg.SetListKind(m_nListKind);
    if (!m_tree.GetSelectedItem())
        return;
    const int index = SelectedItemIndex();
    if (index != -1) {
        if (index < 0 || index >= static_cast<int>(m_entries.size()))
            return;
        // Preselects the group of the selected entry, be that a site in it or the group itself.
        dlg.SetGroupOrdinal(GetGroupOrdinal(index));
    }
    if (dlg.DoModal() == IDOK && m_nListKind == CSiteListFile::kDialList)
        AddPhoneBookEntry(dlg.GetSiteId(), dlg.GetAddress(), dlg.GetSiteName(),
                          std::atoi(dlg.GetPasswordText().c_str()));
    // Asked separately from the result of DoModal: the new-site dialog works on m_entries
    // directly, so a change has to be drawn and saved even if the dialog did not end with OK.
    if (dlg.IsListChanged()) {
        ResetTree();
        FillTree();
        SaveSiteList();
        NotifySiteListChanged();
    }
}

void CSiteTreeDlg::OnEdit() {
    if (!m_tree.GetSelectedItem())
        return;
    m_nSelected = SelectedItemIndex();
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_entries.size()))
        return;
    const CSiteItem& entry = m_entries[static_cast<size_t>(m_nSelected)];
    if (!IsSite(entry))
        return;
    // Copied before DoModal, because the dialog changes the list in place and afterwards neither
    // the old ID nor the reference to the entry can be counted on.
    const std::string oldSiteId = FieldText(entry.SiteInfo.szSiteID);
    CNewSiteDlg dlg(this);
    dlg.SetEditMode(1);
    dlg.SetListKind(m_nListKind);
    dlg.SetGroupOrdinal(GetGroupOrdinal(m_nSelected));
    dlg.SetEditEntry(m_nSelected, FindGroupIndex(m_nSelected));
    dlg.SetSiteList(&m_entries);
    if (dlg.DoModal() == IDOK && m_nListKind == CSiteListFile::kDialList) {
        // The phone book is keyed by site ID, and the edit may have changed the ID, so the record
        // is removed under the old one and added under the new one.
        DeletePhoneBookEntry(oldSiteId);
        AddPhoneBookEntry(dlg.GetSiteId(), dlg.GetAddress(), dlg.GetSiteName(),
                          std::atoi(dlg.GetPasswordText().c_str()));
    }
    if (dlg.IsListChanged()) {
        ResetTree();
        FillTree();
        SaveSiteList();
        NotifySiteListChanged();
        m_nSelected = -1;
        m_nChosen = -1;
    }
}

void CSiteTreeDlg::OnDelete() {
    if (!m_tree.GetSelectedItem())
        return;
    m_nSelected = SelectedItemIndex();
    CIniStore settings;
    settings.SetPath(GetAppDirectory() + CNewSiteDlg::kAutoLinkFile);
    settings.ReadFile();
    if (m_nSelected == -1)
        return;
    m_nChosen = -1;
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_entries.size()))
        return;
    const size_t index = static_cast<size_t>(m_nSelected);
    // A copy, not a reference: the erase calls below move or destroy the entry, while its kind and
    // name are still needed.
    const CSiteItem entry = m_entries[index];

    if (IsSite(entry)) {
        const std::string siteId = FieldText(entry.SiteInfo.szSiteID);
        // Tested before anything is changed, so a refused deletion leaves the list, the phone book
        // and the settings file as they were.
        if (IsSiteIdOpen(siteId.c_str())) {
            AfxMessageBox(FormatText(IDS_SITE_IN_USE, siteId), MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (m_nListKind == CSiteListFile::kDialList)
            DeletePhoneBookEntry(siteId);
        settings.DeleteSection(siteId);
        m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(index));
        ResetTree();
        FillTree();
        SaveSiteList();
        m_nSelected = -1;
    } else if (IsGroup(entry)) {
        // The first group is the default group, which takes in the sites of a deleted group, so it
        // cannot be deleted itself.
        if (index == 0) {
            AfxMessageBox(LoadResString(IDS_DEFAULT_GROUP), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The group's sites: the site entries behind it up to the next entry that is no site.
        size_t sites = 0;
        while (index + 1 + sites < m_entries.size() && IsSite(m_entries[index + 1 + sites]))
            ++sites;
        const int answer =
            MessageBox(LoadResString(IDS_DELETE_GROUP), LoadResString(IDS_DELETE_GROUP_CAPTION).c_str(),
                       MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            // All sites are checked before the first is removed, so one open site keeps the whole
            // group and no half-deleted group can result. The other answer needs no such check, as
            // its sites stay in the list.
            for (size_t i = 0; i < sites; ++i) {
                if (IsSiteIdOpen(FieldText(m_entries[index + 1 + i].SiteInfo.szSiteID).c_str())) {
                    AfxMessageBox(FormatText(IDS_GROUP_IN_USE, FieldText(entry.SiteInfo.szSiteName)),
                                  MB_OK | MB_ICONINFORMATION);
                    return;
                }
            }
            for (size_t i = 0; i < sites; ++i) {
                const std::string siteId = FieldText(m_entries[index + 1 + i].SiteInfo.szSiteID);
                if (m_nListKind == CSiteListFile::kDialList)
                    DeletePhoneBookEntry(siteId);
                settings.DeleteSection(siteId);
            }
            m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(index),
                            m_entries.begin() + static_cast<ptrdiff_t>(index + 1 + sites));
            m_nSelected = -1;
        } else {
            // Only the group goes; its sites move, one after the other, to the top of the default
            // group, where they end up in reverse order. Their settings stay.
            m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(index));
            // Example: G0, A, G1, B, C with G1 at index 2. After the erase, B stands at 2 and
            // moves to 1, giving G0, B, A, C; then C at 3 moves to 1, giving G0, C, B, A. Each
            // move takes one entry out behind the insertion point and puts it back in front, so
            // index + i always meets the next site.
            for (size_t i = 0; i < sites; ++i) {
                const CSiteItem site = m_entries[index + i];
                m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(index + i));
                m_entries.insert(m_entries.begin() + 1, site);
            }
        }
        ResetTree();
        FillTree();
        SaveSiteList();
    } else {
        return;
    }
    // Reached only after a deletion went through; the early returns above leave the file
    // unwritten. It is written before the announcement, so that whoever reacts to it finds the
    // removed sections gone.
    settings.WriteFile();
    NotifySiteListChanged();
    if (g_pSiteTreeOwner)
        g_pSiteTreeOwner->LoadQtxSiteIds();
}

const CSiteItem* CSiteTreeDlg::ChosenEntry() const {
    // The range is tested here for the text getters below, which turn the null into an empty text.
    if (m_nChosen < 0 || m_nChosen >= static_cast<int>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<size_t>(m_nChosen)];
}

std::string CSiteTreeDlg::GetSiteId() const {
    const CSiteItem* entry = ChosenEntry();
    return entry ? FieldText(entry->SiteInfo.szSiteID) : std::string();
}

std::string CSiteTreeDlg::GetSiteName() const {
    const CSiteItem* entry = ChosenEntry();
    return entry ? FieldText(entry->SiteInfo.szSiteName) : std::string();
}

std::string CSiteTreeDlg::GetIpAddress() const {
    const CSiteItem* entry = ChosenEntry();
    return entry ? FieldText(entry->SiteInfo.szAddress) : std::string();
}

std::string CSiteTreeDlg::GetPhoneNumber() const {
    // szAddress holds the telephone number in the dial-up list and the IP address in the LAN list,
    // so both getters read the same field.
    return GetIpAddress();
}

std::string CSiteTreeDlg::GetPasswordText() const {
    const CSiteItem* entry = ChosenEntry();
    return entry ? std::to_string(entry->SiteInfo.wPassword) : std::string();
}

int CSiteTreeDlg::GetPort() {
    if (m_nChosen < 0 || m_nChosen >= static_cast<int>(m_entries.size()))
        return 0;
    const uint16_t port = ReadControlPort();
    // Not const for this reason: the entry takes the new port. The site record filled by OnOK is a
    // separate copy and does not follow.
    m_entries[static_cast<size_t>(m_nChosen)].SiteInfo.wPort = port;
    return port;
}

uint16_t CSiteTreeDlg::ReadControlPort() {
    return plat::ReadPort(plat::PortId::MainControl);
}
