// CStatusBar over QStatusBar: a label per pane, the stretching ones added as normal widgets and
// the others as permanent widgets of fixed width on the right, as the panes of a status bar are.
#include "platform/ui/StatusBar.h"

#include "platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>

namespace {

// Room beside a pane's text inside its border.
constexpr int kTextMargin = 8;

// Null when there is no widget yet or it is no QStatusBar; the callers test for it.
QStatusBar* Bar(const CWnd& wnd) {
    return qobject_cast<QStatusBar*>(wnd.GetWidget());
}

// The labels of the panes in pane order, found by the pane index they carry.
QLabel* PaneLabel(QStatusBar* bar, int index) {
    if (!bar)
        return nullptr;
    // A label that is no pane reads as 0 here. Panes therefore carry their index plus one, so that
    // pane 0 is not mistaken for such a label.
    for (QLabel* label : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property("dzPane").toInt() == index + 1)
            return label;
    return nullptr;
}

} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, id);
}

// Splits the style: alignment and border bits stay in m_dwStyle, with the bottom as the default
// side, and the rest goes to the window.
BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_BOTTOM;
    const DWORD windowStyle = (style & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | WS_CHILD;
    if (!CWnd::CreateEx(0, "msctls_statusbar32", nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // The bar is created with an empty rectangle, so the parent frame has to lay itself out again
    // to give it room.
    RelayoutParentFrame();
    return TRUE;
}

QWidget* CStatusBar::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* bar = new QStatusBar(parentWidget);
    bar->setSizeGripEnabled(false);
    bar->setAutoFillBackground(true);
    return bar;
}

// Replaces all panes at once. A count of 0 empties the bar, even with null ids. The new panes are
// built aside and swapped in only when the bar exists, so a failure keeps the old ones.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (count < 0 || (count > 0 && !ids))
        return FALSE;
    std::vector<Pane> panes;
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id == ID_SEPARATOR) {
            // A leading separator becomes the borderless pane that takes the spare room; a later
            // one is an ordinary pane without text.
            p.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
        } else {
            p.text = ui::LoadLayerString(p.id);
            // The lock keys' state cannot be read here: their indicators stay dimmed.
            if (p.id >= ID_INDICATOR_EXT && p.id <= ID_INDICATOR_REC)
                p.style = SBPS_DISABLED;
        }
        panes.push_back(std::move(p));
    }
    return ui::OnUiThread([&]() -> BOOL {
        QStatusBar* bar = Bar(*this);
        if (!bar)
            return FALSE;
        const QFontMetrics metrics(bar->font());
        // Widths are measured once, in the bar's font; a later SetPaneText does not widen the
        // pane.
        for (Pane& p : panes)
            p.width = p.text.empty() ? 0 : metrics.horizontalAdvance(QString::fromStdString(p.text));
        m_panes = std::move(panes);
        RebuildPanes();
        return TRUE;
    });
}

// Makes all labels anew from m_panes, which must be up to date before the call. Labels without the
// pane property are left alone.
void CStatusBar::RebuildPanes() {
    QStatusBar* bar = Bar(*this);
    if (!bar)
        return;
    for (QLabel* label : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property("dzPane").isValid()) {
            // removeWidget only takes the label out of the bar and hides it, so it is deleted
            // separately.
            bar->removeWidget(label);
            delete label;
        }
    for (int i = 0; i < GetCount(); ++i) {
        auto* label = new QLabel(bar);
        // Must be set before ShowPane, which finds the label by this property.
        label->setProperty("dzPane", i + 1);
        label->setTextFormat(Qt::PlainText);
        if (m_panes[i].style & SBPS_STRETCH)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label, 0);
        ShowPane(i);
    }
    RelayoutParentFrame();
}

void CStatusBar::ShowPane(int index) {
    QLabel* label = PaneLabel(Bar(*this), index);
    if (!label)
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    label->setFrameShape(p.style & SBPS_NOBORDERS ? QFrame::NoFrame : QFrame::Panel);
    label->setFrameShadow(p.style & SBPS_POPOUT ? QFrame::Raised : QFrame::Sunken);
    // A disabled pane looks blank but keeps its width, and GetPaneText still answers its text.
    label->setText(p.style & SBPS_DISABLED ? QString() : QString::fromStdString(p.text));
    // For a stretching pane the width is a lower limit. For the others it is exact, with the
    // margin added: 40 gives 48.
    if (p.style & SBPS_STRETCH) {
        label->setMinimumWidth(p.width);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        label->setFixedWidth(p.width + kTextMargin);
    }
}

// Answers the first match, so with several separators ID_SEPARATOR finds the leftmost in pane
// order.
int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    return ValidIndex(index) ? m_panes[static_cast<size_t>(index)].id : 0;
}

// The rectangle is in the bar's coordinates and stays empty for a bad index or a missing label.
void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect)
        return;
    *rect = CRect(0, 0, 0, 0);
    ui::OnUiThread([&] {
        QStatusBar* bar = Bar(*this);
        QLabel* label = ValidIndex(index) ? PaneLabel(bar, index) : nullptr;
        if (!label)
            return;
        // The panes are placed by the bar's layout, which may not have run since the last change.
        if (QLayout* layout = bar->layout())
            layout->activate();
        // QRect's right and bottom lie inside the rectangle, a RECT's just outside: left 10 and
        // width 48 give right() 57, so 58 is stored.
        const QRect g = label->geometry();
        *rect = CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
    });
}

// The text is stored even while there is no bar, and TRUE only says that the index was valid. With
// update the bar is repainted before the call returns.
BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
    if (!ValidIndex(index))
        return FALSE;
    m_panes[static_cast<size_t>(index)].text = text ? text : "";
    ui::OnUiThread([&] {
        ShowPane(index);
        if (update)
            if (QWidget* w = GetWidget())
                w->repaint();
    });
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
    return ValidIndex(index) ? m_panes[static_cast<size_t>(index)].text : std::string();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (!ValidIndex(index))
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    // The stretch bit decides whether a label is a normal or a permanent widget, which is settled
    // when it is added. A change of that bit therefore needs a rebuild; other changes only refresh
    // the one label.
    const bool stretchChanged = ((p.style ^ style) & SBPS_STRETCH) != 0;
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    ui::OnUiThread([&] {
        if (stretchChanged)
            RebuildPanes();
        else
            ShowPane(index);
    });
}

// A bad index sets all three answers to 0.
void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    id = style = 0;
    width = 0;
    if (!ValidIndex(index))
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return ValidIndex(index) ? m_panes[static_cast<size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (!ValidIndex(index))
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    // The id and width go by value, so SetPaneInfo may overwrite the pane that p refers to.
    SetPaneInfo(index, p.id, style, p.width);
}
