/*
 * Builds and runs a tab that shows a list beside three buttons, taken either from a form template
 * or from controls created here. Creation makes the controls, the initial update sets texts,
 * columns and colours, and size changes lay out the tab that has no form. Derived tabs supply the
 * columns, the registration with the frame and the answer to a cancelled transfer.
 */
#include "programs/statusmonitor/window/LinkListPane.h"

#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/DC.h"
#include "programs/statusmonitor/window/MainFrame.h"

#include <algorithm>

namespace {

constexpr int kButtonWidth = 90;
constexpr int kMargin = 10;
constexpr int kEndOfListCloseMs = 2000;

} // namespace

CLinkListPane::CLinkListPane(const Layout& layout) : m_layout(layout) {
    m_brush.CreateSolidBrush(kBackground);
    // Item changes come from keyboard moves as well as the mouse. The click handler reads the
    // selection again through the same method, so the order in which the two arrive does not
    // matter.
    MapNotify(LVN_ITEMCHANGED, layout.listId, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapNotify(NM_CLICK, layout.listId, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapMessage(CProgressWnd::WM_PROGRESS_CLOSED, &CLinkListPane::OnProgressClosed);
}

CLinkListPane::~CLinkListPane() = default;

// Null when the parent frame is of another class, which is why callers test the result.
CMainFrame* CLinkListPane::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int CLinkListPane::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (const ui::DlgTemplate* form = m_layout.form) {
        // CreatePointFont takes tenths of a point, so a template font size of 9 is passed as 90.
        m_font.CreatePointFont(form->fontSize * 10, form->fontFace);
        m_templateControls = ui::CreateTemplateControls(*form, *this, m_font, ui::TemplateBaseUnits(*form));
        // The template has already created the controls; the members take them over by id, so an
        // id missing from the form makes creation fail.
        if (!m_list.SubclassDlgItem(m_layout.listId, this))
            return -1;
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (!m_buttons[i].SubclassDlgItem(m_layout.buttons[i].id, this))
                return -1;
        if (CMainFrame* frame = Frame())
            Register(*frame);
        return 0;
    }
    // The 10 x 10 rectangles here and below are placeholders; OnSize gives the real places.
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | m_layout.listStyle,
                       CRect(0, 0, 10, 10), this, m_layout.listId))
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const PaneButton& button = m_layout.buttons[i];
        const DWORD extra = i + 1 == m_buttons.size() ? BS_DEFPUSHBUTTON : 0;
        if (!m_buttons[i].Create(button.caption, style | extra, CRect(0, 0, 10, 10), this, button.id))
            return -1;
    }
    if (CMainFrame* frame = Frame())
        Register(*frame);
    return 0;
}

void CLinkListPane::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // A form keeps its controls where its template puts them.
    if (!m_list.m_hWnd || m_layout.form)
        return;
    // With cx = 600 the buttons start at 500 and the list is 480 wide, from 10 to 490. Below a
    // width of 110 the buttons stay at 10 and the list shrinks to nothing.
    const int buttonsX = std::max(kMargin, cx - kMargin - kButtonWidth);
    m_list.MoveWindow(kMargin, kMargin, std::max(0, buttonsX - 2 * kMargin), std::max(0, cy - 2 * kMargin));
    int y = kMargin;
    for (CButton& button : m_buttons) {
        button.MoveWindow(buttonsX, y, kButtonWidth, m_layout.buttonHeight);
        y += m_layout.buttonHeight + kMargin;
    }
}

void CLinkListPane::OnInitialUpdate() {
    CView::OnInitialUpdate();
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].SetWindowText(LoadResString(m_layout.buttons[i].textId));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    InsertColumns();
    m_list.SetBkColor(RGB(222, 222, 222));
    m_list.SetTextBkColor(RGB(192, 192, 192));
    if (CMainFrame* frame = Frame())
        Register(*frame);
    CRect r;
    GetClientRect(&r);
    OnSize(0, r.Width(), r.Height());
}

std::string CLinkListPane::TimeText(int32_t time) const {
    CMainFrame* frame = Frame();
    return CUtil::TimeStringGenerate(time, frame ? frame->Setup().nClockFormat : 0);
}

void CLinkListPane::ClearRows() {
    m_list.DeleteAllItems();
    // The old index would name a row that is gone.
    m_nSelected = -1;
}

void CLinkListPane::CloseProgress() {
    if (m_pProgress)
        m_pProgress->Close(kEndOfListCloseMs);
}

void CLinkListPane::EnableButtons(BOOL enable) {
    for (CButton& button : m_buttons)
        button.EnableWindow(enable);
}

void CLinkListPane::BeginProgress(const char* title) {
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    m_pProgress = std::make_unique<CProgressWnd>(this);
    // Makes the closing of the window come back to this pane as WM_PROGRESS_CLOSED.
    m_pProgress->SetNotifyHWnd(m_hWnd);
    m_pProgress->Begin();
    m_pProgress->SetTitle(title);
}

void CLinkListPane::TrackSelection() {
    // Gives -1 when no row is selected.
    m_nSelected = m_list.GetNextItem(-1, LVNI_SELECTED);
}

LRESULT CLinkListPane::OnProgressClosed(WPARAM, LPARAM) {
    if (CMainFrame* frame = Frame())
        OnProgressCancelled(*frame);
    return 0;
}

void CLinkListPane::OnDraw(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, kBackground);
}

HBRUSH CLinkListPane::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    // The caller keeps using the returned brush, so it has to be a member and not a local.
    return m_brush;
}
