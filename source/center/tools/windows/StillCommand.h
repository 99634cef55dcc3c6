// The main window's Save and Print commands on the played pictures: Save opens the backup dialog
// and either writes a watermarked still of the selected cell to the chosen drive or hands the
// backup of the recorded data on; Print prints the selected cell's still with its site, time and
// camera. The commands reach the viewers, the playback and the backup dialog through their host,
// which the main window answers, so they run the same over either viewer mode.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/ui/WinDefs.h"
#include "source/center/tools/backup/BackupDialogLink.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CServiceManager;
namespace recorded {
class IRecordedIndex;
}

// A cell's picture for a still: packed YUV 4:2:2 top-down (the display window of single-window
// mode) or 24-bit bottom-up at the size the cell shows (the popup viewers), with the cell's texts.
struct STILL_PICTURE {
    std::vector<BYTE> pixels;
    int width = 0;
    int height = 0;
    bool packedYuv = true;
    std::string timeText; // " YYYY/MM/DD-hh:mm:ss"
    std::string caption;
    int camera = 0;
};

class CStillHost {
public:
    virtual ~CStillHost() = default;
    virtual bool IsPopupMode() = 0;
    // The selected playback cell, -1 for none.
    virtual int SelectedCell() = 0;
    // The cell's picture; false when the cell holds none.
    virtual bool TakePicture(int cell, STILL_PICTURE& picture) = 0;
    // The playback's source kind (still::kSource*) and whether it allows a time change now.
    virtual int SourceKind() = 0;
    virtual bool IsPossibleTimeChange() = 0;
    virtual bool IsBackupRunning() = 0;
    virtual void StopBackup() = 0;
    // The connected site session, or null.
    virtual CServiceManager* ConnectedSession() = 0;
    // Runs a session call, which waits for the site, off the window's thread while the window
    // keeps its loop turning.
    virtual void RunSessionCall(const std::function<void()>& call) = 0;
    virtual std::array<std::string, 16> CameraNames() = 0;
    virtual std::unique_ptr<CBackupDialogLink> MakeBackupDialog() = 0;
    // The free-space check of the drive for the file (a local path), which the main window runs
    // with its own boxes: it tells the operator itself why when it fails.
    virtual bool CheckFreeSpace(char drive, const std::filesystem::path& file) = 0;
    // The panels under the dialog are disabled while it runs, and enabled again.
    virtual void EnablePanels(bool enable) = 0;
    virtual bool RunsFromCd() = 0;
    // A local encrypted or AVI backup of the played data through the backup thread.
    virtual void StartLocalBackup(const BACKUP_SCHEDULE3& schedule, int type) = 0;
    // This station's backup server is running: a site's own backup arrives through it.
    virtual bool IsBackupServerRunning() = 0;
    // The connected site's recorded index, which tells why the site refused a period (null when
    // none can be asked), and the zone of the played data, the site's clock.
    virtual recorded::IRecordedIndex* RecordedIndex() = 0;
    virtual const TIME_ZONE_INFORMATION* PlayedZone() = 0;
    // What the main window tells the operator of a connected site's own backup: not sent or
    // refused (why), or taken by the site (queued behind its running one), its set arriving into
    // "<drive>:\vdb\backup\<set folder>".
    virtual void SiteBackupRefused(const std::string& site, const std::string& why) = 0;
    virtual void SiteBackupStarted(const std::string& site, char drive, const std::string& setFolder,
                                   bool queued) = 0;
    // The print texts' site and location.
    virtual std::string SiteText() = 0;
    virtual std::string SiteLocation() = 0;
};

class CStillCommand {
public:
    static constexpr uint32_t IDS_EXIST_SAME_FILE = 63058;
    static constexpr uint32_t IDS_CONTINUE = 63059;
    static constexpr uint32_t IDS_STOP_BACKUP = 63106;
    static constexpr uint32_t IDS_BACKUP_RUNNING = 63107;
    static constexpr uint32_t IDS_MIN_BACKUP_VERSION = 61213;
    static constexpr uint32_t IDS_MIN_AVI_VERSION = 64738;
    static constexpr uint32_t IDS_WATERMARKED = 65373;
    static constexpr uint32_t IDS_CHECKER_QUESTION = 64586;
    static constexpr uint32_t IDS_CHECKER_CAPTION = 64587;
    static constexpr uint32_t IDS_CHECKER_MISSING = 64588;
    static constexpr uint32_t IDS_CHECKER_ERROR = 64589;
    static constexpr uint32_t IDS_BACKUP_SCHEDULED = 64724;
    static constexpr uint32_t IDS_CANNOT_BACK_UP = 64725;
    static constexpr uint32_t IDS_NOT_WATERMARKED = 63213;
    static constexpr const char* kServerAviVersion = "4.120 Alpha4";
    static constexpr int kSysInfoKind = 4096;

    explicit CStillCommand(CStillHost& host) : m_host(host) {}

    // The Save command; a second Save while one runs does nothing.
    void OnSave();
    // The Print command; true when a page was printed.
    bool OnPrint();
    bool IsSaving() const { return m_saving; }

    // The still's path of the last Save that wrote one (empty when none).
    const std::string& LastStillPath() const { return m_lastStill; }

private:
    void SaveStill(const CBackupDialogLink& dialog, int cell);
    void BackUpRecords(const CBackupDialogLink& dialog);
    int Ask(uint32_t text, UINT type);
    void OfferCheckerCopy(const std::string& folder);

    CStillHost& m_host;
    bool m_saving = false;
    std::string m_lastStill;
};
