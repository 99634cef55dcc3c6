/*
 * Puts the logic kept in m_box on a real dialog. Begin posts Show to the user-interface thread,
 * Show creates the dialog, and OnInitDialog tells m_box that its window has come; m_box in turn
 * reaches the window through the ProgressBoxHost methods for timers, text and ending. EndBox and
 * the destructor both go through DestroyWindow, which gives the parent back.
 */
#include "programs/common/statuslinkwindows/progress/ProgressWnd.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/UiThread.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Edit, CProgressWnd::kTextId, 2, 6, 122, 12, "",
     WS_VISIBLE | ES_READONLY | ES_CENTER | ES_AUTOHSCROLL, WS_EX_STATICEDGE},
    {ui::Ctl::Edit, CProgressWnd::kHiddenEditId, 5, 8, 40, 14, "",
     WS_DISABLED | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
};
constexpr ui::DlgTemplate kTemplate{
    CProgressWnd::kTemplateId, 0, 0, 126, 24, nullptr, WS_POPUP | DS_MODALFRAME, "MS Sans Serif", 14, kItems};

} // namespace

CProgressWnd::CProgressWnd(CWnd* parent) : CDialog(kTemplate, parent), m_pParent(parent) {}

// The flag goes down first, so a Show still queued by Begin does nothing; then the window goes, if
// there is one.
CProgressWnd::~CProgressWnd() {
    *m_alive = false;
    DestroyWindow();
}

void CProgressWnd::Begin() {
    if (m_bBegun)
        return;
    // Not set back when the box ends, so a later Begin on the same object does nothing.
    m_bBegun = true;
    std::weak_ptr<bool> alive = m_alive;
    ui::PostToUiThread([this, alive] {
        if (const auto still = alive.lock(); still && *still)
            Show();
    });
}

void CProgressWnd::Show() {
    if (!Create(m_pParent))
        return;
    // Only after Create has worked: a box that failed to appear must not leave its parent
    // disabled.
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->EnableWindow(FALSE);
    CenterWindow(m_pParent);
    ShowWindow(SW_SHOW);
}

void CProgressWnd::SetTitle(std::string_view text) {
    ui::OnUiThread([&] { m_box.SetTitle(std::string(text)); });
}

void CProgressWnd::Close(int delayMs) {
    ui::OnUiThread([&] { m_box.Close(delayMs); });
}

BOOL CProgressWnd::DestroyWindow() {
    return ui::OnUiThread([&]() -> BOOL {
        // Comes before the window test, so m_box hears of the end even when no window was made. A
        // call without a window then returns FALSE and leaves the parent alone.
        m_box.OnDestroy();
        if (!m_hWnd)
            return FALSE;
        KillTimer(osprane::ProgressBox::kTimerClose);
        KillTimer(osprane::ProgressBox::kTimerTitle);
        // Enabled before the window goes: on Windows, destroying a box while its parent is
        // disabled hands the activation to some other window.
        if (m_pParent && m_pParent->GetSafeHwnd())
            m_pParent->EnableWindow(TRUE);
        return CDialog::DestroyWindow();
    });
}

void CProgressWnd::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kTextId, m_text);
}

BOOL CProgressWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    m_box.OnInitDialog();
    return TRUE;
}

void CProgressWnd::OnOK() {
    EndBox(IDOK);
}

void CProgressWnd::OnCancel() {
    EndBox(IDCANCEL);
}

void CProgressWnd::OnTimer(UINT_PTR id) {
    m_box.OnTimer(id);
}

bool CProgressWnd::BoxExists() const {
    return m_hWnd != nullptr && ::IsWindow(m_hWnd);
}

void CProgressWnd::SetBoxTimer(uintptr_t id, uint32_t ms) {
    SetTimer(id, ms);
}

void CProgressWnd::KillBoxTimer(uintptr_t id) {
    KillTimer(id);
}

void CProgressWnd::ShowBoxText(const std::string& text) {
    SetDlgItemText(kTextId, text);
}

void CProgressWnd::EndBox(int result) {
    // Comes first, so the parent is enabled again by the time the owner hears of the end.
    DestroyWindow();
    // Sent, not posted: the owner has handled it when this returns.
    if (osprane::ProgressBox::TellsOwner(result) && m_hNotify && ::IsWindow(m_hNotify))
        ::SendMessage(m_hNotify, WM_PROGRESS_CLOSED, 0, 0);
}
