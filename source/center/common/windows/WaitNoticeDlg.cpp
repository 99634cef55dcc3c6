/*
 * Keeps two strings: the notice as given, and the displayed text, which is the notice plus the
 * current run of marks. Each timer tick rebuilds the second from the first and pushes it to the
 * static control through the dialog data exchange. SetText may come before or after the window is
 * created, because OnInitDialog copies the stored notice into the control.
 */
#include "source/center/common/windows/WaitNoticeDlg.h"

#include "platform/ui/DataExchange.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CWaitNoticeDlg::kTextId, 7, 14, 173, 12, "", WS_VISIBLE | SS_LEFT},
};
constexpr ui::DlgTemplate kTemplate{
    CWaitNoticeDlg::IDD, 0, 0, 187, 39, nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE, "System", 10, kItems};

} // namespace

CWaitNoticeDlg::CWaitNoticeDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CWaitNoticeDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

void CWaitNoticeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kTextId, m_strDisplayed);
}

// Topmost and centred on the display, at the template's size.
BOOL CWaitNoticeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    int screenW = 1024, screenH = 768;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        screenW = screen->geometry().width();
        screenH = screen->geometry().height();
    }
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(&wndTopMost, (screenW - r.Width()) / 2, (screenH - r.Height()) / 2, 0, 0, SWP_NOSIZE);
    m_strDisplayed = m_strNotice;
    UpdateData(FALSE);
    SetTimer(kMarkTimer, kMarkPeriodMs);
    return TRUE;
}

void CWaitNoticeDlg::SetText(const std::string& text) {
    m_strNotice = text;
    m_strDisplayed = text;
    if (m_hWnd) {
        // Before creation there is no control to write to, so the strings alone are set.
        UpdateData(FALSE);
        UpdateWindow();
    }
}

void CWaitNoticeDlg::OnTimer(UINT_PTR id) {
    if (id != kMarkTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // The count runs 1 to 10 and the eleventh tick sets it to 0, so a cycle lasts 11 ticks of 100
    // ms.
    if (++m_nMarks > kMaxMarks)
        m_nMarks = 0;
    m_strDisplayed = m_strNotice + std::string(static_cast<size_t>(m_nMarks), '>');
    UpdateData(FALSE);
    UpdateWindow();
}

void CWaitNoticeDlg::OnDestroy() {
    KillTimer(kMarkTimer);
    CDialog::OnDestroy();
}
