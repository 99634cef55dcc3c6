// The select-media dialog (template 1017): the file name and folder of an AVI export written
// through the station's backup server. OK takes them when CheckInput holds and writes them, with
// the drive letter, into the caller's destination record. The record's folder is in the station's
// form ("c:\vdb\..."); the Folder field shows the folder of this station it stands for, and
// takes either form.
#pragma once

#include "platform/setupfiles/DiskList.h"
#include "platform/ui/Dialog.h"
#include "source/center/tools/backup/BackupRules.h"

#include <optional>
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
    // Shows a folder of the station's form in the Folder field, as this station's folder.
    void ShowFolder(const std::string& stored);
    // The Folder field in the station's form: empty for none (the default folder); nullopt for a
    // folder of this station that no drive holds.
    std::optional<std::string> StoredFolder() const;

    tagAVI_DESTINATION* m_pDest = nullptr;
    std::string m_strFileName;
    std::string m_strFolder;      // the station's form of the folder shown
    std::string m_strShownFolder; // what the Folder field showed for it
    std::string m_strDefaultFolder;
    CDiskList m_disks;
};
