/*
 * Turns the check results of sites into list rows, fault records and a saved history. The check
 * processor and the emergency listener report through m_bridge, which delivers to this window;
 * OnCheckSiteDone applies the result to the site and the history, saves if needed and redraws.
 * DrawRow also tells the frame, so that the fault view can follow, and that view answers with
 * WM_ERR_NOTIFIED once a fault has been mailed. A site is named in these messages by its position
 * in the check list, held as the row's item data.
 */
#include "programs/statusmonitor/window/OperationStateView.h"

#include "libs/statuslink/LinkMessages.h"
#include "platform/base/PortTable.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/FaultRules.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/QuillaList.h"

#include <QImage>
#include <QPainter>

IMPLEMENT_DYNCREATE(COperationStateView, CView)

namespace {

constexpr int kMargin = 10;
constexpr int kIconSize = 16;

// The row pictures by index: the site in order, some camera in video loss, the DVR down.
constexpr QRgb kPictureColours[] = {qRgb(40, 160, 60), qRgb(230, 160, 0), qRgb(210, 30, 30)};

// Draws a disc on a transparent square. It spans 1.5 to 14.5 of the 16 pixels, which leaves room
// for the smoothed outline.
QImage StateIcon(QRgb colour) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(QColor(colour));
    painter.drawEllipse(QRectF(1.5, 1.5, kIconSize - 3, kIconSize - 3));
    return image;
}

} // namespace

COperationStateView::COperationStateView() {
    MapMessage(osprane::WM_CHECK_SITE_DONE, &COperationStateView::OnCheckSiteDone);
    MapMessage(corvina::WM_ERR_NOTIFIED, &COperationStateView::OnErrNotified);
}

COperationStateView::~COperationStateView() = default;

CMainFrame* COperationStateView::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int COperationStateView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (!m_list.Create(corvina::kQuillaListStyle, CRect(0, 0, 10, 10), this, IDC_LIST))
        return -1;
    // The bridge gets its window here, before OnInitialUpdate hands it to the processor and the
    // listener, so their first message has somewhere to go.
    m_bridge.SetTarget(m_hWnd);
    if (CMainFrame* frame = Frame())
        frame->SetOperationStateView(this);
    return 0;
}

void COperationStateView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // A size message can come before the list exists. The maximum keeps a tiny window from giving
    // a negative size: a width of 15 less 20 for the margins becomes 0.
    if (m_list.m_hWnd)
        m_list.MoveWindow(kMargin, kMargin, std::max(0, cx - 2 * kMargin), std::max(0, cy - 2 * kMargin));
}

void COperationStateView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (frame) {
        frame->CheckProcessor().SetNotifyHWnd(&m_bridge);
        frame->SetOperationStateView(this);
    }
    corvina::StyleQuillaList(m_list);
    // The guard keeps a repeated call from adding the pictures again. They are added in the order
    // of kPictureColours, so the index is the state that StatePicture returns.
    if (!m_images.GetSafeHandle()) {
        m_images.Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 3, 4);
        for (QRgb colour : kPictureColours)
            m_images.Add(StateIcon(colour));
    }
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    // A narrow first column holds just the state picture, so the site columns start at 1 here and
    // in DrawRow.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 20);
    corvina::InsertSiteColumns(m_list, 1);
    if (frame) {
        m_pCheckList = &frame->CheckList();
        m_pErrHistory = &frame->ErrorHistory();
        StartEmergencyListener();
    }
    CRect r;
    GetClientRect(&r);
    OnSize(0, r.Width(), r.Height());
}

// Needs the frame to be there; OnInitialUpdate calls this just after finding it.
void COperationStateView::StartEmergencyListener() {
    CEmergencyListener& listener = Frame()->EmergencyListener();
    listener.SetNotifyHWnd(&m_bridge);
    // A listener that cannot open its port is not reported: the check goes on without pushes.
    listener.Create(plat::ReadPort(plat::PortId::Sirenta));
}

CSiteAutoCheckInfo* COperationStateView::SiteAt(size_t index) const {
    if (!m_pCheckList || index >= m_pCheckList->size())
        return nullptr;
    return &*std::next(m_pCheckList->begin(), static_cast<std::ptrdiff_t>(index));
}

// Rows stand in the order in which sites first reported, not in check-list order. If site 3
// answers first, it gets row 0 with item data 3.
int COperationStateView::RowOfSite(size_t index) const {
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.GetItemData(row) == index)
            return row;
    return -1;
}

int COperationStateView::RowPicture(int row) const {
    if (row < 0 || row >= m_list.GetItemCount())
        return -1;
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    return m_list.GetItem(&item) ? item.iImage : -1;
}

void COperationStateView::SaveHistory() {
    CMainFrame* frame = Frame();
    // A history that cannot be written stays right in memory and is written with the next change.
    if (frame && m_pErrHistory)
        corvina::SaveErrorHistory(frame->DataFolder(), *m_pErrHistory);
}

// The returned row matters when -1 came in: the caller then learns where the new row was placed.
// An unknown index returns the row unchanged.
int COperationStateView::DrawRow(int row, size_t index) {
    const CSiteAutoCheckInfo* site = SiteAt(index);
    if (!site)
        return row;
    const int picture = corvina::StatePicture(*site);
    if (row < 0) {
        row = m_list.InsertItem(m_list.GetItemCount(), "", picture);
        m_list.SetItemData(row, index);
    } else {
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = picture;
        m_list.SetItem(&item);
    }
    corvina::FillSiteColumns(m_list, row, 1, *site);
    // SendMessage returns after the frame has handled it, so the message's receivers work on the
    // site as just drawn.
    if (CMainFrame* frame = Frame())
        frame->SendMessage(corvina::WM_ERR_STATE_UPDATE, index, 0);
    return row;
}

LRESULT COperationStateView::OnCheckSiteDone(WPARAM wParam, LPARAM) {
    const size_t index = wParam;
    CSiteAutoCheckInfo* site = SiteAt(index);
    if (!site || !m_pErrHistory)
        return 0;
    // Looked up before the result is applied, because having no row yet tells ApplyCheckResult
    // that this is the site's first result.
    int row = RowOfSite(index);
    const corvina::ResultEffect effect =
        corvina::ApplyCheckResult(*site, *m_pErrHistory, row < 0, corvina::NowSeconds());
    if (effect.historyChanged)
        SaveHistory();
    // A first result gets a row even if nothing else changed; afterwards an unchanged site is not
    // redrawn.
    if (row < 0 || effect.redraw)
        row = DrawRow(row, index);
    m_list.EnsureVisible(row, FALSE);
    m_list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return 0;
}

// Comes from the fault view after it has stamped the notification time. The row is redrawn to show
// that time, and the history is saved whether or not the site has a row here.
LRESULT COperationStateView::OnErrNotified(WPARAM wParam, LPARAM) {
    const size_t index = wParam;
    if (!SiteAt(index))
        return 0;
    const int row = RowOfSite(index);
    if (row >= 0)
        DrawRow(row, index);
    SaveHistory();
    return 0;
}
