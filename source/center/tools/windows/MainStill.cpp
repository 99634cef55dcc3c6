// The Save and Print commands' answers: the viewer mode's pictures, the current site, the playback
// and the backups (MainStill.h).
#include "source/center/tools/windows/MainStill.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "source/center/common/AppUtil.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/tools/StillSave.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds only references and asks the window and the parts afresh on each call, so two answers
// within one command can differ, for instance when a session closes while a dialog is open.
class CMainStill::Host : public CStillHost {
public:
    Host(Window& window, CLiveViewPart& liveView, CPlaybackPart& playback, CMainBackup& backup)
        : m_window(window), m_liveView(liveView), m_playback(playback), m_backup(backup) {}

    bool IsPopupMode() override { return m_window.IsPopupMode(); }
    int SelectedCell() override { return m_window.SelectedPlaybackCell(); }

    // The popup frame gives 3 bytes a pixel, the display window 2 bytes of packed YUV. packedYuv
    // decides which exporter calls the command makes, so it must match the branch. The picture
    // counts only when true is returned: a late failure leaves it partly filled.
    bool TakePicture(int cell, STILL_PICTURE& picture) override {
        if (IsPopupMode()) {
            CPopupViewerFrame* frame = g_pPopupFrame;
            if (!frame || !frame->HasCellImage(cell))
                return false;
            BYTE* buffer = nullptr;
            SIZE size{0, 0};
            // The buffer becomes this function's to release, with free once it is copied; a new
            // return placed in between would leak it.
            frame->GetCellImage(cell, &buffer, &size, nullptr);
            if (!buffer)
                return false;
            picture.packedYuv = false;
            picture.width = size.cx;
            picture.height = size.cy;
            // The rows are taken as unpadded: 704 x 480 gives 3 * 704 * 480 = 1,013,760 bytes.
            picture.pixels.assign(buffer,
                                  buffer + 3 * static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
            std::free(buffer);
            picture.timeText = frame->GetCellTimeText(cell);
            picture.caption = frame->GetCellCaption(cell);
            picture.camera = frame->GetViewerChannel(cell);
            return true;
        }
        CVideoDisplayDlg* display = m_liveView.DisplayWindow();
        if (!display)
            return false;
        CVideoDisplayDlg& window = *display;
        SIZE size{0, 0};
        const BYTE* yuv = window.CopyCellImage(cell, &size, nullptr, TRUE);
        if (yuv && size.cx > 0 && size.cy > 0) {
            picture.pixels.assign(yuv, yuv + 2 * static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
        } else {
            // No part of the picture is cut out for showing (the live view's cells): the whole
            // picture is the still.
            size = window.GetPictureSize(cell);
            picture.pixels = window.GetCellPicture(cell);
            // Size and pixels come from two calls and must agree at 2 bytes a pixel: 720 x 480
            // needs 691,200. Zero is tested first because a 0 x 0 size would match an empty
            // vector.
            if (size.cx <= 0 || size.cy <= 0 ||
                picture.pixels.size() != 2 * static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy))
                return false;
        }
        picture.packedYuv = true;
        picture.width = size.cx;
        picture.height = size.cy;
        picture.timeText = window.GetTimeLine(cell);
        picture.caption = window.GetCaption(cell);
        picture.camera = window.GetCellCamera(cell);
        return true;
    }

    // The playback's own source kind (its play data); without a playback thread, the site while
    // one is connected and the local store otherwise.
    int SourceKind() override {
        if (CVThreadPlay* thread = m_playback.Thread())
            return static_cast<int>(thread->GetCurrentPlayDataInfo()->dwLast);
        return currentsite::IsSessionConnected() ? still::kSourceRemote : still::kSourceLocalCache;
    }
    // Without a playback thread the answer is true. False ends Save silently and makes Print
    // refuse with a message.
    bool IsPossibleTimeChange() override {
        return !m_playback.Thread() || m_playback.Thread()->IsPossibleTimeChange() != 0;
    }
    bool IsBackupRunning() override { return m_backup.IsLocalRunning(); }
    void StopBackup() override { m_backup.StopLocal(); }
    // Null sends the command down its local paths: a local backup, and a JPEG still without
    // fetching the site's system file.
    CServiceManager* ConnectedSession() override {
        return currentsite::IsSessionConnected() ? m_window.CurrentSite().session : nullptr;
    }
    // The command's calls capture its locals by reference and their results are read right
    // afterwards, so this must not return before the call has ended.
    void RunSessionCall(const std::function<void()>& call) override { m_window.RunPumping(call); }
    std::array<std::string, 16> CameraNames() override { return m_backup.PlayedCameraNames(); }
    std::unique_ptr<CBackupDialogLink> MakeBackupDialog() override { return m_window.MakeBackupDialog(); }
    bool CheckFreeSpace(char drive, const std::filesystem::path& file) override {
        return m_window.CheckFreeSpace(drive, file);
    }
    void EnablePanels(bool enable) override { m_window.EnablePanels(enable); }
    bool RunsFromCd() override { return m_window.IsRunFromCd(); }
    void StartLocalBackup(const BACKUP_SCHEDULE3& schedule, int type) override {
        m_backup.StartLocal(schedule, type);
    }
    bool IsBackupServerRunning() override { return CMainBackup::IsServerRunning(); }
    void SiteBackupRefused(const std::string& site, const std::string& why) override {
        // The command shows the reason in its own box.
        m_backup.ShowSiteBackup(m_backup.SiteWatch().Refused(site, why), false);
    }
    void SiteBackupStarted(const std::string& site, char drive, const std::string& setFolder,
                           bool queued) override {
        char where[300];
        // Drive D and folder X give D:\vdb\backup\X. The command builds the same path itself when
        // it makes the folder for a backup that is not queued, so the two must change together.
        std::snprintf(where, sizeof where, "%c:\\vdb\\backup\\%s", drive, setFolder.c_str());
        // The watch knows the site by its ID too, which its loss names.
        m_backup.ShowSiteBackup(m_backup.SiteWatch().Started(site, drive, setFolder, LocalFilePath(where),
                                                             queued, plat::GetTickCount(),
                                                             StoreSiteId(m_window.CurrentSite().store)),
                                false);
    }
    // The remote thread answers for the site it plays; a local source's thread has no site index.
    recorded::IRecordedIndex* RecordedIndex() override {
        // On null the command explains a refused backup without checking the recorded period.
        return m_playback.Searches(m_window.CurrentSite().session) ? &m_playback.Controller() : nullptr;
    }
    const TIME_ZONE_INFORMATION* PlayedZone() override { return m_playback.TimeZone(); }
    // Unlike ConnectedSession, this does not ask whether the session is connected.
    std::string SiteText() override {
        CServiceManager* session = m_window.CurrentSite().session;
        return session ? session->GetSiteId() : std::string();
    }
    std::string SiteLocation() override {
        CServiceManager* session = m_window.CurrentSite().session;
        return session ? m_window.SiteLocation(session->GetSiteName()) : std::string();
    }

private:
    Window& m_window;
    CLiveViewPart& m_liveView;
    CPlaybackPart& m_playback;
    CMainBackup& m_backup;
};

// The command takes the host by reference, so the host must exist first: members are initialised
// in the header's order, m_host before m_command, and destroyed in reverse.
CMainStill::CMainStill(Window& window, CLiveViewPart& liveView, CPlaybackPart& playback, CMainBackup& backup)
    : m_host(std::make_unique<Host>(window, liveView, playback, backup)),
      m_command(std::make_unique<CStillCommand>(*m_host)) {}

// Defined here because Host is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
CMainStill::~CMainStill() = default;

void CMainStill::OnSave() {
    m_command->OnSave();
}

// Whether a page was printed is dropped here; the command shows its refusals itself.
void CMainStill::OnPrint() {
    m_command->OnPrint();
}
