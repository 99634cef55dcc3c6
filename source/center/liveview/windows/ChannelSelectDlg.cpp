/*
 * Builds a child dialog from a compile-time table of sixteen boxes and keeps the choice as a bit
 * mask for its owner to read. The constructor creates the window at once; OnInitDialog then
 * chooses channel 1, OnShowWindow hides the boxes beyond the channel count, and OnCommand moves
 * the choice in single mode.
 */
#include "source/center/liveview/windows/ChannelSelectDlg.h"

namespace {

constexpr DWORD kBoxStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;

// Two columns of eight boxes, 14 dialog units apart: channels 1-8 at x 3, 9-16 at x 17.
constexpr ui::DlgItem Box(int n, const char* label) {
    // For n = 9: id 1808, x 17 (second column), y 2 + 14 * 1 = 16, label "10".
    return {ui::Ctl::Button,
            CChannelSelectDlg::IDC_CHANNEL_FIRST + n,
            n < 8 ? 3 : 17,
            2 + 14 * (n % 8),
            12,
            13,
            label,
            kBoxStyle};
}

constexpr ui::DlgItem kItems[] = {
    Box(0, "1"),   Box(1, "2"),   Box(2, "3"),   Box(3, "4"),   Box(4, "5"),   Box(5, "6"),
    Box(6, "7"),   Box(7, "8"),   Box(8, "9"),   Box(9, "10"),  Box(10, "11"), Box(11, "12"),
    Box(12, "13"), Box(13, "14"), Box(14, "15"), Box(15, "16"),
};
constexpr ui::DlgTemplate kTemplate{
    CChannelSelectDlg::IDD, 0, 0, 32, 116, nullptr, WS_CHILD, nullptr, 0, kItems};

} // namespace

CChannelSelectDlg::CChannelSelectDlg(int mode, int channelCount, CWnd* parent)
    : CDialog(kTemplate, parent), m_nMode(mode), m_nChannels(channelCount) {
    // Comes after the mode and count are stored, since the handlers that run once the window
    // exists read them.
    Create(parent);
}

CChannelSelectDlg::~CChannelSelectDlg() {
    if (m_hWnd)
        DestroyWindow();
}

int CChannelSelectDlg::VisibleChannels(int channelCount) {
    return channelCount == 4 ? 4 : channelCount == 8 ? 8 : kChannels;
}

BOOL CChannelSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_CHANNEL_FIRST, BST_CHECKED);
    m_wMask = 1;
    return TRUE;
}

void CChannelSelectDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    const int visible = VisibleChannels(m_nChannels);
    // With 4 channels this hides n = 4 to 15, ids 1803 to 1814.
    for (int n = visible; n < kChannels; ++n)
        if (CWnd* box = GetDlgItem(IDC_CHANNEL_FIRST + n))
            box->ShowWindow(SW_HIDE);
}

BOOL CChannelSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int n = id - IDC_CHANNEL_FIRST;
    if (m_nMode == kModeSingle && n >= 0 && n < kChannels) {
        m_anChecked.fill(0);
        m_anChecked[static_cast<size_t>(n)] = 1;
        m_wMask = static_cast<uint16_t>(1u << n);
        // An auto check box has already toggled itself when its click arrives, so clicking the
        // chosen box would clear it; setting all sixteen again keeps exactly one checked.
        for (int i = 0; i < kChannels; ++i)
            CheckDlgButton(IDC_CHANNEL_FIRST + i,
                           m_anChecked[static_cast<size_t>(i)] ? BST_CHECKED : BST_UNCHECKED);
    }
    return CDialog::OnCommand(wParam, lParam);
}
