/*
 * Runs the backup server behind its window: it brings the message channel, the drives and the
 * listening socket up in Start and takes them down in Stop. Sessions come in through Login, which
 * passes each attempt through the throttle, a wait and the password check. The settings and the
 * number of running backups are shared between threads and guarded by m_lock. A thread of its own
 * answers local messages and tells of refusals whose period is over. Log lines and session rows go
 * to the view when there is one; news of backup activity goes to the client program as local
 * messages.
 */
#include "programs/backupserver/BackupServerCore.h"

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"
#include "platform/disc/DiscDrive.h"
#include "platform/media/CompressorTable.h"
#include "programs/backupserver/BackupListenSocket.h"
#include "programs/backupserver/BackupPath.h"

#include <fstream>
#include <thread>

namespace {

// The wait passed to each Receive: it bounds how long an idle message thread takes to notice an
// exit request or a refusal line that has come due.
constexpr uint32_t kMessageSliceMs = 200;
// A session that ends gives up its login's wait within a slice: its places and threads go soon.
constexpr auto kLoginWaitSlice = std::chrono::milliseconds(10);
constexpr size_t kPidTitleLimit = 127;

// The client program's window title as it wrote it into data\PID.dat.
std::string ClientTitle() {
    // Read afresh at every call, so a title written later is found without a restart.
    std::ifstream in(plat::ResolveBelow(plat::StationRoot(), "data\\PID.dat"), std::ios::binary);
    if (!in)
        return {};
    // The file may be shorter than the buffer or hold bytes after a NUL, so the text is cut to
    // what was read and then at the first NUL: "Abc", NUL, "xyz" gives "Abc". Without a NUL the
    // whole of it stays, at most 127 bytes. An empty result tells the callers that there is nobody
    // to notify.
    std::string text(kPidTitleLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text.substr(0, text.find('\0'));
}

// Where the server listens, as the log box says it.
std::string ListenText(const std::string& address, uint16_t port) {
    const std::string where = address == CServerSettings::kAllAddresses ? "all addresses" : address;
    return "Listening for clients on " + where + ", port " + std::to_string(port);
}

} // namespace

CBackupServerCore::CBackupServerCore(CBackupServerView* view)
    : m_view(view), m_compressors(plat::media::CompressorTable::ListVideoCompressors),
      m_loginWait([this](std::chrono::milliseconds wait, const std::function<bool()>& stopped) {
          // In slices, so a session that ends does not wait for the rest.
          const auto until = m_loginNow() + wait;
          // A wait of 25 ms sleeps about 10, 10 and 5 ms, asking stopped() before each slice.
          // Should the time run out between the test and the subtraction, the negative rest makes
          // sleep_for return at once.
          while (!stopped() && m_loginNow() < until)
              std::this_thread::sleep_for(
                  std::min<std::chrono::nanoseconds>(kLoginWaitSlice, until - m_loginNow()));
      }) {}

// The listener's sessions and the message thread hold a pointer to this object, so both must have
// ended before its members go. After an earlier Stop this finds nothing running.
CBackupServerCore::~CBackupServerCore() {
    Stop();
}

bool CBackupServerCore::IsAnotherServerRunning() {
    return plat::LocalListenerExists(kBackupServerTitle);
}

// The order matters: clients can be accepted as soon as Create succeeds, so the settings and
// drives must be ready before it. When nothing can be listened on, the listener and message
// channel are given up again and no thread has been started.
bool CBackupServerCore::Start(std::optional<uint16_t> port) {
    if (!m_messages.Open())
        return false;
    bool hasPassword;
    std::string settingsProblem;
    {
        // The problem is copied out so that its log line reaches the view without m_lock held.
        std::lock_guard guard(m_lock);
        m_settings.Load();
        hasPassword = m_settings.HasPassword();
        settingsProblem = m_settings.LoadProblem();
    }
    if (!settingsProblem.empty())
        AddLogLine(settingsProblem);
    m_drives.Build();
    m_listener = std::make_unique<CBackupListenSocket>(this, m_limits);
    const auto listened = m_listener->Create(CServerSettings::ListenAddress(hasPassword),
                                             port ? *port : ft::ReadTransferPort());
    if (listened == CBackupListenSocket::ListenResult::kNowhere) {
        m_listener.reset();
        m_messages.Close();
        return false;
    }
    if (listened == CBackupListenSocket::ListenResult::kPartly)
        ReportPartlyListening();
    if (!hasPassword)
        ReportNoPassword();
    m_messageThread.Start([this] { MessageBody(); });
    NotifyBackupActivity(false);
    return true;
}

// Asks the listener where it really listens: after a move that failed it may still be on the old
// address, and the line must not claim then that only this computer can connect.
void CBackupServerCore::ReportNoPassword() {
    const bool local = m_listener && m_listener->GetBindAddress() == CServerSettings::kThisComputerOnly;
    AddLogLine(std::string("No password is set: every client is refused") +
               (local ? " and only this computer can connect" : "") +
               ". Set a password with Menu, Change Password.");
}

void CBackupServerCore::ReportPartlyListening() {
    std::string where;
    for (const std::string& address : GetListenAddresses())
        where += (where.empty() ? "" : ", ") + address;
    AddLogLine("Another program holds port " + std::to_string(GetPort()) +
               " on an address of this computer: listening for clients on " + where + " only");
}

// The message thread is joined before its channel closes, and the listener's end destroys the
// sessions, so none can add a refusal after TakeAll. A second call finds no listener and sends the
// client program no further message.
void CBackupServerCore::Stop() {
    const bool running = m_listener != nullptr;
    m_messageThread.RequestExit();
    m_messageThread.Join();
    m_listener.reset();
    // The refusals counted since their line was shown are told before the server goes.
    AddLogLines(m_refusals.TakeAll());
    m_messages.Close();
    if (running)
        NotifyBackupActivity(false);
}

void CBackupServerCore::MessageBody() {
    while (!m_messageThread.ExitRequested()) {
        // The refusals counted in a period that is over are told, also when no more come.
        AddLogLines(m_refusals.TakeDue());
        plat::LocalMessage message;
        if (!m_messages.Receive(message, kMessageSliceMs))
            continue;
        // The low four bits are masked for the comparison only: 0xF123 is compared as 0xF120, but
        // the view receives 0xF123.
        if (message.message == WM_BACKUP_STATE_QUERY)
            OnBackupStateQuery();
        else if (message.message == kSystemCommandMessage &&
                 (message.wParam & 0xFFF0) >= kFirstSystemCommand && m_view)
            m_view->OnSystemCommand(static_cast<uint32_t>(message.wParam));
    }
}

// Port 0 means that the server does not listen: before Start, after Stop or after a failed Start.
uint16_t CBackupServerCore::GetPort() const {
    return m_listener ? m_listener->GetPort() : 0;
}

size_t CBackupServerCore::GetSessionCount() const {
    return m_listener ? m_listener->GetSessionCount() : 0;
}

bool CBackupServerCore::CheckPassword(std::string_view sent) const {
    std::lock_guard guard(m_lock);
    return m_settings.CheckPassword(sent);
}

bool CBackupServerCore::HasPassword() const {
    std::lock_guard guard(m_lock);
    return m_settings.HasPassword();
}

std::string CBackupServerCore::GetBindAddress() const {
    return m_listener ? m_listener->GetBindAddress() : std::string();
}

std::vector<std::string> CBackupServerCore::GetListenAddresses() const {
    return m_listener ? m_listener->GetListenAddresses() : std::vector<std::string>();
}

// Replaces both without taking m_lock, while Login reads the wait without it too; call this before
// Start, when no session can be logging in.
void CBackupServerCore::SetLoginClock(CLoginThrottle::Now now, LoginWaiter wait) {
    m_loginNow = std::move(now);
    m_loginWait = std::move(wait);
}

// Blocks the calling thread for as long as the throttle demands. The password is compared after
// the wait, so one changed meanwhile already counts.
CBackupServerCore::LoginResult CBackupServerCore::Login(const std::string& peer, const std::string& client,
                                                        std::string_view sent,
                                                        const std::function<bool()>& stopped,
                                                        const std::function<void(LoginStage)>& stage) {
    const auto tell = [&](LoginStage now) {
        if (stage)
            stage(now);
    };
    // Without a password there is nothing to guess: refused at once, and not counted.
    if (!HasPassword()) {
        ReportRefusal(peer + " : Refused: no password is set (Menu, Change Password)");
        return LoginResult::kNoPassword;
    }
    // Every login of a peer with wrong passwords behind it waits, the right one too: how fast the
    // answer comes tells nothing about the password.
    bool known = false;
    // Three answers: nothing refuses the login outright, zero lets it go on at once, and a longer
    // time must be waited out first.
    const auto wait = m_throttle.Admit(peer, client, &known);
    if (!wait) {
        ReportRefusal(peer + " : Refused: too many wrong passwords, try again later");
        return LoginResult::kTooMany;
    }
    if (wait->count() > 0) {
        tell(known ? LoginStage::kWaitingKnown : LoginStage::kWaiting);
        m_loginWait(*wait, stopped);
    }
    // A session that ended during its wait leaves here, before its password is checked or counted
    // as right or wrong.
    if (stopped())
        return LoginResult::kStopped;
    tell(LoginStage::kChecking);
    if (CheckPassword(sent)) {
        m_throttle.Succeeded(peer, client);
        return LoginResult::kAccepted;
    }
    const int failures = m_throttle.Failed(peer, client);
    AddLogLine(peer + " : Refused: wrong password (" + std::to_string(failures) + " in a row)");
    return LoginResult::kWrongPassword;
}

// Tells from a connection's first frame, before any session exists, which stage Login would report
// first. The first four bytes are skipped as the length; a frame with nothing after them, or one
// that does not decode, gives kNone.
LoginStage CBackupServerCore::FirstLoginStage(const std::string& peer, std::span<const uint8_t> frame) const {
    constexpr size_t kLengthBytes = 4;
    if (frame.size() <= kLengthBytes)
        return LoginStage::kNone;
    const auto login = ft::DecodeLogin(frame.subspan(kLengthBytes));
    if (!login)
        return LoginStage::kNone;
    bool known = false;
    const auto wait = m_throttle.WaitNow(peer, login->clientId, &known);
    // Only a wait of exactly zero gives kNone. No answer from the throttle, which Login would
    // refuse as too many, counts as waiting here, just like a wait of two seconds.
    if (wait && wait->count() == 0)
        return LoginStage::kNone;
    return known ? LoginStage::kWaitingKnown : LoginStage::kWaiting;
}

int CBackupServerCore::ChangePassword(std::string_view oldPassword, std::string_view newPassword,
                                      std::string_view verify) {
    bool hasPassword;
    {
        std::lock_guard guard(m_lock);
        // The whole settings are copied, so a failed Save can put back everything ChangePassword
        // touched.
        const CServerSettings before = m_settings;
        const int result = m_settings.ChangePassword(oldPassword, newPassword, verify);
        if (result == CServerSettings::kPasswordChanged && !m_settings.Save()) {
            // A password that lives only in memory would be gone at the next start, while the
            // operator believes it changed: keep the one the file holds and say so.
            m_settings = before;
            return CServerSettings::kPasswordNotSaved;
        }
        if (result != CServerSettings::kPasswordChanged)
            return result;
        hasPassword = m_settings.HasPassword();
    }
    // The listening socket moves outside the lock: the sessions it accepts meanwhile check
    // passwords under it.
    int result = CServerSettings::kPasswordChanged;
    if (m_listener) {
        const std::string address = CServerSettings::ListenAddress(hasPassword);
        // After a partial move GetBindAddress already gives the new address, so the next password
        // change does not try it again; after kNowhere it still gives the old one, and the move is
        // tried again.
        if (address != m_listener->GetBindAddress()) {
            switch (m_listener->Rebind(address)) {
            case CBackupListenSocket::ListenResult::kAsAsked:
                AddLogLine(ListenText(address, m_listener->GetPort()));
                break;
            case CBackupListenSocket::ListenResult::kPartly:
                ReportPartlyListening();
                result = CServerSettings::kListenNotMoved;
                break;
            // The new password is saved and stays in force; only the move failed, and the listener
            // went back to its old address.
            case CBackupListenSocket::ListenResult::kNowhere:
                AddLogLine("Cannot listen for clients on " + address + ", port " +
                           std::to_string(m_listener->GetPort()));
                result = CServerSettings::kListenNotMoved;
                break;
            }
        }
        if (!hasPassword)
            ReportNoPassword();
    }
    return result;
}

std::vector<std::string> CBackupServerCore::ListCompressors() const {
    return m_compressors ? m_compressors() : std::vector<std::string>();
}

void CBackupServerCore::CleanUpOldData(const std::filesystem::path& folder, long megabytes) {
    // Only what lies in the backup root may be deleted at a client's request.
    if (!m_cleanUp || !tandrel::IsInsideBackupRoot(folder))
        return;
    m_cleanUp(folder, megabytes);
}

// Uses the replaceable m_space when set. Otherwise it takes available, not free, because some free
// space may be kept from ordinary processes.
std::optional<uint64_t> CBackupServerCore::FreeSpace(const std::filesystem::path& folder) const {
    if (m_space)
        return m_space(folder);
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec)
        return std::nullopt;
    return static_cast<uint64_t>(space.available);
}

// Sent under m_lock, so the messages leave in the same order as the counts change. Each start
// sends one, not just the first.
void CBackupServerCore::CountBackupStart() {
    std::lock_guard guard(m_lock);
    if (++m_activeBackups != 0)
        NotifyBackupActivity(true);
}

void CBackupServerCore::CountBackupEnd() {
    std::lock_guard guard(m_lock);
    // With two backups running, the first end leaves 1 and sends nothing; the second reaches 0 and
    // sends the stop. An end without a start is set back to 0, so the next start counts from
    // there.
    if (--m_activeBackups <= 0) {
        NotifyBackupActivity(false);
        m_activeBackups = 0;
    }
}

int32_t CBackupServerCore::GetActiveBackups() const {
    std::lock_guard guard(m_lock);
    return m_activeBackups;
}

void CBackupServerCore::NotifyBackupActivity(bool running) {
    const std::string title = ClientTitle();
    if (title.empty())
        return;
    plat::PostLocalMessage(title, WM_BACKUP_ACTIVITY, kBackupSourceServer,
                           running ? kBackupRunning : kBackupStopped);
}

// A written disc gets a log line only; any other outcome is also sent to the client program, with
// the drive letter and the unchanged outcome code.
void CBackupServerCore::OnDiscOutcome(char letter, int32_t outcome) {
    const std::string drive = std::string(1, letter) + ":";
    if (outcome == CServerDiscWriter::kWritten) {
        AddLogLine(drive + " : The backup was written to the disc");
        return;
    }
    std::string why;
    // The writer's own codes are tested first, since only the remaining values are read as a
    // DiscResult.
    if (outcome == CServerDiscWriter::kNotWhole)
        why = "it did not arrive whole";
    else if (outcome == CServerDiscWriter::kServerEnded)
        why = "the backup server ended before writing it";
    else
        why = plat::disc::DiscResultReason(static_cast<plat::disc::DiscResult>(outcome));
    AddLogLine(drive + " : The backup stays in the drive's folder and is not on the disc: " + why);
    const std::string title = ClientTitle();
    if (!title.empty())
        plat::PostLocalMessage(title, WM_BACKUP_DISC_KEPT, static_cast<uintptr_t>(letter), outcome);
}

// Silence is the answer when no backup runs.
void CBackupServerCore::OnBackupStateQuery() {
    if (GetActiveBackups() != 0)
        NotifyBackupActivity(true);
}

// Called from the message thread as well as from the threads that run Login, so the view must
// accept lines from several threads.
void CBackupServerCore::AddLogLine(const std::string& text) {
    if (m_view)
        m_view->AddLogLine(text);
}

void CBackupServerCore::AddLogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        AddLogLine(line);
}

// Add hands back the lines to show now, if any; what it holds back comes out later through TakeDue
// in MessageBody or TakeAll in Stop.
void CBackupServerCore::ReportRefusal(const std::string& line) {
    AddLogLines(m_refusals.Add(line));
}

void CBackupServerCore::AddSession(const SessionRow& row) {
    if (m_view)
        m_view->AddSession(row);
}

void CBackupServerCore::UpdateUpload(const SessionRow& row) {
    if (m_view)
        m_view->UpdateUpload(row);
}

void CBackupServerCore::UpdateAviProgress(const SessionRow& row) {
    if (m_view)
        m_view->UpdateAviProgress(row);
}

void CBackupServerCore::RemoveSession(const std::string& clientText) {
    if (m_view && !clientText.empty())
        m_view->RemoveSession(clientText);
}
