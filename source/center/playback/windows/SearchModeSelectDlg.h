// The playback source dialog "Search Mode Select" (template 142): the operator picks a drive, one
// of four sources of recorded video on this station (backups, a recorder's removable disk, the
// now-screen recording, the cache of remote searches), a site found there, and may click one of
// the site's recording periods. It hands back the kind, the kind folder and the site's folder
// name, and fills the main window's pending jump and camera texts from the site's descrpt.ini.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "source/center/playback/windows/SearchSourceCatalog.h"

#include <string>
#include <vector>

class CSearchModeSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 142;
    static constexpr int IDC_SITE_LIST = 1164;
    static constexpr int IDC_SITE_LABEL = 1165;
    static constexpr int IDC_NOWSCREEN = 1167;
    static constexpr int IDC_SEARCH_CACHE = 1168;
    static constexpr int IDC_BACKUP = 1169;
    static constexpr int IDC_DRIVE = 1177;
    static constexpr int IDC_REMOVABLE = 1185;
    static constexpr int IDC_FOLDER_NAMES = 1187;
    static constexpr int IDC_PERIODS = 1258;

    explicit CSearchModeSelectDlg(CWnd* parent = nullptr);
    ~CSearchModeSelectDlg() override;

    // Where a loaded site's (and a clicked period's) history and camera texts go: the main
    // window's pending jump and camera texts. Null: nowhere.
    void SetPendingTexts(std::string* history, std::string* camera);

    // Empties folder and site, then runs the dialog; IDOK or IDCANCEL.
    INT_PTR DoModal() override;

    int GetSourceKind() const { return m_nKind; }
    const std::string& GetFolder() const { return m_strFolder; }
    const std::string& GetSite() const { return m_strSite; }
    // The site's data folder: folder + "\" + site.
    std::string GetSiteFolder() const { return m_strFolder + "\\" + m_strSite; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ChooseKind(int kind);
    void ScanFolder();
    void LoadSelectedSite();
    void LoadPeriods(const std::string& descriptor);
    void OnPeriodClick(NMHDR* header, LRESULT* result);
    std::string DriveText() const;
    // The folder name kept with the selected row of the site list; false when none is selected.
    bool SelectedFolderName(std::string* name) const;
    void HandOn(const std::string& history, const std::string& camera);

    CListBox m_siteList;
    CListBox m_folderNames;
    CListCtrl m_periods;
    CComboBox m_drives;
    std::vector<search_source::SiteFolder> m_sites;
    std::string m_strFolder;
    std::string m_strSite;
    std::string m_strDescriptor;
    // The time zone of the site whose periods are listed, for the jump to a period's start.
    TIME_ZONE_INFORMATION m_siteZone{};
    int m_nKind = search_source::kKindBackup;
    bool m_bFromCd = false;
    std::string* m_pHistory = nullptr;
    std::string* m_pCamera = nullptr;
};
