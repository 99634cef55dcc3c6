// The Close command of the main window and the order in which the client shuts down: leave the
// search layout, or close the PTZ panel, or (after asking) end the program. Ending stops every
// thread that calls the window before the window goes, closes the sites, destroys the windows and
// empties the working folder of the sites' cached files.
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/tools/backup/windows/MainBackup.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Event.h"
#include "platform/base/FileWrite.h"
#include "platform/base/StationRoot.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/UiThread.h"
#include "source/center/common/AppUtil.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/Companions.h"
#include "source/center/shell/OrderlyEnd.h"
#include "source/center/shell/WorkFolders.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr UINT kIdsExitQuestion = 62002; // "Do you want to exit the program?"
constexpr UINT kIdsGoodbye = 62003;
constexpr UINT kIdsStopBackup = 63106;    // "Do you want to stop the current backup?"
constexpr UINT kIdsBackupRunning = 63107; // "Warning! Backup is in progress."
constexpr const char* kCameraListFile = "CameraList.dat";
constexpr UINT IDS_CLOSE_IN_MOSAIC = 27623; // Close changes nothing while the mosaic runs

// Runs a call that waits for other threads (a session's close, a playback thread's end) on a
// worker, while the window's thread keeps its loop turning; the call has returned on return.
void RunKeepingWindowServed(const std::function<void()>& call) {
    if (!ui::IsUiThread()) {
        call();
        return;
    }
    plat::Event done(true);
    std::thread worker([&] {
        call();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

} // namespace

void CDizudeDlg::OnClose() {
    // Closing the window is the Close command, as its button sends it.
    const CWnd* button = GetDlgItem(IDC_MAIN_CLOSE);
    SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, button ? LparamFromHwnd(button->m_hWnd) : 0);
}

void CDizudeDlg::OnCloseCommand() {
    if (m_pAuxCommandWnd && m_pAuxCommandWnd->m_hWnd)
        m_pAuxCommandWnd->ShowWindow(SW_HIDE);
    if (IsOrderlyEndRequested()) {
        // The system ends the program: the playback and a held PTZ motion stop, then the end.
        if (m_bSearchLayout)
            m_pSearch->EndSearchPlayback();
        if (m_bPtzPanel)
            m_pPtzButtons->StopHeldMotion();
        ExitProgram();
        return;
    }
    // A frame being handled, or the mosaic without the PTZ panel: the user may press again.
    if (!CReceiveProgress::IsFrameComplete())
        return;
    if (g_bCurrentScreen && !m_bPtzPanel) {
        // Close keeps the program while the mosaic runs; the person is told why nothing happened.
        TellWhyNothingChanged(LoadResString(IDS_CLOSE_IN_MOSAIC).c_str());
        return;
    }

    if (m_bSearchLayout) {
        // Back to live pictures: the playback goes with its panel and its audio window.
        const bool mosaicBack = m_bClosePress && m_bMosaicBeforeSearch;
        m_bMosaicBeforeSearch = false;
        m_pSearch->EndSearchPlayback();
        m_pSearch->RestoreLiveAfterSearch();
        ShowSearchLayout(FALSE);
        ShowCameraButtons(TRUE, currentsite::PresentCameraMask(), 0);
        Invalidate(TRUE);
        for (int id : {IDC_CAPTION_CLOSE, IDC_MINIMIZE, IDC_MAXIMIZE})
            ShowControl(id, true);
        // The person's Close brings back the mosaic the search took down. The window's own uses
        // of Close (an emergency's end, the command port, a lost site, another program's request)
        // go on to set the live view as their work needs it. A site connected straight into the
        // search has no camera latched yet: it gets those its connection would have latched.
        if (mosaicBack) {
            m_pConnect->LatchLiveCameras();
            ReturnToMosaic();
        }
        return;
    }

    if (m_bPtzPanel) {
        // The panel closes, and the enlarged cell it was opened for goes back into the mosaic, so
        // that Close always leads out of a PTZ camera's view.
        m_pPtzButtons->StopHeldMotion();
        m_bPtzPanel = 0;
        if (g_nCurrentScreenCell != -1) {
            const bool popup = m_ClientConfig.GetRenderMode() != 0;
            if (popup && g_pPopupFrame)
                g_pPopupFrame->SelectCell(-1);
            if (g_bCurrentScreen && currentsite::IsSessionConnected())
                LiveCalls().MultiSiteSetMask(g_wSavedMosaicMask);
            g_MosaicState.ClearEnlargedCell();
            LiveCalls().ViewerSetCameras(g_wSavedMosaicMask);
            if (!popup)
                RequestCurrentScreenVideo(g_nDivision);
        }
        CreateSkinControls(FALSE);
        Invalidate(TRUE);
        return;
    }

    ExitProgram();
}

void CDizudeDlg::ExitProgram() {
    SaveCameraList();
    const auto releaseClose = [this] {
        if (CSkinButton* button = GetSkinButton(IDC_MAIN_CLOSE))
            button->SetLatched(false);
    };
    // A backup of played data still copying ends only when the person says so; kept, the
    // program keeps running with it.
    if (!IsOrderlyEndRequested() && m_pBackup->IsLocalRunning()) {
        const std::string title = ProductTitle();
        MessageBox(LoadResString(kIdsBackupRunning), title.c_str(), MB_OK | MB_ICONWARNING);
        if (MessageBox(LoadResString(kIdsStopBackup), title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            releaseClose();
            return;
        }
        m_pBackup->StopLocal();
    }
    g_SiteContexts.SetLanMode(IsLanMode());
    const std::string question = LoadResString(kIdsExitQuestion);
    const std::string caption = LoadResString(kIdsGoodbye);
    if (!IsOrderlyEndRequested() && MessageBox(question, caption.c_str(), MB_YESNO) != IDYES) {
        releaseClose();
        return;
    }
    // The text-data manager's windows are asked to close: POS, IOPC, card access, ATM.
    for (int kind : {1, 4, 3, 2})
        CMainSiteList::CloseQtxManager(kind);
    // A normal end leaves no site to reconnect at the next start, and no attempt runs meanwhile.
    m_pSiteLoss->AutoConnect().Clear();
    m_pSiteLoss->StopAutoConnect();
    if (g_bCurrentScreen) {
        g_MosaicState.LeaveCurrentScreen();
    }

    CloseAllSites();

    // The help window, hidden or shown, is no child of the main window: it goes first.
    shell::CloseHelpWindow();
    // The window goes with every thread that calls it (its OnDestroy joins the progress worker).
    DestroyMainWindow();
    shell::DeleteFolderFiles(GetAppDirectory() + "\\" + shell::kSiteFilesFolder + "\\");
}

void CDizudeDlg::CloseAllSites() {
    // Every connected site: its session ends (its threads joined, the window kept served), then
    // its context; then the context that never connected.
    while (g_nSiteTop >= 0) {
        // Taken afresh each pass: the pass before closed the site that was current.
        CServiceManager* session = CurrentSiteHandle().session;
        if (!session || !session->IsConnected())
            break;
        RunKeepingWindowServed([session] { session->CloseConnect(); });
        CloseSiteContext();
    }
    if (m_bSessionOpened)
        while (g_nSiteTop >= 0)
            CloseSiteContext();
}

int CDizudeDlg::SaveCameraList() {
    const SiteHandle site = CurrentSiteHandle();
    if (!site.session || !site.store)
        return 1;
    const std::string folder = site.session->GetSiteFolder();
    if (folder.empty())
        return 1;
    const uint16_t mask = site.store->m_wCameraMask1;
    const char bytes[2] = {static_cast<char>(mask & 0xFF), static_cast<char>(mask >> 8)};
    plat::ReplaceFileContents(LocalFilePath(folder + "\\" + kCameraListFile), std::string_view(bytes, 2),
                              0644);
    return 1;
}
