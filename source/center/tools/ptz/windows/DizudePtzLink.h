// The main window as the PTZ windows reach it: the AUX command windows send through it, and the
// dome-controller receiver presses the PTZ panel's buttons through it. It works on the panel's
// buttons it is handed and reaches the window only through CDizudePtzLink::Window.
#pragma once

#include "source/center/tools/ptz/DomePacketDecoder.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"
#include "source/center/tools/ptz/windows/PtzAuxOwner.h"

class CPtzPanelState;

class CDizudePtzLink : public IPtzAuxOwner, public IDomePanel {
public:
    // What the link needs of the main window beyond what it shares with the panel's buttons.
    class Window : public CMainPtzButtons::PanelWindow {
    public:
        // The search layout or the remote setup sheet is up: the dome's packets move nothing.
        virtual bool IsDomeInputIgnored() = 0;
    };

    CDizudePtzLink(Window& window, CMainPtzButtons& buttons) : m_window(window), m_buttons(buttons) {}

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
    Window& m_window;
    CMainPtzButtons& m_buttons;
};
