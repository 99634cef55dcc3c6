// COpertationErrStateView, the second tab of the unattended edition: one row per site with a fault
// now, each with a check box. Ticking a row mails the error report to the person in charge and
// stamps the notification time; a notified row stays ticked. The frame hands it every row the
// operation state view draws, whether this tab is shown or not, so no fault goes unlisted.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"

class CMainFrame;

class COpertationErrStateView : public CView {
    DECLARE_DYNCREATE(COpertationErrStateView)
public:
    static constexpr UINT IDD = 219;
    static constexpr UINT IDC_LIST = 1089;
    static constexpr const char* kNoRecipient = "담당자의 메일 주소가 설정되지 않았습니다.";

    COpertationErrStateView();

    CListCtrl& List() { return m_list; }
    int RowOfSite(size_t index) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDraw(CDC*) override {}

private:
    CMainFrame* Frame() const;
    CSiteAutoCheckInfo* SiteAt(size_t index) const;
    LRESULT OnUpdateSite(WPARAM wParam, LPARAM);
    void DrawRow(int row, size_t index);
    void OnItemChanged(const NMLISTVIEW* change);
    // Mails the site's fault; true when it went out.
    bool SendErrorMail(CSiteAutoCheckInfo& site);
    // Sets the row's box without taking it for the operator's tick.
    void SetBox(int row, bool checked);

    CListCtrl m_list;
    bool m_bInitialised = false;
    bool m_bSettingBox = false;
};
