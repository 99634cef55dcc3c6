// The dome-controller receiver: a hidden window (template 162) that the main window creates at
// start-up. The display window and the popup frame hand it the bytes of their mouse PTZ packets
// (directly, or as the private message 0x18EE with the byte in wParam); whole packets press and
// release the PTZ panel's buttons through the panel interface.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/common/DomeInput.h"
#include "source/center/tools/ptz/DomePacketDecoder.h"

class CDomeReceiverDlg : public CDialog, public IDomeInput {
public:
    static constexpr UINT IDD = 162;
    static constexpr UINT WM_DOME_BYTE = 0x18EE;

    CDomeReceiverDlg(IDomePanel& panel, CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;

    // IDomeInput: one byte of a packet.
    void OnDomeByte(BYTE value, int flag) override;
    CDomePacketDecoder& GetDecoder() { return m_decoder; }

private:
    LRESULT OnDomeByteMessage(WPARAM value, LPARAM);

    CDomePacketDecoder m_decoder;
};
