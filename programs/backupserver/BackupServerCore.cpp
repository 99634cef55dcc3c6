#include "programs/backupserver/BackupServerCore.h"

#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"
#include "platform/media/CompressorTable.h"
#include "programs/backupserver/BackupListenSocket.h"
#include "programs/backupserver/BackupPath.h"

#include <fstream>

namespace {

constexpr uint32_t kMessageSliceMs = 200;
constexpr size_t kPidTitleLimit = 127;

// The client program's window title as it wrote it into data\PID.dat.
std::string ClientTitle() {
    std::ifstream in(plat::ResolveBelow(plat::StationRoot(), "data\\PID.dat"), std::ios::binary);
    if (!in)
        return {};
    std::string text(kPidTitleLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text.substr(0, text.find('\0'));
}

} // namespace

CBackupServerCore::CBackupServerCore(CBackupServerView* view)
    : m_view(view), m_compressors(plat::media::CompressorTable::ListVideoCompressors) {}

CBackupServerCore::~CBackupServerCore() {
    Stop();
}

bool CBackupServerCore::IsAnotherServerRunning() {
    return plat::LocalListenerExists(kBackupServerTitle);
}

bool CBackupServerCore::Start(std::optional<uint16_t> port) {
    if (!m_messages.Open())
        return false;
    {
        std::lock_guard guard(m_lock);
        m_settings.Load();
    }
    m_drives.Build();
    m_listener = std::make_unique<CBackupListenSocket>(this);
    if (!m_listener->Create(CServerSettings::BindAddress(), port ? *port : ft::ReadTransferPort())) {
        m_listener.reset();
        m_messages.Close();
        return false;
    }
    m_messageThread.Start([this] { MessageBody(); });
    NotifyBackupActivity(false);
    return true;
}

void CBackupServerCore::Stop() {
    const bool running = m_listener != nullptr;
    m_messageThread.RequestExit();
    m_messageThread.Join();
    m_listener.reset();
    m_messages.Close();
    if (running)
        NotifyBackupActivity(false);
}

void CBackupServerCore::MessageBody() {
    while (!m_messageThread.ExitRequested()) {
        plat::LocalMessage message;
        if (!m_messages.Receive(message, kMessageSliceMs))
            continue;
        if (message.message == WM_BACKUP_STATE_QUERY)
            OnBackupStateQuery();
        else if (message.message == kSystemCommandMessage &&
                 (message.wParam & 0xFFF0) >= kFirstSystemCommand && m_view)
            m_view->OnSystemCommand(static_cast<uint32_t>(message.wParam));
    }
}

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

int CBackupServerCore::ChangePassword(std::string_view oldPassword, std::string_view newPassword,
                                      std::string_view verify) {
    std::lock_guard guard(m_lock);
    const CServerSettings before = m_settings;
    const int result = m_settings.ChangePassword(oldPassword, newPassword, verify);
    if (result == CServerSettings::kPasswordChanged && !m_settings.Save()) {
        // A password that lives only in memory would be gone at the next start, while the operator
        // believes it changed: keep the one the file holds and say so.
        m_settings = before;
        return CServerSettings::kPasswordNotSaved;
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

void CBackupServerCore::CountBackupStart() {
    std::lock_guard guard(m_lock);
    if (++m_activeBackups != 0)
        NotifyBackupActivity(true);
}

void CBackupServerCore::CountBackupEnd() {
    std::lock_guard guard(m_lock);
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

void CBackupServerCore::OnBackupStateQuery() {
    if (GetActiveBackups() != 0)
        NotifyBackupActivity(true);
}

void CBackupServerCore::AddLogLine(const std::string& text) {
    if (m_view)
        m_view->AddLogLine(text);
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
