// CBackupLogListDlg, the list of the backup logs ("Backup log"): one row per log file of the
// folder whose header can be read, with its client, title, start time and file name. "View log"
// (or a double click on a row) shows the selected log; "Delete log" deletes its file after asking.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

#include <filesystem>

class CBackupLogListDlg : public CDialog {
public:
    static constexpr UINT IDD = 132;
    static constexpr int IDC_LOG_LIST = 1012;
    static constexpr int IDC_VIEW_LOG = 1013;
    static constexpr int IDC_DELETE_LOG = 1014;

    enum Column { kClientColumn, kTitleColumn, kTimeColumn, kFileColumn };

    explicit CBackupLogListDlg(std::filesystem::path folder, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnViewLog();
    void OnDeleteLog();
    void OnDoubleClick(NMHDR* hdr, LRESULT* result);
    // The file name of the selected row; empty without a selection.
    std::string SelectedFile(int& item) const;

    std::filesystem::path m_folder;
    CListCtrl m_list;
};
