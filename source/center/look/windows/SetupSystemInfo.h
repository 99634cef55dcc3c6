// The system page of the local options (template 140): the product title and version, this
// station's drives with their sizes, its operating system, processor and memory. It only shows.
#pragma once

#include "platform/ui/ListBox.h"
#include "platform/ui/PropertyPage.h"

class CSetupSystemInfo : public CPropertyPage {
public:
    static constexpr UINT IDD = 140;
    static constexpr int IDC_TITLE = 1039;
    static constexpr int IDC_DRIVE_GROUP = 1042;
    static constexpr int IDC_DRIVES = 1008;
    static constexpr int IDC_COMPUTER = 1010;
    static constexpr int IDC_SYSTEM = 1009;
    static constexpr int IDC_VERSION = 102;
    static constexpr UINT IDS_DISK_DRIVE = 64554;
    static constexpr UINT IDS_SYSTEM = 65356;
    static constexpr UINT IDS_COMPUTER = 65355;

    // The station's OEM variant and lite edition choose the version text.
    CSetupSystemInfo(int oemType, bool lite);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    int m_nOemType;
    bool m_bLite;
    CListBox m_drives;
};
