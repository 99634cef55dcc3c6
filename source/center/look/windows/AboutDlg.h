// The About box: the product title, the version, the variant's copyright line and either the
// licence agreement (variants 0, 203, 204) or a copyright warning (201, 202). Only its button
// closes it: Escape and Return do nothing while it runs.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 159;
    static constexpr int IDC_VERSION = 102;
    static constexpr int IDC_COPYRIGHT = 1068;
    static constexpr int IDC_AGREEMENT = 1125;
    static constexpr int IDC_TITLE = 3121;
    static constexpr int IDC_WARNING_FIRST = 3122; // 3122-3126
    static constexpr int kWarningLines = 5;

    static constexpr UINT IDS_VERSION = 64739;
    static constexpr UINT IDS_VERSION_OEM202 = 64740;
    static constexpr UINT IDS_ACCEPT = 65252;
    static constexpr UINT IDS_OK = 64547;
    static constexpr const char* kLiteVersion = "Nova Lite - 3.0";

    // The caller passes the station's OEM variant (GetOemType) and lite edition (IsLiteType); the
    // texts come from them and from the skin record (g_pSkinInfo).
    CAboutDlg(CWnd* parent, int oemType, bool lite);

    // The texts the dialog chose for its variant (after OnInitDialog).
    const std::string& GetVersionText() const { return m_strVersion; }
    const std::string& GetCopyrightLine() const { return m_strCopyright; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    // Escape reaches no other way out.
    void OnCancel() override {}

private:
    void MoveForWarning(bool oem202);
    void CreateAgreement(const UINT (&ids)[9]);

    int m_nOemType;
    bool m_bLite;
    std::string m_strVersion;
    std::string m_strCopyright;
    CEdit m_agreement;
};
