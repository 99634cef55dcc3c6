// The main window's side of the PTZ panel (MainPtzButtons.h, DizudePtzLink.h): what the buttons and
// the PTZ windows' link reach of the window, the buttons' commands, and the AUX command window and
// dome-controller receiver the window makes and ends.
#include "source/center/common/windows/CheckComboBox.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/tools/ptz/windows/DizudePtzLink.h"
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

// What the buttons and the link both reach of the window.
template <class PartInterface> class CDizudeDlg::PtzWindow : public CDizudeDlg::PartWindow<PartInterface> {
public:
    using CDizudeDlg::PartWindow<PartInterface>::PartWindow;

    // The base class depends on PartInterface, so the inherited m_dlg is only found when written
    // as this->m_dlg.
    CSkinButton* GetSkinButton(int id) override { return this->m_dlg.GetSkinButton(id); }
    CPtzPanelState* PanelState() override { return this->m_dlg.m_pPtzState; }
    void SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) override {
        this->m_dlg.SendPtzAuxCommand(camera, command, parameter);
    }
    // CallPumping turns the event loop while the call runs, so other handlers of the window may
    // run before this returns. A caller must read panel state again afterwards.
    void RunPumping(const std::function<void()>& call) override { CDizudeDlg::CallPumping(call); }
};

class CDizudeDlg::PtzButtonsWindow : public CDizudeDlg::PtzWindow<CMainPtzButtons::Window> {
public:
    using PtzWindow::PtzWindow;

    int PtzCamera() override { return m_dlg.GetPtzCamera(); }
    bool IsPtzPanelOpen() override { return m_dlg.m_bPtzPanel != 0; }
    CCheckComboBox& PresetCombo() override { return m_dlg.m_comboPreset; }
    // Creates the AUX window on first use. AuxCommandDlg below only looks, and answers null while
    // no such window has been made.
    CPtzAuxCommandDlg* OpenAuxCommandDlg() override { return m_dlg.GetAuxCommandDlg(); }
    CPtzAuxCommandDlg* AuxCommandDlg() override {
        return static_cast<CPtzAuxCommandDlg*>(m_dlg.m_pAuxCommandWnd.get());
    }
    void StartSpeedSteps(int index) override {
        // Each speed button has a timer of its own: index 2 runs kPtSpeedUpTimer + 2. The zero
        // interval asks for the first step without delay.
        m_dlg.SetTimer(mainwnd::kPtSpeedUpTimer + static_cast<UINT_PTR>(index), 0);
    }
    void FlashSensorButton(int sensor) override { m_dlg.FlashSensorButton(sensor); }
    void ShowWarning(const std::string& text) override { m_dlg.ShowWarning(text); }
};

class CDizudeDlg::PtzLinkWindow : public CDizudeDlg::PtzWindow<CDizudePtzLink::Window> {
public:
    using PtzWindow::PtzWindow;

    bool IsDomeInputIgnored() override { return m_dlg.IsSearchPanelShown() || g_bSetupSheetOpen != 0; }
};

// Must run before CreatePtzWindows, which dereferences both m_pPtzLinkWindow and m_pPtzButtons.
// m_pPtzSpec has to exist already, since it is dereferenced here. The buttons get a reference to
// their adapter, which m_partWindows keeps alive.
void CDizudeDlg::MakePtzPart() {
    auto& window = KeepPartWindow(std::make_unique<PtzButtonsWindow>(*this));
    m_pPtzLinkWindow = std::make_unique<PtzLinkWindow>(*this);
    m_pPtzButtons = std::make_unique<CMainPtzButtons>(window, m_PtzPanel, *m_pPtzSpec, m_LiveView);
    // The buttons part registers its own command ids through these three functions, for a single
    // id, a range of ids and a control notification, so it needs no access to the window's maps.
    m_pPtzButtons->MapCommands(
        {[this](UINT id, std::function<void()> handler) { MapCommand(id, std::move(handler)); },
         [this](UINT first, UINT last, std::function<void(UINT)> handler) {
             MapCommandRange(first, last, std::move(handler));
         },
         [this](UINT code, UINT id, std::function<void()> handler) {
             MapControl(code, id, std::move(handler));
         }});
}

// Answers null before CreatePtzWindows has made the link, or when the window can't be created. A
// failed Create leaves the member empty, so the next call tries again.
CPtzAuxCommandDlg* CDizudeDlg::GetAuxCommandDlg() {
    if (!m_pAuxCommandWnd && m_pPtzLink) {
        auto dlg = std::make_unique<CPtzAuxCommandDlg>(*m_pPtzLink, this);
        if (dlg->Create(this))
            m_pAuxCommandWnd = std::move(dlg);
    }
    return static_cast<CPtzAuxCommandDlg*>(m_pAuxCommandWnd.get());
}

void CDizudeDlg::CreatePtzWindows() {
    m_pPtzLink = std::make_unique<CDizudePtzLink>(*m_pPtzLinkWindow, *m_pPtzButtons);
    // The dome receiver, hidden, and the mouse PTZ of both viewers fed into it.
    auto receiver = std::make_unique<CDomeReceiverDlg>(*m_pPtzLink, this);
    // A receiver whose window can't be created is dropped at the end of this function, and the
    // live view's dome input stays as it was.
    if (receiver->Create(this)) {
        receiver->ShowWindow(SW_HIDE);
        m_pDomeReceiver = std::move(receiver);
        // The live view gets a plain pointer while m_pDomeReceiver keeps ownership, which is why
        // DestroyPtzWindows takes it back first.
        m_LiveView.SetDomeInput(m_pDomeReceiver.get());
    }
    // Selects the first key of each keypad group: offset 0 is "1" and offset 3 is "A".
    m_pPtzButtons->SelectKeypadGroup(IDC_KEYPAD_KEY_FIRST);
    m_pPtzButtons->SelectKeypadGroup(IDC_KEYPAD_KEY_FIRST + 3);
}

void CDizudeDlg::DestroyPtzWindows() {
    // Unhooked before the receiver is destroyed, or the live view would keep a dangling pointer.
    // An input that someone else has set meanwhile stays.
    if (m_LiveView.GetDomeInput() == m_pDomeReceiver.get())
        m_LiveView.SetDomeInput(nullptr);
    // The window is destroyed while its C++ object still exists; the m_hWnd test skips one that is
    // already gone.
    if (m_pDomeReceiver && m_pDomeReceiver->m_hWnd)
        m_pDomeReceiver->DestroyWindow();
    m_pDomeReceiver.reset();
    if (m_pAuxCommandWnd && m_pAuxCommandWnd->m_hWnd)
        m_pAuxCommandWnd->DestroyWindow();
    m_pAuxCommandWnd.reset();
}
