// The address book's main dialog (template 149): a tree of the groups and sites of the LAN list
// or of the dial-up list, where the operator picks the site to connect to and adds, edits and
// deletes sites and groups. Connect refuses a site that is already open and copies the chosen site
// into the site record of the store the connection procedure gave. Every change of the list is
// drawn, written to the list file (and to SiteInfo.dat or the phone book, which are kept in step),
// and announced to the main window and to the site status monitor.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeCtrl.h"
#include "source/center/connect/windows/NewSiteDlg.h"

#include <cstdint>
#include <string>

class CSiteSetupStore;

class CSiteTreeDlg : public CDialog {
public:
    enum { IDD = 149 };
    static constexpr int IDC_TREE = 1238;
    static constexpr int IDC_NAME = 1242;    // read-only: the site's (or the group's) name
    static constexpr int IDC_CODE = 1023;    // read-only: the site ID
    static constexpr int IDC_ADDRESS = 1241; // read-only: IP address or telephone number
    static constexpr int IDC_ADD = 5;
    static constexpr int IDC_EDIT = 4;
    static constexpr int IDC_DELETE = 3;
    static constexpr int IDC_INFO_BOX = 1265;
    static constexpr int IDC_CONTROL_BOX = 1264;
    static constexpr int IDC_CODE_LABEL = 3140;
    static constexpr int IDC_NAME_LABEL = 3141;
    static constexpr int IDC_ADDRESS_LABEL = 1244;

    // The message the site status monitor takes as "the site lists changed".
    static constexpr uint32_t WM_SITE_LIST_CHANGED = 1725;
    // The file in which the monitor keeps its window title, below the program folder.
    static constexpr const char* kMonitorPidFile = "\\corvina.pid";
    static constexpr size_t kMonitorTitleLimit = 256;

    explicit CSiteTreeDlg(CWnd* parent = nullptr);
    ~CSiteTreeDlg() override;

    // Before DoModal: the list (CSiteListFile::kLanList or kDialList) and the store whose site record Connect
    // fills.
    void SetListKind(int kind) {
        m_nListKind = kind == CSiteListFile::kDialList ? CSiteListFile::kDialList : CSiteListFile::kLanList;
    }
    void SetSiteStore(CSiteSetupStore* store) { m_pSiteStore = store; }
    int GetListKind() const { return m_nListKind; }

    // After DoModal: the chosen site's values; empty texts (0) when none was chosen.
    std::string GetSiteId() const;
    std::string GetSiteName() const;
    std::string GetIpAddress() const;
    std::string GetPhoneNumber() const;
    // The numeric site password as "%d".
    std::string GetPasswordText() const;
    // The control port read now from the station's port table, also stored into the chosen entry
    // (in memory only); 0 when none was chosen.
    int GetPort();

    // Ends the dialog as Cancel does (the emergency handler closes an open dialog this way).
    void CloseDialog();

    // The entries as the dialog holds them, in list order.
    const CSiteItemList& GetEntries() const { return m_entries; }

    // The index of the group entry at or before index n; -1 when none.
    int FindGroupIndex(int n) const;
    // The number of group entries among indexes 0 to n, minus one: the group's place in the
    // new-site dialog's combo box.
    int GetGroupOrdinal(int n) const;

    // The station's site control port, read through the station's port table (an unusable value
    // gives 8080, written back).
    static uint16_t ReadControlPort();
    // Whether a site ID (compared ignoring case) is the site ID of an open site slot.
    static bool IsSiteIdOpen(const char* siteId);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSelChangedTree(NMHDR* hdr, LRESULT* result);

    // Reads the list file of the kind into the entries and the tree: 0, or -1 (an empty tree)
    // when the file is missing, empty or not a whole number of entries.
    int ReadSiteList();
    void ResetTree();
    void FillTree();
    // Writes the entries to the list file of the kind; the LAN list also rewrites SiteInfo.dat.
    // -1 when a file could not be written (the old file then stays).
    int SaveSiteList();
    int WriteSiteInfoFile();
    // The main window reloads its site list view, and the site status monitor is told.
    void NotifySiteListChanged();
    void AddPhoneBookEntry(const std::string& code, const std::string& phone, const std::string& name,
                           int password);
    void DeletePhoneBookEntry(const std::string& code);

private:
    const CSiteItem* ChosenEntry() const;
    // The open slot whose site is the entry's: 63045 for the same address, 63046 for the same
    // site ID; 0 when none.
    uint32_t FindOpenSite(const CSiteItem& entry) const;
    std::string Resolve(std::string_view address) const;
    void Unregister();
    // The selected tree item's list index; -1 when no item is selected or its data is -1.
    int SelectedItemIndex() const;

    int m_nListKind = CSiteListFile::kLanList;
    CSiteSetupStore* m_pSiteStore = nullptr;
    CSiteItemList m_entries;
    int m_nSelected = -1;
    int m_nChosen = -1; // index of the entry shown in the edits and used by Connect
    CTreeCtrl m_tree;
    CImageList m_images;
};
