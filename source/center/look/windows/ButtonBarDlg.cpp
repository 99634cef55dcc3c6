#include "source/center/look/windows/ButtonBarDlg.h"

#include "platform/controls/Image.h"

#include <algorithm>

namespace {

// A popup with no border, no caption and no controls: the buttons are made at run time.
constexpr ui::DlgTemplate kTemplate{CButtonBarDlg::IDD, 0, 0, 46, 99, nullptr, WS_POPUP, nullptr, 0, {}};

// Every button of the bar has this id; the bar tells them apart by their window handles.
constexpr UINT kButtonId = 1;

} // namespace

CButtonBarDlg::CButtonBarDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapMessage(WM_EXTBUTTON_CLICKED, &CButtonBarDlg::OnButtonClicked);
    MapMessage(WM_ACTIVATE, &CButtonBarDlg::OnActivate);
}

CButtonBarDlg::~CButtonBarDlg() {
    // Destroyed here, while the bar is still itself, so that OnDestroy frees the buttons.
    if (m_hWnd)
        DestroyWindow();
    FreeButtons();
}

void CButtonBarDlg::FreeButtons() {
    for (Slot& slot : m_slots)
        if (slot.button)
            slot.button->Destroy();
    m_slots.clear();
    m_made = 0;
    m_buttonWidth = 0;
    m_buttonHeight = 0;
    m_owner = nullptr;
    m_notifyValue = 0;
    m_flags = 0;
}

BOOL CButtonBarDlg::CreateButtons(int count, int buttonWidth, int buttonHeight, CWnd* owner, UINT notifyValue,
                                  DWORD flags) {
    FreeButtons();
    // A bar made again is owned afresh: its earlier window goes with the earlier buttons.
    if (m_hWnd)
        DestroyWindow();
    m_slots.resize(static_cast<size_t>(std::max(count, 0)));
    m_buttonWidth = buttonWidth;
    m_buttonHeight = buttonHeight;
    m_owner = owner ? owner->GetSafeHwnd() : nullptr;
    m_notifyValue = notifyValue;
    m_flags = flags;
    const BOOL created = CDialog::Create(kTemplate, owner);
    // Without a window no button could be made: the bar keeps no room, so AddButton says so.
    if (!created)
        FreeButtons();
    return created;
}

int CButtonBarDlg::AddButton(CImage* image, const RECT& imageRect, int command) {
    if (m_slots.empty())
        return BUTTONBAR_NO_ROOM;
    if (m_made >= static_cast<int>(m_slots.size()))
        return BUTTONBAR_FULL;
    Slot& slot = m_slots[static_cast<size_t>(m_made)];
    if (slot.button)
        slot.button->Destroy();
    slot.button = std::make_unique<CExtButton>();
    const tagBTNSKININFO skin{{imageRect.right - imageRect.left, imageRect.bottom - imageRect.top},
                              {imageRect.left, imageRect.top}};
    if (!slot.button->CreateImageButton(WS_CHILD | WS_VISIBLE, kButtonId, image, skin, "Hide", nullptr,
                                        EXTBUTTON_PUSH, 0, nullptr, this, this)) {
        slot.button.reset();
        return BUTTONBAR_NOT_MADE;
    }
    slot.button->Resize();
    slot.button->SetWindowPos(nullptr, 0, m_made * m_buttonHeight, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    slot.command = command;
    ++m_made;
    return BUTTONBAR_ADDED;
}

CExtButton* CButtonBarDlg::GetButton(int index) const {
    if (index < 0 || index >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[static_cast<size_t>(index)].button.get();
}

void CButtonBarDlg::ShowAt(int x, int y, BOOL keepPlace) {
    if (!m_hWnd)
        return;
    if (!keepPlace) {
        const int height = m_made * m_buttonHeight;
        SetWindowPos(nullptr, x, y - height, m_buttonWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(SW_SHOW);
    SetFocus();
}

LRESULT CButtonBarDlg::OnButtonClicked(WPARAM wParam, LPARAM lParam) {
    if (wParam != kButtonId)
        return 0;
    const HWND pressed = HwndFromLparam(lParam);
    for (int i = 0; i < m_made; ++i) {
        const Slot& slot = m_slots[static_cast<size_t>(i)];
        if (!slot.button || slot.button->GetSafeHwnd() != pressed)
            continue;
        // The owner may make the bar again or destroy it while it answers: nothing of the bar is
        // touched after the message unless its window is still there.
        const HWND self = m_hWnd;
        const bool hide = (m_flags & BUTTONBAR_HIDE_ON_PRESS) != 0;
        if (::IsWindow(m_owner))
            ::SendMessage(m_owner, WM_BUTTONBAR_PRESSED, m_notifyValue, static_cast<LPARAM>(slot.command));
        if (CWnd* bar = hide ? CWnd::FromHandle(self) : nullptr)
            bar->ShowWindow(SW_HIDE);
        break;
    }
    return 0;
}

LRESULT CButtonBarDlg::OnActivate(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == WA_INACTIVE)
        ShowWindow(SW_HIDE);
    return 0;
}

void CButtonBarDlg::OnKillFocus(CWnd* newWnd) {
    CDialog::OnKillFocus(newWnd);
    ShowWindow(SW_HIDE);
}

void CButtonBarDlg::OnDestroy() {
    FreeButtons();
    CDialog::OnDestroy();
}
