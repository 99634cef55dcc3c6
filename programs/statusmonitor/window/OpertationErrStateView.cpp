/*
 * Keeps one row for each site with an open fault and mails a report when the operator ticks its
 * box. WM_ERR_STATE_UPDATE adds, redraws or removes rows according to the site's tOccurrence,
 * while a tick passes through OnItemChanged to SendErrorMail and, on success, stamps the fault as
 * notified. A box thus mirrors tNotified, and m_bSettingBox tells the view's own changes from the
 * operator's. Sending over the LAN keeps messages flowing, so rows may move during a mail and are
 * looked up again afterwards.
 */
#include "programs/statusmonitor/window/OpertationErrStateView.h"

#include "libs/statuslink/Util.h"
#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/FaultRules.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/OperationStateView.h"
#include "programs/statusmonitor/window/QuillaList.h"

#include <string>
#include <thread>

IMPLEMENT_DYNCREATE(COpertationErrStateView, CView)

namespace {

constexpr int kMargin = 10;

// The mail's connect and name look-up block their thread, so a mail over the LAN goes out on a
// worker while this thread keeps its loop turning (the frame's timers, the views, a close request).
// A mail through the modem stays on this thread: its dial-up controller belongs to the thread that
// dials, and the cancel of a close hangs that call up from here.
int SendPumping(CEmailReport& report, const std::string& subject, const std::string& body, bool modem) {
    if (modem)
        return report.SendEmail(subject, body);
    int sent = 0;
    plat::Event done(true, false);
    std::thread worker([&] {
        sent = report.SendEmail(subject, body);
        done.Set();
    });
    // The worker uses this function's locals by reference, so the function must not return before
    // the worker has ended. The wait keeps messages moving, and the join is then short because
    // setting the event is the worker's last act.
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
    return sent;
}

} // namespace

COpertationErrStateView::COpertationErrStateView() {
    MapMessage(corvina::WM_ERR_STATE_UPDATE, &COpertationErrStateView::OnUpdateSite);
    MapNotify(LVN_ITEMCHANGED, IDC_LIST, [this](NMHDR* hdr, LRESULT* result) {
        *result = 0;
        OnItemChanged(reinterpret_cast<const NMLISTVIEW*>(hdr));
    });
    // A click on a row's box turns it over; the change then comes as LVN_ITEMCHANGED.
    MapNotify(NM_CLICK, IDC_LIST, [this](NMHDR* hdr, LRESULT* result) {
        *result = 0;
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
        UINT hit = 0;
        const int row = m_list.HitTest(click->ptAction, &hit);
        // This SetCheck runs without m_bSettingBox, so OnItemChanged treats the change as the
        // operator's own. Clicks elsewhere on the row leave the box alone.
        if (row >= 0 && (hit & LVHT_ONITEMSTATEICON))
            m_list.SetCheck(row, !m_list.GetCheck(row));
    });
}

CMainFrame* COpertationErrStateView::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int COpertationErrStateView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (!m_list.Create(corvina::kQuillaListStyle, CRect(0, 0, 10, 10), this, IDC_LIST))
        return -1;
    if (CMainFrame* frame = Frame())
        frame->SetErrStateView(this);
    return 0;
}

void COpertationErrStateView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_list.m_hWnd)
        m_list.MoveWindow(kMargin, kMargin, std::max(0, cx - 2 * kMargin), std::max(0, cy - 2 * kMargin));
}

void COpertationErrStateView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // Columns are inserted once. OnUpdateSite also waits for this flag, since a row drawn earlier
    // would have no columns to fill.
    if (!m_bInitialised) {
        corvina::StyleQuillaList(m_list, LVS_EX_CHECKBOXES);
        corvina::InsertSiteColumns(m_list, 0);
        m_bInitialised = true;
    }
    if (CMainFrame* frame = Frame())
        frame->SetErrStateView(this);
    CRect r;
    GetClientRect(&r);
    OnSize(0, r.Width(), r.Height());
}

CSiteAutoCheckInfo* COpertationErrStateView::SiteAt(size_t index) const {
    CMainFrame* frame = Frame();
    if (!frame || index >= frame->CheckList().size())
        return nullptr;
    return &*std::next(frame->CheckList().begin(), static_cast<std::ptrdiff_t>(index));
}

int COpertationErrStateView::RowOfSite(size_t index) const {
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.GetItemData(row) == index)
            return row;
    return -1;
}

// tOccurrence decides: nonzero with a row redraws it, nonzero without one adds it, zero with a row
// removes it, and zero without one does nothing.
LRESULT COpertationErrStateView::OnUpdateSite(WPARAM wParam, LPARAM) {
    const size_t index = wParam;
    const CSiteAutoCheckInfo* site = SiteAt(index);
    if (!site || !m_bInitialised)
        return 0;
    const int row = RowOfSite(index);
    if (row >= 0) {
        if (site->tOccurrence != 0)
            DrawRow(row, index);
        else
            m_list.DeleteItem(row);
    } else if (site->tOccurrence != 0) {
        DrawRow(-1, index);
    }
    return 0;
}

// The list sends LVN_ITEMCHANGED from inside SetCheck, so the flag is up exactly while that notice
// is handled. Without it, setting a box from code would look like a tick and could send a mail.
void COpertationErrStateView::SetBox(int row, bool checked) {
    m_bSettingBox = true;
    m_list.SetCheck(row, checked ? TRUE : FALSE);
    m_bSettingBox = false;
}

void COpertationErrStateView::DrawRow(int row, size_t index) {
    const CSiteAutoCheckInfo* site = SiteAt(index);
    if (!site)
        return;
    if (row < 0) {
        row = m_list.InsertItem(m_list.GetItemCount(), "");
    } else if (site->tNotified == 0) {
        // The row may still be ticked from an earlier fault of the same site; clearing it lets the
        // operator report the new one.
        SetBox(row, false);
    }
    corvina::FillSiteColumns(m_list, row, 0, *site);
    if (site->tNotified != 0)
        SetBox(row, true);
    m_list.SetItemData(row, index);
}

void COpertationErrStateView::OnItemChanged(const NMLISTVIEW* change) {
    // Selection and focus changes arrive through the same notice. The XOR lets through just those
    // in which the box itself changed.
    if (m_bSettingBox || !change || change->iItem < 0 ||
        !((change->uOldState ^ change->uNewState) & LVIS_STATEIMAGEMASK))
        return;
    const int row = change->iItem;
    const size_t index = m_list.GetItemData(row);
    CSiteAutoCheckInfo* site = SiteAt(index);
    if (!site)
        return;
    // The box's image index sits in bits 12 to 15, with 1 for empty and 2 for ticked: 0x2000
    // shifted by 12 gives 2, 0x1000 gives 1.
    const bool ticked = ((change->uNewState & LVIS_STATEIMAGEMASK) >> 12) >= 2;
    if (!ticked) {
        // A notified fault stays ticked.
        if (site->tNotified != 0)
            SetBox(row, true);
        return;
    }
    // A fault already notified is not mailed twice, and without an open fault there is nothing to
    // report.
    if (site->tNotified != 0 || site->tOccurrence == 0)
        return;
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    if (frame->IsNotifying()) {
        // One mail at a time: the operator ticks this one again when the other has gone.
        SetBox(row, false);
        return;
    }
    if (!frame->QuillaComm() || !corvina::HasReportAddress(*frame->QuillaComm())) {
        AfxMessageBox(kNoRecipient);
        return;
    }
    if (!SendErrorMail(*site)) {
        // Messages were handled during the mail, so the row may have moved or gone; the check-list
        // index finds it again.
        const int now = RowOfSite(index);
        if (now >= 0)
            SetBox(now, false);
        return;
    }
    // Stamped before the redraw, because DrawRow ticks the box and fills in the time from
    // tNotified.
    corvina::StampNotified(*site, frame->ErrorHistory(), corvina::NowSeconds());
    const int now = RowOfSite(index);
    if (now >= 0)
        DrawRow(now, index);
    // The first tab redraws its own row on this message and saves the history, which is how the
    // stamp reaches the file.
    if (COperationStateView* view = frame->OperationStateView())
        view->SendMessage(corvina::WM_ERR_NOTIFIED, index, 0);
}

// Relies on OnItemChanged having checked the frame and its mail setup. Returns true when SendEmail
// gave a nonzero result.
bool COpertationErrStateView::SendErrorMail(CSiteAutoCheckInfo& site) {
    CMainFrame* frame = Frame();
    tagSetupForQuillaComm* comm = frame->QuillaComm();
    const bool modem = comm->nModemMailing != 0;
    // For a modem mail the automatic check is paused until the call is over; a LAN mail lets it
    // run on.
    if (modem)
        frame->CheckProcessor().PauseCheck();
    // Set before the wait, because ticks can be handled during it; OnItemChanged sees IsNotifying
    // and clears such a box again.
    frame->BeginNotifying();
    // The texts are taken before the wait: a result that arrives meanwhile may change the site.
    const std::string subject = corvina::MailSubject(site);
    const std::string body = corvina::MailBody(site);
    CEmailReport& report = frame->EmailReport();
    report.SetConfigure(comm);
    const bool sent = SendPumping(report, subject, body, modem) != 0;
    if (modem)
        frame->CheckProcessor().ResumeCheck();
    frame->EndNotifying();
    return sent;
}
