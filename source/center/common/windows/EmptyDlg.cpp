/*
 * Builds a popup dialog without controls; Create falls back on the constructor's parent when given
 * none.
 */
#include "source/center/common/windows/EmptyDlg.h"

namespace {

constexpr ui::DlgTemplate kTemplate{CEmptyDlg::IDD, 0, 0, 186, 94, nullptr, WS_POPUP, nullptr, 0, {}};

} // namespace

CEmptyDlg::CEmptyDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CEmptyDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}
