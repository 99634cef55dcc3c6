// The tools the main window opens for the search layout: the bookmark dialog of the current site,
// the text-data manager's launch and the text-data database download dialog.
#include "platform/base/Process.h"
#include "platform/strings/ResString.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/RegUtil.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteUse.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/tools/QtxLaunch.h"
#include "source/center/tools/QtxTextData.h"
#include "source/center/tools/windows/BookmarkDlg.h"
#include "source/center/tools/windows/DatabaseDownloadDlg.h"

namespace {

constexpr UINT IDS_INITIALIZING = 63010;

} // namespace

// The bookmark dialog's view of the window: the folder and session of the site it was opened on,
// the playback time in the site's local time, and the moves of the playback.
class CDizudeDlg::BookmarkWindow : public CBookmarkHost {
public:
    // Built from the handle at opening time. The methods below read the session through m_site on
    // each call and not from CurrentSiteHandle(), so switching the current site does not send
    // bookmarks to another site.
    BookmarkWindow(CDizudeDlg& dlg, const SiteHandle& site) : m_dlg(dlg), m_site(site) {}
    std::string SiteFolder() override {
        CServiceManager* session = m_site.Site().session;
        return session ? session->GetSiteFolder() : std::string();
    }
    bool DownloadBookmarks() override {
        bool fetched = false;
        CServiceManager* session = m_site.Site().session;
        // The lambda writes to a local by reference, so this relies on CallPumping returning only
        // after the lambda has ended. The value stays false unless the fetch sets it.
        CDizudeDlg::CallPumping([&] { fetched = FetchSiteBookmarks(session); });
        return fetched;
    }
    bool UploadBookmarks() override {
        bool sent = false;
        CServiceManager* session = m_site.Site().session;
        CDizudeDlg::CallPumping([&] { sent = SendSiteBookmarks(session); });
        return sent;
    }
    std::string CurrentTimeText() override {
        SYSTEMTIME t{};
        // An empty text tells the dialog that the play time has no local form. Seconds are
        // dropped, as bookmarks work to the minute.
        if (!m_dlg.m_Playback.PlayTime().GetLocalSystemTime(TimeZone(), &t, nullptr))
            return {};
        return FormatBookmarkTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    }
    void GoToTime(const BookmarkTimeFields& time) override {
        CVTime moment;
        // A time that cannot be converted leaves both the playback and the search where they are.
        // Otherwise both move to the same moment, so the picture and the search position agree.
        if (!moment.SetLocalTime(time.year, time.month, time.day, time.hour, time.minute, 0, 0, TimeZone(),
                                 1))
            return;
        m_dlg.m_Playback.SetPlayTime(moment);
        m_dlg.Search().MoveSearchToTime(moment);
    }
    void ShowBusy(bool show) override {
        if (show)
            m_opened = m_dlg.Busy().Show(nullptr, LoadResString(IDS_INITIALIZING), 0,
                                         GetAppDirectory() + "\\Data\\findcomp.avi");
        else if (m_opened)
            m_dlg.Busy().Close();
    }
    std::string ProductTitle() override { return ::ProductTitle(); }

private:
    // Both conversions above use this zone, so a time shown as text leads back to the same moment
    // in GoToTime. Without a session they get null.
    const TIME_ZONE_INFORMATION* TimeZone() const {
        CServiceManager* session = m_site.Site().session;
        return session ? session->GetVIFManager()->GetTimeZoneInfo() : nullptr;
    }
    CDizudeDlg& m_dlg;
    CSiteUse m_site;
    bool m_opened = false;
};

void CDizudeDlg::RunBookmarkDialog() {
    // The host is declared before the dialog that refers to it, so it is destroyed after it.
    BookmarkWindow host(*this, CurrentSiteHandle());
    CBookmarkDlg dlg(host, this);
    // The search part holds a pointer to a local dialog, valid only while DoModal runs. It must be
    // cleared before this function returns.
    m_pSearch->m_pOpenBookmarks = &dlg;
    dlg.DoModal();
    m_pSearch->m_pOpenBookmarks = nullptr;
}

// The text-data manager is another program: its windows are found by their titles and it is
// started with an argument vector.
class CDizudeDlg::QtxWindow : public CQtxLaunchHost {
public:
    explicit QtxWindow(CDizudeDlg& dlg) : m_dlg(dlg) {}
    std::string DataFolder() override { return qtx::InstalledFolder(); }
    bool IsEnterprise() override { return IsQtxEnterprise(); }
    std::string ManagerTitle(int kind) override { return CMainSiteList::QtxManagerTitle(kind); }
    std::string RequestQtxId() override {
        std::string id;
        // Asks the site that is current at the time of the call, unlike the bookmark dialog.
        // Without a session the ID stays empty.
        if (CServiceManager* session = CurrentSiteHandle().session)
            CDizudeDlg::CallPumping([&] { id = session->RequestQtxId(); });
        return id;
    }
    bool FindWindow(const std::string& title) override { return ui::FindProgramWindow(title); }
    void PostSysCommand(const std::string& title, unsigned command) override {
        ui::PostProgramSysCommand(title, command);
    }
    bool Launch(const std::string& program, const std::vector<std::string>& args) override {
        // Only a positive result counts as started; zero and negative values are reported as a
        // failed launch.
        return plat::LaunchProcess(program, args) > 0;
    }
    void Report(unsigned id) override { ::MessageBox(m_dlg.m_hWnd, LoadResString(id), nullptr, MB_OK); }

private:
    CDizudeDlg& m_dlg;
};

int CDizudeDlg::LaunchTextDataSearch(int kind) {
    // Made on the first launch and kept for later ones. The window comes first because the
    // launcher refers to it. A shared_ptr remembers its deleter from here, where QtxWindow is
    // fully defined, so it can be released where the class is only declared.
    if (!m_pQtxWindow) {
        m_pQtxWindow = std::make_shared<QtxWindow>(*this);
        m_pQtxLauncher = std::make_shared<CQtxLauncher>(*m_pQtxWindow);
    }
    return m_pQtxLauncher->LaunchTextDataSearch(kind);
}

void CDizudeDlg::RunDatabaseDownload(int kind, CWnd* parent) {
    CDatabaseDownloadDlg dlg(CurrentSiteHandle(), parent ? parent : this);
    // The kind and the save callback must be in place before DoModal, which does not return until
    // the dialog is closed.
    dlg.m_nKind = kind;
    dlg.m_saveQtxId = [this](const std::string& id) { SaveQtxSiteId(id); };
    // The search panel's sub-dialog while it is open: a lost site ends it.
    m_pPanelSubDialog = &dlg;
    dlg.DoModal();
    // The dialog is a local, so the pointer must not outlive the call.
    m_pPanelSubDialog = nullptr;
}

void CDizudeDlg::SaveQtxSiteId(const std::string& qtxId) {
    const SiteHandle site = CurrentSiteHandle();
    // Needs both a connected session and a session object; otherwise the ID is dropped without
    // notice. It is stored under the site current now, which may have changed since the dialog
    // opened.
    if (currentsite::IsSessionConnected() && site.session)
        m_SiteList.SaveQtxSiteId(site.session->GetSiteId(), qtxId);
}
