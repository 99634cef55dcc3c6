/*
 * Lists the fault records of one chosen site from the frame's error history. The combo is filled
 * once from the check list, and a choice in it sets m_siteCode, by which Refresh picks the
 * records. Activation, the button and a new choice all end in Refresh, which drops expired records
 * before it rebuilds the rows.
 */
#include "programs/statusmonitor/window/OperationErrHistory.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "programs/statusmonitor/ErrorHistory.h"
#include "programs/statusmonitor/FaultRules.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/QuillaList.h"

IMPLEMENT_DYNCREATE(COperationErrHistory, CView)

namespace {

// Template 220 in pixels: the combo and Refresh on top, the list below.
const CRect kSiteRect(10, 10, 110, 300);
const CRect kRefreshRect(115, 9, 190, 32);
const CRect kListRect(10, 40, 760, 472);

struct Column {
    const char* title;
    int width;
};
// The order must match the texts built in Refresh, which are placed by position. The widths add up
// to 840 pixels against a list 750 wide, so the last columns are reached by scrolling.
constexpr Column kColumns[] = {
    {"지점명", 90},   {"지점코드", 60},     {"발생시간", 90}, {"통보시간", 90}, {"조치시간", 90},
    {"소요시간", 90}, {"패널티 적용", 110}, {"장애내용", 90}, {"담당자", 70},   {"담당자 전화", 60},
};

} // namespace

COperationErrHistory::COperationErrHistory() {
    MapCommand(IDC_REFRESH, [this] { Refresh(); });
    MapControl(CBN_SELCHANGE, IDC_SITE, [this] { OnSiteChanged(); });
}

CMainFrame* COperationErrHistory::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int COperationErrHistory::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    // The combo's rectangle is 290 high because a drop-down's height includes its opened list.
    if (!m_sites.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSiteRect, this,
                        IDC_SITE) ||
        !m_refresh.Create("&Refresh", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kRefreshRect, this, IDC_REFRESH) ||
        !m_list.Create(corvina::kQuillaListStyle, kListRect, this, IDC_LIST))
        return -1;
    return 0;
}

void COperationErrHistory::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // A second initial update would add the site codes and the columns twice.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    corvina::StyleQuillaList(m_list);
    if (CMainFrame* frame = Frame()) {
        for (const CSiteAutoCheckInfo& site : frame->CheckList()) {
            const std::string code = osprane::ReadField(site.SiteItem.SiteInfo.szSiteID);
            // The first site's code goes with the SetCurSel(0) below. With an empty check list the
            // code stays empty, and Refresh returns at once.
            if (m_sites.GetCount() == 0)
                m_siteCode = code;
            m_sites.AddString(code.c_str());
        }
        m_sites.SetCurSel(0);
    }
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_list.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
}

void COperationErrHistory::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    if (activate && activated == this)
        Refresh();
}

void COperationErrHistory::OnSiteChanged() {
    CMainFrame* frame = Frame();
    const int entry = m_sites.GetCurSel();
    // A combo entry is used as a position in the check list, which works because the entries were
    // added in that order. The size test covers a list that has become shorter since.
    if (!frame || entry < 0 || static_cast<size_t>(entry) >= frame->CheckList().size())
        return;
    m_nSite = entry;
    m_siteCode = osprane::ReadField(std::next(frame->CheckList().begin(), entry)->SiteItem.SiteInfo.szSiteID);
    Refresh();
}

void COperationErrHistory::Refresh() {
    CMainFrame* frame = Frame();
    if (!frame || m_siteCode.empty())
        return;
    m_list.DeleteAllItems();
    CSiteAutoCheckInfoList& history = frame->ErrorHistory();
    const tagSetupForQuilla* setup = frame->QuillaSetup();
    // Expiry comes before HistoryOfSite because that yields pointers to records, which must not be
    // dropped while the rows are built. Without a setup nothing expires, and the file is written
    // just when at least one record went.
    if (setup && corvina::ExpireHistory(history, *setup, corvina::NowSeconds()) > 0)
        corvina::SaveErrorHistory(frame->DataFolder(), history);
    int row = 0;
    for (const CSiteAutoCheckInfo* record : corvina::HistoryOfSite(history, m_siteCode)) {
        const std::string texts[] = {
            osprane::ReadField(record->SiteItem.SiteInfo.szSiteName),
            osprane::ReadField(record->SiteItem.SiteInfo.szSiteID),
            CUtil::TimeStringGenerate(record->tOccurrence, TIME_FORMAT_MONTH_DAY),
            CUtil::TimeStringGenerate(record->tNotified, TIME_FORMAT_MONTH_DAY),
            CUtil::TimeStringGenerate(record->tAction, TIME_FORMAT_MONTH_DAY),
            corvina::TimeTakenText(*record),
            corvina::PenaltyText(*record, setup),
            corvina::HistoryFaultText(*record),
            osprane::ReadField(record->szPerson),
            osprane::ReadField(record->szPersonPhone),
        };
        // InsertItem sets column 0, so the loop starts at 1.
        m_list.InsertItem(row, texts[0].c_str());
        for (int column = 1; column < static_cast<int>(std::size(texts)); ++column)
            m_list.SetItemText(row, column, texts[column].c_str());
        ++row;
    }
}
