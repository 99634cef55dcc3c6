// The select-media dialog (template 1017): the file name and folder of an AVI export written
// through the station's backup server. OK takes them when CheckInput holds and writes them, with
// the drive letter, into the caller's destination record.
#pragma once

#include "platform/setupfiles/DiskList.h"
#include "platform/ui/Dialog.h"
#include "source/center/tools/backup/BackupRules.h"

#include <string>

class CSelectMediaDlg : public CDialog {
public:
    enum { IDD = 1017 };
    static constexpr int IDC_FOLDER = 2126;
    static constexpr int IDC_FILE_NAME = 2127;
    static constexpr int IDC_BROWSE = 1606;

    explicit CSelectMediaDlg(CWnd* parent = nullptr);

    // The folder an empty folder field stands for (the backup server cannot take the program's
    // folder); the default export folder of the caller.
    void SetDefaultFolder(std::string folder) { m_strDefaultFolder = std::move(folder); }
    INT_PTR DoModal(tagAVI_DESTINATION* destination);
    using CDialog::DoModal;

    bool CheckInput() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();
    void UpdateOk();

    tagAVI_DESTINATION* m_pDest = nullptr;
    std::string m_strFileName;
    std::string m_strFolder;
    std::string m_strDefaultFolder;
    CDiskList m_disks;
};
