/*
 * Runs the alarm monitor's window from its creation to its end. OnInitDialog wires a chain: the
 * listener gets the list manager for its rows and the link bridge for its notices, and
 * WM_EMERGENCY_NEW brings a new alarm to OnEmergencyNew. Requests from other programs and from the
 * tray icon also come as messages and end in the same BringToFront. m_setup is shared by the setup
 * dialog, the topmost state, the autostart entry and the Exit button. Closing depends on m_ending,
 * and teardown unhooks the listener before the objects it points to are gone.
 */
#include "programs/alarmmonitor/window/AlarmMonitorDlg.h"

#include "libs/statuslink/EmergencyProtocol.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "programs/alarmmonitor/AlarmStrings.h"
#include "programs/alarmmonitor/Autostart.h"
#include "programs/alarmmonitor/SiteHandOver.h"
#include "programs/alarmmonitor/artwork/SirentaArt.h"
#include "programs/alarmmonitor/window/AlarmAboutDlg.h"
#include "programs/alarmmonitor/window/AlarmPictures.h"
#include "programs/alarmmonitor/window/AlarmSetupDlg.h"

#include <QCoreApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;

// Each 33-unit button starts 35 units after the one before: 7, 42, 77, 112. The list keeps a
// margin of 7, so 7 + 285 + 7 gives the template's width of 299 and 48 + 224 + 7 its height of
// 279; a change here must be carried over there. HandOver relies on the single selection.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, CAlarmMonitorDlg::IDC_ZUZERA, 7, 7, 33, 33, "Zuzera", kButtonStyle},
    {ui::Ctl::Button, CAlarmMonitorDlg::IDC_CORVINA, 42, 7, 33, 33, "Corvina", kButtonStyle},
    {ui::Ctl::Button, CAlarmMonitorDlg::IDC_SETUP, 77, 7, 33, 33, "Setup", kButtonStyle},
    {ui::Ctl::Button, CAlarmMonitorDlg::IDC_EXIT, 112, 7, 33, 33, "Exit", kButtonStyle},
    {ui::Ctl::ListView, CAlarmMonitorDlg::IDC_ALARM_LIST, 7, 48, 285, 224, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER},
};
constexpr ui::DlgTemplate kTemplate{CAlarmMonitorDlg::IDD,
                                    0,
                                    0,
                                    299,
                                    279,
                                    "Sirenta",
                                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                    nullptr,
                                    0,
                                    kItems};

// With NOMOVE and NOSIZE the zeros passed as position and size are ignored, so the calls change
// only the stacking order and make the window visible.
constexpr UINT kTopmostFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER;

// The program the autostart entry starts: this one.
std::string ProgramPath() {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? std::string() : path.toStdString();
}

} // namespace

// m_options is declared before m_sound and so is filled first. The sound player must read its sink
// from m_options, because the parameter has already been moved from.
CAlarmMonitorDlg::CAlarmMonitorDlg(Options options, CWnd* parent)
    : CDialog(kTemplate, parent), m_options(std::move(options)),
      m_sound(m_options.soundSink, m_options.soundServiceThread) {
    m_brush.CreateSolidBrush(kBackground);
    MapMessage(WM_ACTIVATE_PROGRAM, &CAlarmMonitorDlg::OnActivateProgram);
    MapMessage(osprane::WM_EMERGENCY_NEW, &CAlarmMonitorDlg::OnEmergencyNew);
    MapMessage(WM_TRAY_NOTIFY, &CAlarmMonitorDlg::OnTrayNotify);
    MapMessage(WM_SYSCOMMAND, &CAlarmMonitorDlg::OnSysCommand);
    MapCommand(IDC_ZUZERA, &CAlarmMonitorDlg::OnZuzera);
    MapCommand(IDC_CORVINA, &CAlarmMonitorDlg::OnCorvina);
    MapCommand(IDC_SETUP, &CAlarmMonitorDlg::OnSetup);
    MapCommand(IDC_EXIT, &CAlarmMonitorDlg::OnExit);
}

// A window that still exists is destroyed here, while the virtual OnDestroy still reaches this
// class; from the base destructor it would not. The listener then loses its pointers to the bridge
// and the list manager before any member is destroyed.
CAlarmMonitorDlg::~CAlarmMonitorDlg() {
    if (m_hWnd)
        DestroyWindow();
    m_listener.SetNotifyHWnd(nullptr);
    m_listener.SetListManager(nullptr);
    m_sound.Stop();
}

void CAlarmMonitorDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARM_LIST, m_list);
    DDX_Control(dx, IDC_SETUP, m_btnSetup);
    DDX_Control(dx, IDC_CORVINA, m_btnCorvina);
    DDX_Control(dx, IDC_EXIT, m_btnExit);
    DDX_Control(dx, IDC_ZUZERA, m_btnZuzera);
}

// The order matters: the base call attaches the member controls, the install folder is needed for
// the pid file and the settings path, and the list must have its columns before the first row goes
// in and FitColumns measures them.
BOOL CAlarmMonitorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1. Title and captions.
    const std::string title = LoadResString(sirenta::IDS_TITLE);
    SetWindowText(title);
    const bool mirenko = CUtil::IsMirenko() == 1;
    SetDlgItemText(IDC_ZUZERA, LoadResString(mirenko ? sirenta::IDS_VIEWER : sirenta::IDS_ZUZERA));
    SetDlgItemText(IDC_CORVINA, LoadResString(sirenta::IDS_CORVINA));
    SetDlgItemText(IDC_SETUP, LoadResString(sirenta::IDS_SETUP));
    SetDlgItemText(IDC_EXIT, LoadResString(sirenta::IDS_EXIT));

    // 2. The pid file that the other programs find this window by.
    m_installFolder = CUtil::GetCenterInstalledPath();
    // The same title goes to the window, the pid file and the message link. A second copy reads it
    // from the file, looks for a window of that title and posts to it, so the three must stay
    // equal.
    sirenta::WritePidFile(sirenta::PidFilePath(m_installFolder), title);
    m_link = std::make_unique<ui::LocalMessageLink>(title, std::initializer_list<UINT>{WM_ACTIVATE_PROGRAM});
    m_link->Open(m_hWnd);

    // 3-5. Settings.
    m_setup = sirenta::LoadOrCreateSetup(sirenta::SetupFilePath(m_installFolder, mirenko));
    if (m_setup.nAlwaysOnTop)
        ApplyTopmost();
    // The log limit is given to the listener only here. OnSetup does not pass on a changed size,
    // which is why it announces the next run.
    m_listener.SetLogMaxSize(m_setup.nLogSize);

    // 6. The About item.
    if (CMenu* systemMenu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE))) {
        const std::string about = LoadResString(sirenta::IDS_ABOUTBOX);
        if (!about.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }

    // 7. The program's icon on the window and its taskbar button.
    if (QWidget* w = GetWidget())
        w->setWindowIcon(sirenta::ProgramIcon());

    // 8-9. The list, its columns and pictures.
    m_listManager.SetListCtrl(&m_listBridge);
    // The captions are a member, not a local, so the pointer given to the list manager stays valid
    // as long as the dialog.
    m_captions = {LoadResString(sirenta::IDS_COLUMN_SITE), LoadResString(sirenta::IDS_COLUMN_EVENT),
                  LoadResString(sirenta::IDS_COLUMN_TIME)};
    m_listManager.SetDefaultColumn(&m_captions);
    m_images.Create(16, 16, ILC_COLOR32, 0, 4);
    for (const QImage& image : sirenta::AlarmListImages())
        m_images.Add(image);
    m_list.SetImageList(&m_images, LVSIL_SMALL);

    // 10-12. The listener, told through the bridge to this window.
    m_linkBridge.SetTarget(m_hWnd);
    // The receivers are set before Create starts the listening, so the first alarm already has a
    // list and a window to go to.
    m_listener.SetNotifyHWnd(&m_linkBridge);
    m_listener.SetListManager(&m_listManager);
    m_listener.SetListedSites(sirenta::ListedSites);
    const uint16_t port = m_options.port ? *m_options.port : osprane::ReadEmergencyPort();
    // Create returns 0 on success. A failure does not end the program: the window opens all the
    // same and its first row reports the failed network.
    const bool listening = m_listener.Create(port) == 0;
    const std::string now = CUtil::TimeStringGenerate(std::time(nullptr), TIME_FORMAT_YMD);
    if (listening)
        m_listManager.InsertItem(16, LoadResString(sirenta::IDS_LOCAL),
                                 LoadResString(sirenta::IDS_NETWORK_OK), now, -1);
    else
        m_listManager.InsertItem(17, LoadResString(sirenta::IDS_LOCAL),
                                 LoadResString(sirenta::IDS_NETWORK_FAILED), now, -1);
    FitColumns(now);

    // 13. The tray icon.
    SetUpTray();

    // 14. The buttons.
    SetUpButtons();
    return TRUE;
}

void CAlarmMonitorDlg::SetUpButtons() {
    const struct {
        CButtonST* button;
        unsigned bitmap;
    } buttons[] = {{&m_btnSetup, sirentaart::kSetupBitmap},
                   {&m_btnCorvina, sirentaart::kCorvinaBitmap},
                   {&m_btnZuzera, sirentaart::kZuzeraBitmap},
                   {&m_btnExit, sirentaart::kExitBitmap}};
    for (const auto& b : buttons) {
        b.button->SetBitmaps(sirenta::ButtonBitmap(b.bitmap), kPictureTransparent);
        for (int state :
             {CButtonST::BTNST_COLOR_BK_IN, CButtonST::BTNST_COLOR_BK_OUT, CButtonST::BTNST_COLOR_BK_FOCUS}) {
            // Relies on the button's numbering, where the text colour of a state directly follows
            // its background colour. FALSE holds back the repaint for each single colour.
            b.button->SetColor(state, kBackground, FALSE);
            b.button->SetColor(state + 1, kButtonText, FALSE);
        }
        b.button->SetAlign(CButtonST::ST_ALIGN_VERT);
    }
}

// An id that is none of the four buttons also gives the Zuzera button, so the reference is valid
// for every argument.
CButtonST& CAlarmMonitorDlg::Button(int id) {
    switch (id) {
    case IDC_SETUP:
        return m_btnSetup;
    case IDC_CORVINA:
        return m_btnCorvina;
    case IDC_EXIT:
        return m_btnExit;
    default:
        return m_btnZuzera;
    }
}

HBRUSH CAlarmMonitorDlg::OnCtlColor(CDC*, CWnd*, UINT) {
    // The window and every control that asks stand on the window's dark blue.
    return m_brush;
}

void CAlarmMonitorDlg::FitColumns(const std::string& timeSample) {
    // Every row's time has the sample's form: the time column holds it in the list's font, with the
    // room a cell keeps on both sides.
    const int timeNeeds = m_list.GetStringWidth(timeSample.c_str()) + kCellMargins;
    if (m_list.GetColumnWidth(kTimeColumn) < timeNeeds)
        m_list.SetColumnWidth(kTimeColumn, timeNeeds);
    // The columns stand within the list, beside the vertical scroll bar that a long list shows, so
    // that the time is in sight without scrolling sideways: the event column, the widest, gives up
    // what they need, at most half of its width.
    CRect client;
    m_list.GetClientRect(&client);
    int room = client.Width();
    // The scroll bar's width is set aside even while no bar is shown, so the columns still fit
    // once the list grows long.
    if (QWidget* w = m_list.GetWidget())
        room -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    int total = 0;
    for (int column = 0; column <= kTimeColumn; ++column)
        total += m_list.GetColumnWidth(column);
    if (total > room) {
        const int event = m_list.GetColumnWidth(kEventColumn);
        // Example: with 400 pixels of room, a total of 460 and an event column of 200, the column
        // shrinks by 60 to 140. With a total of 540 it would need to go to 60, but stops at 100,
        // and the list scrolls sideways. Columns that already fit are left alone.
        m_list.SetColumnWidth(kEventColumn, std::max(event - (total - room), event / 2));
    }
}

// Without a tray m_tray stays null, and HideToTray takes that as the sign to minimise instead of
// hide.
void CAlarmMonitorDlg::SetUpTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(sirenta::ProgramIcon(), GetWidget());
    QString tip = QString::fromStdString(LoadResString(sirenta::IDS_TITLE)).left(63);
    m_tray->setToolTip(tip);
    // The handler holds the window handle by value and only posts, so the work is done later in
    // OnTrayNotify, from the window's own message handling. A single click and the context click
    // are sent as the same message.
    const HWND self = m_hWnd;
    QObject::connect(m_tray, &QSystemTrayIcon::activated, m_tray,
                     [self](QSystemTrayIcon::ActivationReason why) {
                         if (why == QSystemTrayIcon::DoubleClick)
                             ::PostMessage(self, WM_TRAY_NOTIFY, 128, WM_LBUTTONDBLCLK);
                         else if (why == QSystemTrayIcon::Context || why == QSystemTrayIcon::Trigger)
                             ::PostMessage(self, WM_TRAY_NOTIFY, 128, WM_RBUTTONDOWN);
                     });
    m_tray->show();
}

// Cuts the ways in while the window still exists. The tray icon is a child of the window's widget,
// so it is deleted and its pointer cleared here, before the widget could delete it. The listener
// lets go of the bridge before the bridge loses its target.
void CAlarmMonitorDlg::OnDestroy() {
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
    if (m_link)
        m_link->Close();
    m_listener.SetNotifyHWnd(nullptr);
    m_linkBridge.SetTarget(nullptr);
    CDialog::OnDestroy();
}

void CAlarmMonitorDlg::OnOK() {
    // Enter never closes the window.
}

// Esc and WM_CLOSE end here. Only OnExit sets m_ending, so without it the request hides the window
// and the dialog goes on running.
void CAlarmMonitorDlg::OnCancel() {
    if (m_ending) {
        CDialog::OnCancel();
        return;
    }
    HideToTray();
}

LRESULT CAlarmMonitorDlg::OnActivateProgram(WPARAM, LPARAM) {
    BringToFront();
    return 0;
}

// The sender is written into the row first, so that it can already be read when the window comes
// up.
LRESULT CAlarmMonitorDlg::OnEmergencyNew(WPARAM, LPARAM) {
    ShowSender();
    BringToFront();
    m_sound.PlayTone(kBeepHz, kBeepMs);
    return 0;
}

LRESULT CAlarmMonitorDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    if (lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONDOWN)
        BringToFront();
    return 0;
}

// The system uses the low four bits of a command for itself, so they are masked off: 0xF063 is
// still SC_CLOSE, 0xF060. An item added to this menu needs an id with those bits clear, as
// IDM_ABOUTBOX has.
LRESULT CAlarmMonitorDlg::OnSysCommand(WPARAM command, LPARAM lParam) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAlarmAboutDlg about(this);
        about.DoModal();
        return 0;
    }
    if ((command & 0xFFF0) == SC_CLOSE) {
        HideToTray();
        return 0;
    }
    return DefWindowProc(WM_SYSCOMMAND, command, lParam);
}

void CAlarmMonitorDlg::ShowSender() {
    // The newest row is the alarm just listed: its site text names the address it came from, the
    // address a hand-over connects to, whatever the record itself claims.
    if (m_list.GetItemCount() < 1)
        return;
    // The row's data is an index into the listener's log. It is read as signed so that -1, a row
    // without a record, is refused before the unsigned comparison; with three records only 0 to 2
    // pass. An empty sender leaves the row as it is.
    const intptr_t index = static_cast<intptr_t>(m_list.GetItemData(0));
    const CEmergencyLog& log = m_listener.GetEmergencyLog();
    if (index < 0 || static_cast<size_t>(index) >= log.size() ||
        log[static_cast<size_t>(index)].sender.empty())
        return;
    const std::string site = m_list.GetItemText(0, 1);
    m_list.SetItemText(0, 1, (site + " (" + log[static_cast<size_t>(index)].sender + ")").c_str());
}

// Showing comes before restoring because the window may be hidden or minimised, depending on which
// way HideToTray took.
void CAlarmMonitorDlg::BringToFront() {
    ++m_raised;
    ShowWindow(SW_SHOW);
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, kTopmostFlags);
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, kTopmostFlags);
    SetForegroundWindow();
}

void CAlarmMonitorDlg::HideToTray() {
    if (m_tray)
        ShowWindow(SW_HIDE);
    else
        ShowWindow(SW_MINIMIZE);
}

void CAlarmMonitorDlg::ApplyTopmost() {
    SetWindowPos(m_setup.nAlwaysOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, kTopmostFlags);
}

// With no row selected the index is negative and the site stays null; the hand-over is still
// called, so the button works without an alarm too.
void CAlarmMonitorDlg::HandOver(bool toClient) {
    std::unique_ptr<CSiteInfo> site;
    const int index = m_listManager.GetSelectedItemIdx();
    if (index >= 0)
        site = m_listener.GetSiteInfo(index);
    sirenta::HandOverSite(toClient ? sirenta::HandOverTarget::Client : sirenta::HandOverTarget::StatusMonitor,
                          site.get(), m_installFolder, CUtil::IsMirenko() == 1);
}

void CAlarmMonitorDlg::OnZuzera() {
    HandOver(true);
}

void CAlarmMonitorDlg::OnCorvina() {
    HandOver(false);
}

// The dialog writes into m_setup itself, and only when its OK succeeds. The topmost state and the
// autostart entry are then applied at once, while nExitHides needs no step because OnExit reads it
// on each click.
void CAlarmMonitorDlg::OnSetup() {
    CAlarmSetupDlg dialog(&m_setup, sirenta::SetupFilePath(m_installFolder, CUtil::IsMirenko() == 1), this);
    if (dialog.DoModal() != IDOK)
        return;
    ApplyTopmost();
    if (dialog.LogSizeChanged())
        AfxMessageBox(LoadResString(sirenta::IDS_LOG_SIZE_NEXT_RUN));
    ApplyAutostart();
}

// Runs after every accepted setup, also when the box was not changed. A failure is only reported:
// the choice stays in m_setup.
void CAlarmMonitorDlg::ApplyAutostart() {
    const sirenta::AutostartResult result = sirenta::SetAutostart(m_setup.nAutoRun != 0, ProgramPath());
    if (result == sirenta::AutostartResult::kNoHomeFolder)
        AfxMessageBox(LoadResString(sirenta::IDS_START_OPTION_NO_HOME));
    else if (result == sirenta::AutostartResult::kFailed)
        AfxMessageBox(LoadResString(sirenta::IDS_START_OPTION_FAILED));
}

void CAlarmMonitorDlg::OnExit() {
    if (m_setup.nExitHides) {
        HideToTray();
        return;
    }
    // Must be set before the message is sent, since OnCancel tests it during SendMessage and would
    // otherwise hide the window.
    m_ending = true;
    SendMessage(WM_CLOSE);
}
