#include "source/center/common/windows/BusyDlg.h"

#include "source/center/common/AppUtil.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 137, 7, 50, 14, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 137, 24, 50, 14, "Cancel", WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CBusyDlg::IDD, 0, 0, 194, 75, nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 0, kItems};

} // namespace

CBusyDlg::CBusyDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

CBusyDlg::~CBusyDlg() = default;

BOOL CBusyDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

BOOL CBusyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nStyle = kAnimationStyle;
    m_strFile.clear();
    m_nResourceId = 0;
    GetClientRect(&m_rcClient);
    if (!m_aniBusy.m_hWnd)
        m_aniBusy.Create(WS_CHILD | WS_VISIBLE | static_cast<DWORD>(m_nStyle), m_rcClient, this,
                         kAnimationId);
    CenterWindow();
    return TRUE;
}

void CBusyDlg::SetAnimationId(int resourceId) {
    m_nResourceId = resourceId;
    m_strFile.clear();
    RestartAnimation();
}

void CBusyDlg::SetAnimationFile(const std::string& path) {
    m_strFile = path;
    m_nResourceId = 0;
    RestartAnimation();
}

void CBusyDlg::RestartAnimation() {
    if (!m_aniBusy.m_hWnd)
        return;
    m_aniBusy.Stop();
    m_aniBusy.Close();
    m_aniBusy.ModifyStyle(ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, static_cast<DWORD>(m_nStyle));
    GetClientRect(&m_rcClient);
    m_aniBusy.SetWindowPos(nullptr, 0, 0, m_rcClient.Width(), m_rcClient.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (m_nResourceId != 0)
        m_aniBusy.Open(static_cast<UINT>(m_nResourceId));
    else
        m_aniBusy.Open(LocalFilePath(m_strFile).string().c_str());
    InvalidateRect(&m_rcClient);
    UpdateWindow();
}

void CBusyDlg::Close() {
    if (m_hWnd)
        DestroyWindow();
}

void CBusyDlg::OnDestroy() {
    if (m_aniBusy.m_hWnd) {
        m_aniBusy.Stop();
        m_aniBusy.Close();
    }
    CDialog::OnDestroy();
}
