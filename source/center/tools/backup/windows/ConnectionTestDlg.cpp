/*
 * Logs in to a backup server, shows the outcome and offers the server's drives for a choice.
 * OnInitDialog sends the connect message and starts a one-second timer; the library's answers are
 * queued by CTransferClient and handled one by one on the window's thread. Handle works as a small
 * state machine: while the connection handle is zero it waits for the login's result, afterwards
 * each reply triggers the next request, from drive list to codec list to disconnect. Calls into
 * the transfer library go through CallPumping, so other messages of the dialog can be handled in
 * the middle of them.
 */
#include "source/center/tools/backup/windows/ConnectionTestDlg.h"

#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FTProtocol.h"
#include "platform/base/Event.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/videodb/VUtil.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// The template's controls that only this file names.
constexpr int IDC_PORT_LABEL = 1137;
constexpr int IDC_ADDRESS_LABEL = 3182;
constexpr int IDC_STATUS_LABEL = 3183;
constexpr int IDC_DRIVE_PATH_LABEL = 3185;

// The test takes AVI and codec requests to servers from this version text on (compared byte by
// byte), one step above what the transfer library itself sends them to.
constexpr std::string_view kAviServerVersion = "1.003";

// "1.002" and an empty version fail this test, while "1.003" and "1.01" pass it.
bool ServerTakesAvi(const std::string& version) {
    return std::string_view(version) >= kAviServerVersion;
}

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_ADDRESS_LABEL, 7, 9, 56, 8, "IP Address", kLabel},
    {ui::Ctl::Edit, CConnectionTestDlg::IDC_ADDRESS, 66, 7, 90, 13, "", kReadOnly},
    {ui::Ctl::Static, IDC_PORT_LABEL, 7, 27, 56, 8, "Port", kLabel},
    {ui::Ctl::Edit, CConnectionTestDlg::IDC_PORT, 66, 25, 40, 13, "", kReadOnly},
    {ui::Ctl::Static, IDC_STATUS_LABEL, 7, 45, 56, 8, "Connect Status", kLabel},
    {ui::Ctl::Edit, CConnectionTestDlg::IDC_STATUS, 66, 43, 110, 13, "", kReadOnly},
    {ui::Ctl::Progress, CConnectionTestDlg::IDC_PROGRESS, 7, 62, 169, 10, "", WS_VISIBLE | WS_BORDER},
    {ui::Ctl::Static, IDC_DRIVE_PATH_LABEL, 7, 82, 56, 8, "Drive Path", kLabel},
    {ui::Ctl::ComboBox, CConnectionTestDlg::IDC_DRIVES, 66, 80, 60, 80, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CConnectionTestDlg::IDC_CLOSE, 126, 100, 50, 14, "Close", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CConnectionTestDlg::IDD, 0, 0,     184, 120, "Drive Select", WS_POPUP | WS_CAPTION,
    "MS Sans Serif",         8, kItems};

// These string resources replace the English texts of the template when the dialog opens.
constexpr ui::Caption kTexts[] = {
    {IDC_ADDRESS_LABEL, 58074},             // "IP Address"
    {IDC_PORT_LABEL, 58075},                // "Port"
    {IDC_STATUS_LABEL, 58076},              // "Connect Status"
    {IDC_DRIVE_PATH_LABEL, 58077},          // "Drive Path"
    {CConnectionTestDlg::IDC_CLOSE, 58078}, // "OK"
};
constexpr UINT kDriveBitmap = 144;
constexpr uint32_t IDS_CAPTION = 58073;

// Each dialog's connect record carries a tag of its own: reports of other requesters are ignored.
std::atomic<uint32_t> g_nextTag{0x7E570000};

// The transfer library waits for its threads and sockets: its calls run on a worker while the
// window's loop keeps turning.
void CallPumping(const std::function<void()>& fn) {
    // The worker uses fn and this event by reference, so both must outlive it. An exception that
    // left fn on the worker would end the process.
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    // Messages are dispatched during this wait, so timer ticks and transfer reports can change the
    // dialog's members before the call returns.
    ui::WaitPumping(done, plat::kInfinite);
    // The wait can end while the worker is still leaving Set; joining keeps the event alive until
    // the thread is done with it.
    worker.join();
}

// The image of a drive type the server reports.
int DriveImage(int32_t type, int previous) {
    // An unknown type keeps the image of the drive before it: types 3 and then 9 both give image
    // 0.
    switch (type) {
    case 2:
        return 2;
    case 3:
        return 0;
    case 4:
        return 3;
    case 5:
        return 1;
    default:
        return previous;
    }
}

} // namespace

std::filesystem::path CTransferClientConfig::GetConfigPath() {
    const std::filesystem::path path = lanmere::TransferClientInfoPath();
    std::error_code ec;
    // The error code keeps a failure from throwing; the path is returned even when the folder
    // could not be made.
    std::filesystem::create_directories(path.parent_path(), ec);
    return path;
}

CTransferClient::~CTransferClient() {
    // This has to happen here, while the lock and the queue still exist: a report arriving during
    // the base class's destructor would no longer reach OnReceiveMsg of this class.
    RemoveAllClientSocket();
}

void CTransferClient::OnReceiveMsg(CVFTMsg& msg) {
    TRANSFER_REPORT report;
    report.id = msg.m_nID;
    auto* socket = reinterpret_cast<CVFTClientSocket*>(msg.m_nParam1);
    // A report without a socket gets tag 0, which differs from the dialog's tag, so Handle does
    // not act on its content.
    report.tag = socket ? socket->GetThreadHandle() : 0;
    report.connection = msg.m_nParam2;
    if (msg.m_pData && msg.m_nLength > 0)
        report.data.assign(msg.m_pData, msg.m_pData + msg.m_nLength);
    // A report without automatic freeing hands its data block over: it is freed here, once.
    if (msg.m_bAutoFree != 1)
        msg.Clear();
    {
        // The report is queued before the wake-up is posted, so the window finds it there. The
        // lock covers just the push.
        std::lock_guard guard(m_lock);
        m_reports.push_back(std::move(report));
    }
    ::PostMessage(m_owner, WM_TRANSFER_CLIENT_MSG, 0, 0);
}

std::deque<TRANSFER_REPORT> CTransferClient::Take() {
    std::lock_guard guard(m_lock);
    // The whole queue is swapped out under the lock and handled without it. One wake-up may thus
    // collect several reports, and the later wake-ups then find an empty queue.
    return std::exchange(m_reports, {});
}

CConnectionTestDlg::CConnectionTestDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_CLOSE, &CConnectionTestDlg::OnClose);
    MapMessage(WM_TRANSFER_CLIENT_MSG, &CConnectionTestDlg::OnTransferReport);
}

CConnectionTestDlg::~CConnectionTestDlg() {
    DropClient();
}

void CConnectionTestDlg::DropClient() {
    // The member is emptied before the wait starts, so a report or a Send that comes up while
    // messages are pumped sees no client and returns. A second call finds nothing to drop.
    if (std::unique_ptr<CTransferClient> client = std::move(m_pClient))
        CallPumping([&client] { client.reset(); });
}

INT_PTR CConnectionTestDlg::DoModal(const std::string& address, const std::string& password, int aviCheck) {
    m_strAddress = address;
    // A password longer than the record's field is cut to the field's size.
    m_strPassword = password.substr(0, sizeof(tagCONNECT_INFORMATION::password));
    m_nAviCheck = aviCheck;
    const INT_PTR result = CDialog::DoModal();
    // The connections go with the dialog: no report comes for a window that is gone.
    DropClient();
    return result;
}

void CConnectionTestDlg::SetStatus(uint32_t text) {
    SetDlgItemText(IDC_STATUS, LoadResString(text));
}

BOOL CConnectionTestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    ui::ApplyCaptions(*this, kTexts);
    m_drives.SubclassDlgItem(IDC_DRIVES, this);
    m_images.Create(16, 16, 0, 5, 4);
    CBitmap strip;
    // Magenta pixels of the strip become transparent. DriveImage returns positions in this list.
    if (strip.LoadBitmap(kDriveBitmap))
        m_images.Add(&strip, RGB(255, 0, 255));
    m_drives.SetImageList(&m_images);
    // Enter, Escape and the close box do nothing here, so the user stays in the dialog until the
    // first report or the end of the login time enables this button.
    GetDlgItem(IDC_CLOSE)->EnableWindow(FALSE);
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS));
    progress->SetRange(0, kLoginSteps);
    progress->SetPos(0);

    m_pClient = std::make_unique<CTransferClient>(m_hWnd);
    m_pClient->SetParent(this);
    // The tag is set before the connect call because a report may already be handled while that
    // call pumps messages.
    m_nTag = ++g_nextTag;
    tagCONNECT_INFORMATION info{};
    info.threadTag = m_nTag;
    std::memcpy(info.address, m_strAddress.data(), std::min(m_strAddress.size(), sizeof info.address - 1));
    // Unlike the address, which keeps a closing zero, the password may fill its field to the last
    // byte.
    std::memcpy(info.password, m_strPassword.data(), std::min(m_strPassword.size(), sizeof info.password));
    CTransferClient* client = m_pClient.get();
    CallPumping([client, &info] {
        CVFTMsg connect;
        connect.CreateMsg(VFTMSG_CONNECT, 0, 0, sizeof info, &info, 1);
        client->Process(connect);
    });

    SetTimer(kLoginTimer, kLoginStepMs, nullptr);
    SetStatus(IDS_CONNECTING);
    SetDlgItemText(IDC_ADDRESS, m_strAddress);
    const std::string key(ft::kPortKey);
    const std::string value(ft::kPortValue);
    int port =
        std::atoi(CVUtil::GetRegValueString(plat::Hive::LocalMachine, key.c_str(), value.c_str()).c_str());
    // A missing or non-numeric value reads as 0, so 8090 is stored and shown; a stored "8100" is
    // shown as it is.
    if (port < 1) {
        port = kDefaultPort;
        CVUtil::SetRegValue(plat::Hive::LocalMachine, key.c_str(), value.c_str(),
                            std::to_string(port).c_str());
    }
    SetDlgItemText(IDC_PORT, std::to_string(port));
    return TRUE;
}

void CConnectionTestDlg::Send(int32_t id) {
    if (!m_pClient)
        return;
    CTransferClient* client = m_pClient.get();
    // The handle is copied on the window's thread, since the member can change while the worker
    // runs.
    const uint32_t connection = m_nConnection;
    CallPumping([client, id, connection] {
        CVFTMsg msg;
        msg.CreateMsg(id, 0, connection, 0, nullptr, 1);
        client->Process(msg);
    });
}

void CConnectionTestDlg::OnTimer(UINT_PTR id) {
    if (id != kLoginTimer)
        return CDialog::OnTimer(id);
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS));
    // Ticks 1 to 29 just move the bar; the 30th falls through and reports the failure.
    if (m_nProgress < kLoginSteps) {
        progress->SetPos(++m_nProgress);
        if (m_nProgress < kLoginSteps)
            return;
    }
    // The login had its 30 seconds.
    KillTimer(kLoginTimer);
    SetStatus(IDS_FAILED);
    GetDlgItem(IDC_CLOSE)->EnableWindow(TRUE);
}

LRESULT CConnectionTestDlg::OnTransferReport(WPARAM, LPARAM) {
    if (!m_pClient)
        return 0;
    // Handle can pump messages through Send, so this method may be entered again; the nested call
    // takes just the reports that came since, because this batch has already left the queue.
    for (const TRANSFER_REPORT& report : m_pClient->Take())
        Handle(report);
    return 0;
}

void CConnectionTestDlg::Handle(const TRANSFER_REPORT& report) {
    GetDlgItem(IDC_CLOSE)->EnableWindow(TRUE);
    if (report.tag != m_nTag)
        return;
    // A zero handle means that the login is still open. Once it is accepted, reports go to the
    // second switch.
    if (m_nConnection == 0) {
        // The login has ended, whatever the answer.
        m_nProgress = kLoginSteps;
        static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))->SetPos(kLoginSteps);
        KillTimer(kLoginTimer);
        switch (report.id) {
        case VFTMSG_LOGIN_ACCEPTED: {
            // Stored before the Send calls below, which address their message to this connection.
            m_nConnection = report.connection;
            tagVFT_SERVER_INFO info{};
            // A reply shorter than the record leaves the rest zero, and the version is cut at its
            // field's end if no zero closes it.
            std::memcpy(&info, report.data.data(), std::min(report.data.size(), sizeof info));
            m_strServerVersion.assign(info.version, strnlen(info.version, sizeof info.version));
            if (m_nAviCheck && !ServerTakesAvi(m_strServerVersion)) {
                SetStatus(IDS_NO_AVI);
                Send(VFTMSG_DISCONNECT);
            } else {
                SetStatus(IDS_SUCCESS);
                Send(VFTMSG_DRIVE_LIST);
            }
            break;
        }
        case VFTMSG_LOGIN_REFUSED:
            SetStatus(IDS_PASSWORD);
            break;
        case VFTMSG_CONNECT_FAILED:
            SetStatus(IDS_FAILED);
            break;
        default:
            break;
        }
        return;
    }
    switch (report.id) {
    case VFTMSG_DRIVE_LIST_REPLY:
        FillDriveList(report.data);
        // A server below the AVI version is not asked for codecs, and the connection ends here.
        Send(ServerTakesAvi(m_strServerVersion) ? VFTMSG_CODEC_LIST : VFTMSG_DISCONNECT);
        break;
    case VFTMSG_CODEC_LIST_REPLY: {
        // A header of six integers (the second the count), then 260-byte entries; the count is
        // bounded by what came and by the table.
        constexpr size_t kHeader = 24;
        constexpr size_t kEntry = 260;
        int32_t count = 0;
        if (report.data.size() >= kHeader)
            std::memcpy(&count, report.data.data() + 4, sizeof count);
        // The size test also keeps the subtraction from wrapping. A reply of 544 bytes holds (544
        // - 24) / 260 = 2 entries, so a count of 5 gives 2.
        const size_t fits = report.data.size() >= kHeader ? (report.data.size() - kHeader) / kEntry : 0;
        const size_t take = count > 0 ? std::min({static_cast<size_t>(count), fits, kMaxCodecs}) : 0;
        m_codecs.clear();
        for (size_t i = 0; i < take; ++i) {
            // The text starts after the entry's first four bytes and may fill the other 256
            // without a closing zero.
            const char* text = reinterpret_cast<const char*>(report.data.data() + kHeader + i * kEntry + 4);
            m_codecs.emplace_back(text, strnlen(text, kEntry - 4));
        }
        Send(VFTMSG_DISCONNECT);
        break;
    }
    default:
        break;
    }
}

void CConnectionTestDlg::FillDriveList(const std::vector<uint8_t>& data) {
    constexpr size_t kRecord = sizeof(tagVFT_DRIVE_ITEM);
    if (data.size() < kRecord)
        return;
    int32_t count = 0;
    std::memcpy(&count, data.data(), sizeof count);
    // The count is the server's word: only the records that came are read, and no more drives
    // than there are letters.
    const size_t fits = data.size() / kRecord - 1;
    const size_t take = count > 0 ? std::min({static_cast<size_t>(count), fits, size_t{ft::kMaxDrives}}) : 0;
    int image = 0;
    for (size_t n = 1; n <= take; ++n) {
        tagVFT_DRIVE_ITEM item{};
        std::memcpy(&item, data.data() + n * kRecord, kRecord);
        // The index becomes a letter, so a record outside the range is skipped: 2 gives "C:".
        if (item.index < 0 || item.index >= static_cast<int32_t>(ft::kMaxDrives))
            continue;
        image = DriveImage(item.type, image);
        COMBOBOXEXITEM entry;
        entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        entry.text = std::string(1, static_cast<char>('A' + item.index)) + ":";
        entry.iImage = entry.iSelectedImage = image;
        // OnClose builds the drive letter from this value, not from the row, as skipped records
        // make the two differ.
        entry.lParam = item.index;
        m_drives.InsertItem(&entry);
    }
}

void CConnectionTestDlg::OnClose() {
    const int selected = m_drives.GetCurSel();
    m_strChosen.clear();
    // Without a selection the result stays empty, although the dialog still ends with IDOK.
    if (selected >= 0) {
        COMBOBOXEXITEM item;
        item.mask = CBEIF_LPARAM;
        item.iItem = selected;
        m_drives.GetItem(&item);
        m_strChosen = std::string(1, static_cast<char>('A' + item.lParam)) + ":";
    }
    KillTimer(kLoginTimer);
    EndDialog(IDOK);
}
