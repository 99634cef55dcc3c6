// Picks the active hours of a day as a 24-bit mask (bit h: the hour from h:00 to h+1:00), for the
// guard-area page of the analytics setup. Cancel leaves the mask as it was given.
#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

class CHourSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 4202;
    static constexpr int IDC_HOUR_FIRST = 5427; // 5427 + h for the hour h
    static constexpr int IDC_ALL = 5451;
    static constexpr int kHours = 24;
    static constexpr UINT IDS_CAPTION = 65307;
    static constexpr UINT IDS_CANCEL = 64660;
    static constexpr UINT IDS_ALL = 58067;

    explicit CHourSelectDlg(CWnd* parent = nullptr);

    // Set before DoModal; read after IDOK.
    uint32_t m_dwHourMask = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnAll();
};
