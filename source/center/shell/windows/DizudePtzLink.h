// The main window as the PTZ windows reach it: the AUX command windows send through it, and the
// dome-controller receiver presses the PTZ panel's buttons through it. It reads the panel state the
// window keeps through a reference and calls only what the window offers everyone.
#pragma once

#include "source/center/tools/ptz/DomePacketDecoder.h"
#include "source/center/tools/ptz/windows/PtzAuxOwner.h"

class CDizudeDlg;
class CPtzPanelState;

class CDizudePtzLink : public IPtzAuxOwner, public IDomePanel {
public:
    // panelState: the PTZ camera's panel state once painted (null before).
    CDizudePtzLink(CDizudeDlg& dlg, CPtzPanelState* const& panelState)
        : m_dlg(dlg), m_panelState(panelState) {}

    // IPtzAuxOwner
    void SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) override;
    void OnAuxCommandWindowClosed() override;
    int32_t GetSelectedPtzCamera() override;
    void SendPtzAuxRecord(const void* bytes, int32_t length) override;

    // IDomePanel
    bool IsDomeInputIgnored() override;
    const CPtzPanelState* GetDomePanelState() override;
    uint8_t GetCameraHardware(int camera) override;
    int GetButtonLatched(int id) override;
    void SetButtonPushState(int id, bool down) override;
    void RunMotionHandler(int id) override;
    time_t DomeNow() override;

private:
    CDizudeDlg& m_dlg;
    CPtzPanelState* const& m_panelState;
};
