// CKeypadPasswordDlg: the keypad password dialog. It fetches the recorder's DPassword.ini into the
// site folder and lets the operator take one of the three keypad levels by its password; the
// level taken is written as User into the local profile, where the DVR password page reads it.
// Passwords are compared only in their stored form. When the file cannot be fetched the dialog
// says so and ends: a missing file would read as "no passwords set" and open every level.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/session/SiteUse.h"

#include <string>

class CKeypadPasswordDlg : public CDialog {
public:
    static constexpr UINT IDD = 1015;
    static constexpr int IDC_LEVEL = 1016;
    static constexpr int IDC_PASSWORD = 1017;
    static constexpr int IDC_LEVEL_LABEL = 1018;
    static constexpr int IDC_PASSWORD_LABEL = 1019;

    // Works on site's folder and session.
    explicit CKeypadPasswordDlg(const SiteHandle& site, CWnd* parent = nullptr);
    ~CKeypadPasswordDlg() override;

    // After IDOK: the level taken, 0 for Level 1 to 2 for Level 3.
    int GetLevel() const { return m_nLevel; }
    bool IsFileFetched() const { return m_bFetched; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int Message(uint32_t stringId);

    CSiteUse m_site;
    int m_nLevel = -1;
    bool m_bFetched = false;
};
