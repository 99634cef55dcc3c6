// The dialogs that choose a medium of a site's backup schedule: CAddMediaDlg (template 1016), a
// drive of the recorder from its disk list or a drive of a station's backup server chosen through
// the connection test; and CReenterPasswordDlg (template 145), which has a changed server
// password typed again. Passwords keep to their 8 bytes and show as bullets.
#pragma once

#include "platform/setupfiles/BackupRecords.h"
#include "platform/setupfiles/DiskList.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <string>

class CReenterPasswordDlg : public CDialog {
public:
    enum { IDD = 145 };
    static constexpr int IDC_PASSWORD = 2084;

    explicit CReenterPasswordDlg(CWnd* parent = nullptr);
    std::string m_strExpected;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CAddMediaDlg : public CDialog {
public:
    enum { IDD = 1016 };
    static constexpr int IDC_LOCAL = 1127;
    static constexpr int IDC_NETWORK = 1128;
    static constexpr int IDC_DISKS = 1146;
    static constexpr int IDC_ADDRESS = 1138;
    static constexpr int IDC_PASSWORD = 2084;
    static constexpr int IDC_SERVER_DRIVE = 3186;
    static constexpr int IDC_DRIVE_SELECT = 1134;
    static constexpr int IDC_STATION_DRIVES = 1202;
    static constexpr uint32_t IDS_DISK_LIST = 61212;
    static constexpr int kMaxAddress = 16;
    static constexpr int kMaxPassword = 8;

    explicit CAddMediaDlg(CWnd* parent = nullptr);

    // The site's folder (ending with '\'), where its backupdisklist.dat lies.
    void SetSiteFolder(std::string folder) { m_strSiteFolder = std::move(folder); }
    INT_PTR DoModal(int hideLocalDevice);
    using CDialog::DoModal;

    tagBACKUP_MEDIA m_Media{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The backup server's drive chosen through the connection test ("X:" or empty).
    virtual std::string RunConnectionTest(const std::string& address, const std::string& password);

private:
    void FillDiskList();
    void SetDeviceKind();
    void UpdateOkButton();
    void OnDriveSelect();
    void OnPasswordChanged();
    int DeviceKind() const;

    std::string m_strSiteFolder;
    CImageList m_images;
    CComboBoxEx m_disks;
    CDiskList m_diskList;
    bool m_bPasswordChanged = false;
    bool m_bHideLocal = false;
    std::string m_strServerDrive;
};
