// The main window's side of the backups of played data: the immediate backup dialog the Save
// command opens (with the played site's zone, time, cameras and version), and the client's backup
// thread that runs local jobs, whose failed copies the window shows while no stop was asked.
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/engine/BackupData.h"
#include "libs/engine/EngineWindow.h"
#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Clock.h"
#include "platform/base/LocalMessage.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/AnimateCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/LanguageName.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/ThreadPlayLocal.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/tools/backup/DiscBackup.h"
#include "source/center/tools/backup/SiteBackupThread.h"
#include "source/center/tools/backup/windows/BackupDlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Backup activity: its two sources and two events.
constexpr int kBackupSources[] = {101, 102};
constexpr int kBackupStart = 1011;
constexpr int kBackupEnd = 1012;
// The animation's place, beside the title.
constexpr RECT kBackupAnimationRect = {433, 5, 433 + 37, 5 + 19};
constexpr const char* kBackupClip = "\\Backup.avi";
constexpr int IDC_BACKUP_ANIMATION = 10980;

// Carries the engine's messages to the main window (safe from the backup thread).
class MainWindowPoster : public CEngineWindow {
public:
    explicit MainWindowPoster(CWnd& owner) : m_owner(owner) {}
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (m_owner.m_hWnd)
            m_owner.PostMessage(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
    void SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (m_owner.m_hWnd)
            m_owner.SendMessage(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }

private:
    CWnd& m_owner;
};

constexpr int kCameras = 16;
constexpr uint32_t WM_BACKUP_STATE_QUERY = 10024;
constexpr size_t kHwNameOffset = 16;
constexpr size_t kHwNameSize = 14;

// The compressor flag a local backup's AVI export gets under the string table of the language
// named: 0 for "Chinese" and "Taiwanese", 1 for every other.
long LocalCompressorFlag(const std::string& language) {
    return language == "Chinese" || language == "Taiwanese" ? 0 : 1;
}

} // namespace

struct CMainBackup::Work {
    explicit Work(CWnd& owner) : poster(owner) {}
    MainWindowPoster poster;
    CSiteBackupThread thread;
    // The caption of an AVI export, as the last confirmed dialog chose it.
    tagBACKUP_DATA_EX extra{};
};

// The real dialog behind the Save command's link: its kinds are the command's type bits.
class CMainBackup::SaveDialog : public CBackupDialogLink {
public:
    SaveDialog(CMainBackup& backup, CWnd* owner, const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& initial)
        : m_backup(backup), m_dlg(zone, initial, owner) {}

    CBackupDlg& Dialog() { return m_dlg; }
    void SetCameraNames(const std::array<std::string, 16>& names) override {
        m_names = names;
        m_dlg.SetCameraNames(std::vector<std::string>(names.begin(), names.end()));
    }
    void SetDizudeSite(int connected) override { m_dlg.SetDizudeSite(connected); }
    void SetServerAviOption(int on) override { m_dlg.SetServerAviOption(on ? 1 : 0); }
    INT_PTR DoModal(int offeredTypes) override {
        int kinds = 0;
        if (offeredTypes & Offered(kStill))
            kinds |= 1 << CBackupDlg::kStill;
        if (offeredTypes & Offered(kEncrypted))
            kinds |= 1 << CBackupDlg::kCopy;
        if (offeredTypes & Offered(kAvi))
            kinds |= 1 << CBackupDlg::kAvi;
        const INT_PTR answer = m_dlg.DoModal(kinds);
        if (answer == IDOK)
            m_backup.KeepCaption(m_dlg, m_names);
        return answer;
    }
    int GetBackupType() const override { return m_dlg.GetBackupType(); }
    char GetDriveLetter() const override { return m_dlg.GetDriveLetter(); }
    const BACKUP_SCHEDULE3& GetSchedule() const override { return m_dlg.m_Schedule; }
    std::string ReadTransferClientInfo(lanmere::ClientInfoRead& read) const override {
        return m_dlg.ReadTransferClientInfo(&read);
    }

private:
    CMainBackup& m_backup;
    mutable CBackupDlg m_dlg;
    std::array<std::string, 16> m_names;
};

CMainBackup::Work& CMainBackup::GetWork() {
    // The engine's thread starts with the object and is joined when it ends: both off the window's
    // thread, which keeps its loop turning meanwhile.
    if (!m_pWork)
        m_window.RunPumping([this] { m_pWork = std::make_shared<Work>(*m_window.Owner()); });
    return *m_pWork;
}

CSiteBackupThread& CMainBackup::Thread() {
    return GetWork().thread;
}

CMainBackup::CMainBackup(Window& window, CPlaybackPart& playback, CMainWindowNotices& notices)
    : m_window(window), m_playback(playback), m_closings(notices, *this) {
    m_window.MapMessage(CSiteBackupThread::WM_SITE_BACKUP_COPY_FAIL,
                        [this](WPARAM w, LPARAM l) { return OnCopyFail(w, l); });
    // The backup server reports its work (and this client's, source 101) to the window.
    m_window.MapMessage(WM_BACKUP_ACTIVITY, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        OnServerActivity(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    });
    // A backup on a CD-ROM drive that its disc could not take: the operator is told why; the
    // files wait in the drive's folder.
    m_window.MapMessage(
        CSiteBackupThread::WM_SITE_BACKUP_DISC_FAIL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (!m_pWork || !m_pWork->thread.IsNoticeCurrent(wParam))
                return 0;
            using plat::disc::DiscResult;
            const DiscResult result = lParam > static_cast<LPARAM>(DiscResult::kOk) &&
                                              lParam <= static_cast<LPARAM>(DiscResult::kFailed)
                                          ? static_cast<DiscResult>(lParam)
                                          : DiscResult::kFailed;
            const std::string caption = ProductTitle();
            ::MessageBox(m_window.Owner()->m_hWnd, backup::DiscWriteFailureText(result), caption.c_str(),
                         MB_OK | MB_ICONERROR | MB_TOPMOST);
            return 0;
        });
    // A backup that this station's backup server received into a CD-ROM drive's folder and did
    // not write to the disc: whoever chose the drive believes it is on the disc until told.
    m_window.MapMessage(WM_BACKUP_DISC_KEPT, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        const std::string text = backup::ServerDiscKeptText(static_cast<uintptr_t>(wParam), lParam);
        if (text.empty())
            return 0;
        const std::string caption = ProductTitle();
        ::MessageBox(m_window.Owner()->m_hWnd, text, caption.c_str(), MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return 0;
    });
    m_window.MapMessage(WM_SITE_BACKUP_BOX, [this](WPARAM, LPARAM) -> LRESULT {
        ShowSiteBackup(std::exchange(m_pendingBox, std::nullopt), true);
        return 0;
    });
}

static_assert(CMainBackup::WM_BACKUP_DISC_KEPT == backup::WM_SERVER_BACKUP_DISC_KEPT);

// The window ends the work while it is whole (its destructor and OnDestroy).
CMainBackup::~CMainBackup() = default;

void CMainBackup::End() {
    if (std::shared_ptr<Work> work = std::move(m_pWork))
        m_window.RunPumping([&work] { work.reset(); });
}

LRESULT CMainBackup::OnCopyFail(WPARAM wParam, LPARAM) {
    // A notice made before a stop was asked belongs to the stopped job: nobody waits for it.
    if (!m_pWork || !m_pWork->thread.IsNoticeCurrent(wParam))
        return 0;
    const std::string caption = ProductTitle();
    ::MessageBox(m_window.Owner()->m_hWnd, LoadResString(CSiteBackupThread::IDS_COPY_FAIL), caption.c_str(),
                 MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return 0;
}

bool CMainBackup::IsLocalRunning() const {
    return m_pWork && m_pWork->thread.IsBackupProcess() != 0;
}

void CMainBackup::StopLocal() {
    if (std::shared_ptr<Work> work = m_pWork)
        m_window.RunPumping([&work] { work->thread.Stop(); });
}

std::array<std::string, 16> CMainBackup::PlayedCameraNames() {
    std::array<std::string, 16> names;
    const SiteHandle current = m_window.CurrentSite();
    if (CVIFManager* site = m_playback.Thread() ? m_playback.Thread()->GetVSiteInformation() : nullptr) {
        const auto* info = site->GetVIFInfo();
        bool named = false;
        for (int n = 0; n < kCameras; ++n) {
            names[static_cast<size_t>(n)].assign(info->szCameraText[n],
                                                 strnlen(info->szCameraText[n], VIF_TEXT_LEN));
            named = named || !names[static_cast<size_t>(n)].empty();
        }
        // A connected site's information carries no camera texts until its hardware setup is
        // saved from this station: its names are then those of the setup it sent at login.
        if (named || !m_playback.Searches(current.session))
            return names;
    }
    if (CSiteSetupStore* store = current.store) {
        for (int n = 0; n < kCameras; ++n) {
            const char* name = reinterpret_cast<const char*>(store->m_abHwSetup + kHwNameOffset +
                                                             kHwNameSize * static_cast<size_t>(n));
            std::string& text = names[static_cast<size_t>(n)];
            text.assign(name, strnlen(name, kHwNameSize));
            // A name that fills its field is padded with blanks, which no label shows.
            text.erase(text.find_last_not_of(' ') + 1);
        }
    }
    return names;
}

void CMainBackup::KeepCaption(const CBackupDlg& dlg, const std::array<std::string, 16>& names) {
    tagBACKUP_DATA_EX& extra = GetWork().extra;
    std::memset(&extra, 0, sizeof extra);
    extra.lKind = BACKUP_DATA_CAPTION;
    const POINT offset = dlg.GetCaptionOffset();
    extra.wCaptionX = static_cast<uint16_t>(offset.x);
    extra.wCaptionY = static_cast<uint16_t>(offset.y);
    extra.lPositionKind = dlg.GetCaptionPosition();
    std::snprintf(extra.szTemplate, sizeof extra.szTemplate, "%s", dlg.GetCaptionFormat().c_str());
    for (int n = 0; n < BACKUP_CAPTION_CAMERAS; ++n)
        std::snprintf(extra.szCameraText[n], sizeof extra.szCameraText[n], "%s",
                      names[static_cast<size_t>(n)].c_str());
}

std::unique_ptr<CBackupDialogLink> CMainBackup::MakeDialog() {
    const TIME_ZONE_INFORMATION* zone = m_playback.TimeZone();
    SYSTEMTIME initial{};
    if (!m_playback.PlayTime().GetLocalSystemTime(zone, &initial, nullptr)) {
        CVTime now = CVTime::GetTickCount();
        now.GetLocalSystemTime(zone, &initial, nullptr);
    }
    auto dialog = std::make_unique<SaveDialog>(*this, m_window.Owner(), zone, initial);
    CBackupDlg& dlg = dialog->Dialog();
    GUID suid{};
    const SiteHandle site = m_window.CurrentSite();
    if (site.session && site.session->IsConnected()) {
        dlg.SetSiteVersion(site.session->GetSiteVersion());
        site.session->GetSiteSuid(suid);
        // Boxes of cameras the site has and the user may see.
        uint16_t usable = 0;
        for (int n = 0; n < kCameras; ++n)
            if (site.store && site.store->m_abHwSetup[n] && m_window.IsCameraAllowed(n))
                usable = static_cast<uint16_t>(usable | (1u << n));
        dlg.SetUsableCameras(usable);
    } else if (CVThreadPlay* thread = m_playback.Thread()) {
        const auto* source =
            reinterpret_cast<const tagPLAYSOURCEINFO*>(thread->GetCurrentPlayDataInfo()->bySource);
        suid = source->siteSuid;
    }
    dlg.SetSiteSuid(suid);
    return dialog;
}

void CMainBackup::StartLocal(const BACKUP_SCHEDULE3& schedule, int type) {
    CVThreadPlay* thread = m_playback.Thread();
    if (!thread)
        return;
    // A store that answers no recorded range has nothing to back up.
    CVTime first, last;
    long boxes = 0, frames = 0;
    if (thread->GetTimeZone(first, last, &boxes, &frames) != 0) {
        const std::string caption = ProductTitle();
        ::MessageBox(m_window.Owner()->m_hWnd, LoadResString(IDS_NOTHING_TO_BACK_UP), caption.c_str(),
                     MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    Work& work = GetWork();
    const tagPLAYDATAINFO* data = thread->GetCurrentPlayDataInfo();
    const auto* source = reinterpret_cast<const tagPLAYSOURCEINFO*>(data->bySource);
    const std::string folder(source->szFolder, strnlen(source->szFolder, sizeof source->szFolder));
    work.thread.SetMonitorHandle(&work.poster);
    work.thread.Init(&work.poster, nullptr, nullptr, nullptr, folder.c_str(), &source->siteSuid,
                     static_cast<long>(data->dwLast), thread->GetVSiteInformation(),
                     LocalCompressorFlag(g_strLanguage));
    BACKUP_SCHEDULE3 job = schedule;
    job.guidSite = source->siteSuid;
    job.lDataKind = static_cast<int32_t>(data->dwLast);
    std::snprintf(job.szSourceFolder, sizeof job.szSourceFolder, "%s", folder.c_str());
    work.thread.StartBackup(&job, type == CBackupDialogLink::kAvi ? &work.extra : nullptr);
}

bool CMainBackup::IsServerRunning() {
    // The query is what the server answers anyway: it reports its running backups again.
    return plat::PostLocalMessage(kServerTitle, WM_BACKUP_STATE_QUERY, 0, 0);
}

void CMainBackup::ShowSiteBackup(const std::optional<backup::SiteBackupReport>& report, bool box) {
    CWnd* owner = m_window.Owner();
    if (!report || !owner->m_hWnd)
        return;
    const CRect line(kSiteBackupLineRect);
    owner->InvalidateRect(&line, FALSE);
    if (!box || report->message.empty())
        return;
    const std::string caption = ProductTitle();
    ::MessageBox(owner->m_hWnd, report->message, caption.c_str(),
                 MB_OK | MB_TOPMOST | (report->failed ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void CMainBackup::OnSetAnnounced(const std::string& drive, const std::string& setFolder) {
    ShowSiteBackup(m_SiteWatch.OnSetAnnounced(drive, setFolder), true);
}

void CMainBackup::OnServerActivity(int source, int event) {
    const auto it = std::find(std::begin(kBackupSources), std::end(kBackupSources), source);
    if (it == std::end(kBackupSources) || (event != kBackupStart && event != kBackupEnd))
        return;
    const size_t self = static_cast<size_t>(it - std::begin(kBackupSources));
    // The backup server's sessions carry a site's own backup in.
    if (source == kBackupSources[1])
        ShowSiteBackup(SiteWatch().OnServerActivity(event == kBackupStart, plat::GetTickCount()), true);
    const CRect place(kBackupAnimationRect);
    CWnd* owner = m_window.Owner();
    if (event == kBackupStart) {
        m_abServerRunning[self] = true;
        if (!m_pAnimation) {
            m_pAnimation = std::make_unique<CAnimateCtrl>();
            m_pAnimation->Create(WS_CHILD | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, place, owner,
                                 IDC_BACKUP_ANIMATION);
        }
        if (m_pAnimation->Open(LocalFilePath(m_window.ImageFolder() + kBackupClip).string().c_str()))
            owner->InvalidateRect(&place, TRUE);
        m_pAnimation->ShowWindow(SW_SHOW);
        return;
    }
    m_abServerRunning[self] = false;
    if (m_abServerRunning[1 - self])
        return;
    if (m_pAnimation && m_pAnimation->m_hWnd) {
        m_pAnimation->ShowWindow(SW_HIDE);
        m_pAnimation->Close();
    }
    owner->InvalidateRect(&place, TRUE);
}

void CMainBackup::Hear(const CMainWindowNotices::SiteClosing& closing) {
    if (!closing.lost)
        return;
    std::optional<backup::SiteBackupReport> report = m_SiteWatch.OnSiteLost(closing.siteId);
    if (!report)
        return;
    ShowSiteBackup(report, false);
    // A box now would hold the site's close in its middle.
    m_pendingBox = std::move(report);
    if (CWnd* owner = m_window.Owner(); owner && owner->m_hWnd)
        owner->PostMessage(WM_SITE_BACKUP_BOX, 0, 0);
}

bool CMainBackup::IsAnimationShown() const {
    return m_pAnimation && m_pAnimation->m_hWnd && m_pAnimation->IsWindowVisible();
}
