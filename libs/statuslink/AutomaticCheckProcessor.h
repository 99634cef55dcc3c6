// Checks a list of sites one after the other, unattended: for each site it opens a status link
// (LAN or dial-up), asks for the camera states, writes the answer or the failure into the site's
// check record and reports the site to a window; after the last site it reports the end of the
// run. One site per tick of its timer; the owner decides when a run starts.
#pragma once

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/SiteRecords.h"
#include "platform/base/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>

class CAutomaticCheckProcessor : public osprane::MsgWindow {
public:
    static constexpr osprane::UINT_PTR kTimerCheck = 10010;
    // A site that took the connection but has not answered after this long is given up as failed,
    // so that one silent site cannot hold the rest of the run.
    static constexpr osprane::UINT_PTR kTimerAnswer = 10013;
    static constexpr uint32_t kAnswerLimitMs = 60000;

    CAutomaticCheckProcessor();
    ~CAutomaticCheckProcessor() override;

    // 0 for a null or empty list or a period that is not positive; else arms the timer: 1. The list
    // stays the caller's and must not change while a run is active.
    int StartCheck(CSiteAutoCheckInfoList* list, int periodMs);
    // Ends the run at once, without the end message.
    void StopCheck();
    // Drops the site being checked (no report) and holds the run: 1.
    int PauseCheck();
    // Goes on with the next site at the next tick: 1.
    int ResumeCheck();
    // Arms the timer unless the run is paused or past the end of the list.
    void PumpSchedule();
    int IsProcessingNow() const { return m_nRunning; }
    // 0 for a null window or one that is gone; else it gets WM_CHECK_SITE_DONE: 1.
    int SetNotifyHWnd(osprane::MsgWindow* window);
    // The window that gets WM_CHECK_RUN_DONE.
    void SetNotifyMainHWnd(osprane::MsgWindow* window) { m_hEnd = osprane::HandleOf(window); }

    // A string value of the settings store; empty when it cannot be read (at most 255 bytes).
    static std::string GetRegValueString(plat::Hive root, std::string_view key, std::string_view name);
    // Stores a string value, making the key when it is missing.
    static void SetRegValueString(plat::Hive root, std::string_view key, std::string_view name,
                                  std::string_view value);

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

private:
    void OnTimer(osprane::UINT_PTR id);
    void OnRecvCameraState();
    void OnConnected(int error);
    void OnDisconnected();
    // 1 when the tick is done (a connect under way, the run over or paused), 0 when the next tick
    // should come.
    int TakeNextSite();
    void Report();
    uint16_t LinkPort();

    int m_nPauseCredit = 0;
    int m_nPaused = 0;
    int m_nStopped = 0;
    CSiteAutoCheckInfo* m_pCurrent = nullptr;
    osprane::HWND m_hSite = 0;
    osprane::HWND m_hEnd = 0;
    int m_nRunning = 0;
    CClientDizudeController m_link;
    CDizudeStateManager m_store;
    CSiteAutoCheckInfoList* m_pList = nullptr;
    int m_nIndex = -1;
    int m_nPeriod = 0;
};
