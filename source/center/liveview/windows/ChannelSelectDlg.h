// The channel popup of the audio output window: sixteen numbered push-like check boxes in two
// columns, of which the first 4, 8 or 16 show. In single mode a click checks that channel alone.
#pragma once

#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>

class CChannelSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 104;
    static constexpr int IDC_CHANNEL_FIRST = 1799; // channel n + 1 is box 1799 + n
    static constexpr int kChannels = 16;
    static constexpr int kModeSingle = 1001;
    static constexpr int kModeNone = 1002;

    // Creates the window as a child of parent.
    CChannelSelectDlg(int mode, int channelCount, CWnd* parent);
    ~CChannelSelectDlg() override;

    // Bit n: channel n + 1 is chosen.
    uint16_t GetSelectionMask() const { return m_wMask; }
    int GetMode() const { return m_nMode; }
    int GetChannelCount() const { return m_nChannels; }
    // Channels that show for a count: 4, 8, or else all 16.
    static int VisibleChannels(int channelCount);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnShowWindow(BOOL show, UINT status) override;

private:
    std::array<int, kChannels> m_anChecked{};
    int m_nMode;
    int m_nChannels;
    uint16_t m_wMask = 0;
};
