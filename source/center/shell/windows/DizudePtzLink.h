// The main window as the PTZ windows reach it: the AUX command windows send through it, and the
// dome-controller receiver presses the PTZ panel's buttons through it.
#pragma once

#include "source/center/tools/ptz/DomePacketDecoder.h"
#include "source/center/tools/ptz/windows/PtzAuxOwner.h"

class CDizudeDlg;

class CDizudePtzLink : public IPtzAuxOwner, public IDomePanel {
public:
    explicit CDizudePtzLink(CDizudeDlg& dlg) : m_dlg(dlg) {}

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
};
