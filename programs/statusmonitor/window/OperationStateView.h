// COperationStateView, the first tab of the unattended edition: one row per site of the check list
// with its DVR and camera states and the times of its current fault. It takes each site's check
// result (from the automatic check and from pushed video-loss alarms), classifies it against the
// error history, opens and closes fault records and keeps ErrHis.dat up to date; it also starts
// the emergency listener.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"

#include <ctime>

class CMainFrame;

class COperationStateView : public CView {
    DECLARE_DYNCREATE(COperationStateView)
public:
    static constexpr UINT IDD = 218;
    static constexpr UINT IDC_LIST = 1087;
    static constexpr int kColumns = 22;
    static constexpr int kFirstCameraColumn = 4;
    static constexpr int kOccurrenceColumn = 20;
    static constexpr int kNotifiedColumn = 21;

    COperationStateView();
    ~COperationStateView() override;

    CListCtrl& List() { return m_list; }
    // The row whose item data is the check-list index; -1 none.
    int RowOfSite(size_t index) const;
    // The row's picture: 0 in order, 1 some camera in video loss, 2 DVR down; -1 no such row.
    int RowPicture(int row) const;
    // The library's objects reach this view through this.
    osprane::LinkWindowBridge& Bridge() { return m_bridge; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDraw(CDC*) override {}

private:
    CMainFrame* Frame() const;
    CSiteAutoCheckInfo* SiteAt(size_t index) const;
    LRESULT OnCheckSiteDone(WPARAM wParam, LPARAM);
    LRESULT OnErrNotified(WPARAM wParam, LPARAM);
    // Draws the site's row (a new one at the end when row is -1) and tells the frame; the row.
    int DrawRow(int row, size_t index);
    void SaveHistory();
    void StartEmergencyListener();

    CListCtrl m_list;
    CImageList m_images;
    CSiteAutoCheckInfoList* m_pCheckList = nullptr;
    CSiteAutoCheckInfoList* m_pErrHistory = nullptr;
    osprane::LinkWindowBridge m_bridge;
};
