/*
 * Passes the dome controller's bytes one at a time to a single decoder, whether they come by
 * direct call or by window message.
 */
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"

namespace {

constexpr ui::DlgTemplate kTemplate{CDomeReceiverDlg::IDD, 0, 0, 40, 20, "", WS_POPUP, nullptr, 0, {}};

} // namespace

CDomeReceiverDlg::CDomeReceiverDlg(IDomePanel& panel, CWnd* parent)
    : CDialog(kTemplate, parent), m_decoder(panel) {
    MapMessage(WM_DOME_BYTE, &CDomeReceiverDlg::OnDomeByteMessage);
}

BOOL CDomeReceiverDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

void CDomeReceiverDlg::OnDomeByte(BYTE value, int /*flag*/) {
    m_decoder.OnByte(value);
}

LRESULT CDomeReceiverDlg::OnDomeByteMessage(WPARAM value, LPARAM) {
    // Only the low byte of wParam counts: 0x1A5 is decoded as 0xA5.
    m_decoder.OnByte(static_cast<uint8_t>(value & 0xFF));
    return 0;
}
