#include "source/center/tools/backup/SiteBackupThread.h"

#include "libs/engine/BackupData.h"
#include "libs/engine/EngineWindow.h"
#include "platform/base/FileLookup.h"
#include "source/center/tools/backup/DiscBackup.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

CSiteBackupThread::CSiteBackupThread() = default;

CSiteBackupThread::~CSiteBackupThread() {
    EndThread();
}

long CSiteBackupThread::Backup() {
    const long result = CVThreadBackup::Backup();
    if (result != BACKUP_OK || StopOrExit())
        return result;
    // The drive the files went to: an AVI export's own target, else the medium.
    const char* target = ReferBackupSchedule()->szAviTarget;
    const char letter = HasExplicitTarget() ? target[0] : CurrentMedium().szDrive[0];
    const plat::disc::DiscResult disc = backup::WriteDriveToDisc(letter);
    // The copy itself is whole: a disc that fails does not send the job on to another medium.
    if (disc != plat::disc::DiscResult::kOk && m_pMonitor)
        m_pMonitor->PostMessage(WM_SITE_BACKUP_DISC_FAIL, m_stops.load(), static_cast<intptr_t>(disc));
    return result;
}

void CSiteBackupThread::OnBackupState(long state) {
    // A copy that fails while the backup is being stopped is the stop's doing: nobody is told.
    if (state != BACKUP_NOTICE_MEDIUM || StopOrExit() || !m_pMonitor)
        return;
    m_pMonitor->PostMessage(WM_SITE_BACKUP_COPY_FAIL, m_stops.load(), 0);
}

void CSiteBackupThread::OnBackupNotify(long /*value*/) {}

void CSiteBackupThread::OnCopyFinished(const std::string& destinationFolder) {
    if (destinationFolder.empty())
        return;
    CopySiteInfo(m_strSiteFolder, destinationFolder);
}

void CSiteBackupThread::Stop() {
    ++m_stops;
    StopBackup();
}

bool CSiteBackupThread::CopySiteInfo(const std::string& sourceFolder, const std::string& destinationFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = plat::ResolvePath(fs::path(LocalPath(sourceFolder)) / kSiteInfoFile);
    if (!fs::is_regular_file(source, ec))
        return false;
    const fs::path folder = LocalPath(destinationFolder);
    const fs::path target = plat::ResolvePath(folder / kSiteInfoFile);
    const fs::path temp = folder / (std::string(kSiteInfoFile) + ".tmp");
    // The copy goes to a temporary name first, so a torn copy never replaces a good file.
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec) ||
        (fs::rename(temp, target, ec), ec)) {
        std::fprintf(stderr, "site backup: copying %s to %s failed: %s\n", source.c_str(), folder.c_str(),
                     ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}
