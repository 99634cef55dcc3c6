// CAlarmMonitorDlg, the alarm monitor's main window ("Sirenta"): the list of the alarms that sites
// push to the station, newest first; the window comes to the front with a short 3 kHz tone for each
// new one. Zuzera hands the selected alarm's site to the client, Corvina to the site status
// monitor; Setup runs the settings; Exit ends the program or only hides the window. The close box
// and Esc hide the window: the tray icon brings it back (on a desktop without a tray the window is
// minimised instead of hidden, so it can always be found again). Other programs of the station
// bring it up with WM_ACTIVATE_PROGRAM through the local message link under its title.
#pragma once

#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyListener.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/controls/ButtonST.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/LocalMessageLink.h"
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSystemTrayIcon;

class CAlarmMonitorDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr int IDC_ALARM_LIST = 1000;
    static constexpr int IDC_ZUZERA = 1001;
    static constexpr int IDC_CORVINA = 1002;
    static constexpr int IDC_SETUP = 1004;
    static constexpr int IDC_EXIT = 1005;
    static constexpr UINT IDM_ABOUTBOX = 0x0010;
    static constexpr UINT WM_ACTIVATE_PROGRAM = 1724;
    static constexpr UINT WM_TRAY_NOTIFY = 0x401;
    // The tone of a new alarm.
    static constexpr uint32_t kBeepHz = 3000;
    static constexpr uint32_t kBeepMs = 200;
    // The list's columns of the alarm's event and time, and the pixels a cell keeps beside its text.
    static constexpr int kEventColumn = 2;
    static constexpr int kTimeColumn = 3;
    static constexpr int kCellMargins = 12;
    // The window's background, as 0x00BBGGRR, and the buttons' text.
    static constexpr COLORREF kBackground = 0x422000;
    static constexpr COLORREF kButtonText = RGB(255, 255, 255);
    // The colour the buttons' pictures leave out.
    static constexpr COLORREF kPictureTransparent = RGB(255, 255, 255);

    struct Options {
        // The port to listen on; none: the station's port table.
        std::optional<uint16_t> port;
        // The tone's device (empty: the system's sound output).
        plat::audio::SoundPlayer::SinkFactory soundSink;
        // Drive the tone from the manual clock (tests).
        bool soundServiceThread = true;
    };

    explicit CAlarmMonitorDlg(Options options, CWnd* parent = nullptr);
    CAlarmMonitorDlg() : CAlarmMonitorDlg(Options{}) {}
    ~CAlarmMonitorDlg() override;

    CEmergencyListener& Listener() { return m_listener; }
    const sirenta::tagEmergencySetup& Setup() const { return m_setup; }
    plat::audio::SoundPlayer& Sound() { return m_sound; }
    // Whether the tray icon stands for the window (false on a desktop without a tray).
    bool HasTrayIcon() const { return m_tray != nullptr; }
    // How many times the window came to the front for a new alarm or a request.
    int RaisedCount() const { return m_raised; }
    CButtonST& Button(int id);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    LRESULT OnActivateProgram(WPARAM, LPARAM);
    LRESULT OnEmergencyNew(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    void OnZuzera();
    void OnCorvina();
    void OnSetup();
    void OnExit();

    void BringToFront();
    void ShowSender();
    // Hides the window behind its tray icon, or minimises it where there is no tray.
    void HideToTray();
    void ApplyTopmost();
    void HandOver(bool toClient);
    void SetUpTray();
    // Fits the columns to the list and the time column to a time text like the sample.
    void FitColumns(const std::string& timeSample);
    void ApplyAutostart();
    // The pictures, colours and caption place of the four buttons.
    void SetUpButtons();

    Options m_options;
    std::array<std::string, 3> m_captions;
    CButtonST m_btnSetup;
    CButtonST m_btnCorvina;
    CButtonST m_btnExit;
    CButtonST m_btnZuzera;
    CListCtrl m_list;
    CImageList m_images;
    osprane::ListCtrlBridge m_listBridge{m_list};
    osprane::LinkWindowBridge m_linkBridge;
    CEmergencyListManager m_listManager;
    CEmergencyListener m_listener;
    sirenta::tagEmergencySetup m_setup = sirenta::DefaultSetup();
    std::string m_installFolder;
    plat::audio::SoundPlayer m_sound;
    std::unique_ptr<ui::LocalMessageLink> m_link;
    QSystemTrayIcon* m_tray = nullptr;
    CBrush m_brush;
    bool m_ending = false;
    int m_raised = 0;
};
