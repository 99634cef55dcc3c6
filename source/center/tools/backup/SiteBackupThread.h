// CSiteBackupThread, the client's backup worker: the engine's backup thread with the client's
// answers to its notices. A failed copy is posted to the monitor window as a notice the window
// shows (the backup thread never waits for the window); after a period's boxes are copied, the
// played site's information file vsinfo.vif is copied beside them so the backup plays back with
// its site name, camera names and time zone. A backup that went to a CD-ROM drive goes on to the
// disc in its burner; a disc that cannot take it is a notice too, and the backup stays in the
// drive's folder.
#pragma once

#include "libs/engine/VThreadBackup.h"

#include <atomic>
#include <cstdint>
#include <string>

class CSiteBackupThread : public CVThreadBackup {
public:
    // Posted to the monitor window for a failed copy; wParam is the stop count when it was made.
    static constexpr uint32_t WM_SITE_BACKUP_COPY_FAIL = 8729;
    static constexpr uint32_t IDS_COPY_FAIL = 63102;
    // Posted to the monitor window when a backup on a CD-ROM drive could not be written to its
    // disc; wParam as above, lParam the disc's result (plat::disc::DiscResult).
    static constexpr uint32_t WM_SITE_BACKUP_DISC_FAIL = 8730;
    static constexpr const char* kSiteInfoFile = "vsinfo.vif";

    CSiteBackupThread();
    ~CSiteBackupThread() override;

    long Backup() override;
    void OnBackupState(long state) override;
    void OnBackupNotify(long value) override;
    void OnCopyFinished(const std::string& destinationFolder) override;

    // Stops a running backup; a notice it posted before this is no longer shown.
    void Stop();
    // True when a copy-failure notice carrying wParam is still to be shown: no stop came since.
    bool IsNoticeCurrent(uintptr_t wParam) const { return wParam == m_stops.load(); }

    // Copies the source folder's vsinfo.vif (found case-insensitively) into the destination folder
    // through a temporary name; false when there is nothing to copy or the copy failed.
    static bool CopySiteInfo(const std::string& sourceFolder, const std::string& destinationFolder);

private:
    std::atomic<uintptr_t> m_stops{0};
};
