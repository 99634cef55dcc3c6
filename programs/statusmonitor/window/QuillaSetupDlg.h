// CQuillaSetupDlg, the unattended edition's setup: the check period, how long the error history is
// kept, the standard repair time, and the mail and dial-up settings of the error report. Every
// field is checked on copies; the frame's records change only when all checks pass, and both
// files are then written whole.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "programs/statusmonitor/QuillaSetupCheck.h"

#include <string>

class CQuillaSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 221;
    static constexpr int IDC_CHECK_LIST = 1115;
    static constexpr int IDC_PERIOD = 1099;
    static constexpr int IDC_PERIOD_UNIT = 1094;
    static constexpr int IDC_KEEP = 1009;
    static constexpr int IDC_KEEP_UNIT = 1093;
    static constexpr int IDC_STANDARD = 1095;
    static constexpr int IDC_MAIL_SERVER = 1101;
    static constexpr int IDC_AUTH = 1103;
    static constexpr int IDC_MAIL_ID = 1013;
    static constexpr int IDC_MAIL_PASSWORD = 1014;
    static constexpr int IDC_ADMIN_MAIL = 1016;
    static constexpr int IDC_REPORT_MAIL = 1015;
    static constexpr int IDC_MODEM = 1102;
    static constexpr int IDC_ISP_PHONE = 1012;
    static constexpr int IDC_ISP_ID = 1010;
    static constexpr int IDC_ISP_PASSWORD = 1011;

    static constexpr const char* kReadFailed = "설정 파일을 읽지 못했습니다.";
    static constexpr const char* kWriteFailed = "설정 파일 쓰기에 실패했습니다.";
    static constexpr const char* kCommWriteFailed =
        "통신 설정 파일 쓰기에 실패했습니다.\n시스템을 재시작한 후 다시 시도하십시오.";

    explicit CQuillaSetupDlg(CWnd* parent = nullptr);

    // The frame's records, replaced at OK when every check passes, and the folder of their files.
    tagSetupForQuilla* m_pSetup = nullptr;
    tagSetupForQuillaComm* m_pComm = nullptr;
    std::string m_dataFolder;
    // Set at OK when the check period's value or unit changed.
    int m_nCheckPeriodChanged = 0;

    // What the fields hold now.
    corvina::QuillaSetupForm Form() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void EnableKeep();
    void EnableMailAccount();
    void EnableIsp();
    int ControlOf(corvina::SetupField field) const;

    CEdit m_period, m_keep, m_mailServer, m_mailId, m_mailPassword, m_adminMail, m_reportMail, m_ispPhone,
        m_ispId, m_ispPassword;
    CComboBox m_periodUnit, m_keepUnit, m_standard;
    CButton m_auth, m_modem;
};
