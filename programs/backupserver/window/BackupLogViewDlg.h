// CBackupLogViewDlg, one backup log shown ("Log content"): the client, the backup title and the
// start time from its header, and its entries one per line. A file whose header cannot be read
// leaves every field empty.
#pragma once

#include "platform/ui/Dialog.h"

#include <filesystem>

class CBackupLogViewDlg : public CDialog {
public:
    static constexpr UINT IDD = 133;
    static constexpr int IDC_CLIENT_INFO = 1021;
    static constexpr int IDC_BACKUP_INFO = 1022;
    static constexpr int IDC_START_TIME = 1023;
    static constexpr int IDC_LOG_CONTENT = 1024;

    explicit CBackupLogViewDlg(std::filesystem::path path, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    std::filesystem::path m_path;
};
