/*
 * Builds a small window with a line of text and plays an animation clip in the space above that
 * line. Setting a clip by id or by file records the choice, clears the other kind and goes through
 * one restart routine that closes the old clip, fits the control to the free area and opens the
 * new one. Opening the window resets the choice, so a clip has to be set after Create. Text and
 * clip changes are painted at once, without waiting for the message loop.
 */
#include "source/center/common/windows/BusyDlg.h"

#include "platform/ui/Resources.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 137, 7, 50, 14, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 137, 24, 50, 14, "Cancel", WS_TABSTOP},
    {ui::Ctl::Static, CBusyDlg::kTextId, 4, 60, 186, 11, "", WS_VISIBLE | SS_CENTER},
};
constexpr ui::DlgTemplate kTemplate{
    CBusyDlg::IDD, 0, 0, 194, 75, nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 0, kItems};

} // namespace

CBusyDlg::CBusyDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

CBusyDlg::~CBusyDlg() = default;

BOOL CBusyDlg::Create(CWnd* parent) {
    // Without a parent here, the one given to the constructor is used.
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

BOOL CBusyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The clip fields start afresh with each window, so a choice made before Create is lost.
    m_nStyle = kAnimationStyle;
    m_strFile.clear();
    m_nResourceId = 0;
    m_rcClient = AnimationArea();
    if (!m_aniBusy.m_hWnd)
        m_aniBusy.Create(WS_CHILD | WS_VISIBLE | static_cast<DWORD>(m_nStyle), m_rcClient, this,
                         kAnimationId);
    SetCaption(GetWindowText());
    CenterWindow();
    return TRUE;
}

CRect CBusyDlg::AnimationArea() {
    CRect area;
    GetClientRect(&area);
    // The clip plays above the line of text.
    if (CWnd* text = GetDlgItem(kTextId)) {
        CRect line;
        text->GetWindowRect(&line);
        // The text's rectangle comes in screen coordinates and has to be turned into client ones
        // before it can bound the area.
        ScreenToClient(&line);
        // Keeps the height from going negative when the text lies above the top.
        area.bottom = std::max(area.top, line.top);
    }
    return area;
}

void CBusyDlg::SetCaption(const std::string& text) {
    SetWindowText(text);
    SetDlgItemText(kTextId, text);
    // Shown at once: the step it stands for may keep the window's loop busy for a while.
    if (m_hWnd)
        UpdateWindow();
}

void CBusyDlg::SetAnimationId(int resourceId) {
    m_nResourceId = resourceId;
    m_strFile.clear();
    RestartAnimation();
}

void CBusyDlg::SetAnimationFile(const std::string& path) {
    m_strFile = path;
    m_nResourceId = 0;
    RestartAnimation();
}

void CBusyDlg::RestartAnimation() {
    if (!m_aniBusy.m_hWnd)
        return;
    // The old clip is closed before the style changes and the new one opens, since ACS_AUTOPLAY
    // takes effect when a clip is opened.
    m_aniBusy.Stop();
    m_aniBusy.Close();
    m_aniBusy.ModifyStyle(ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, static_cast<DWORD>(m_nStyle));
    m_rcClient = AnimationArea();
    // Only the size is set; the control keeps its place and its order among the windows.
    m_aniBusy.SetWindowPos(nullptr, 0, 0, m_rcClient.Width(), m_rcClient.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (m_nResourceId != 0) {
        m_aniBusy.Open(static_cast<UINT>(m_nResourceId));
    } else {
        std::filesystem::path clip = LocalFilePath(m_strFile);
        std::error_code ec;
        // The form with an error code does not throw on an unreadable path. Only the file name is
        // carried over to the artwork folder, and a path without one is tried as it is.
        if (!std::filesystem::is_regular_file(clip, ec) && clip.has_filename())
            clip = ui::ArtworkFolder() / "data" / clip.filename();
        m_aniBusy.Open(clip.string().c_str());
    }
    InvalidateRect(&m_rcClient);
    UpdateWindow();
}

void CBusyDlg::Close() {
    if (m_hWnd)
        DestroyWindow();
}

void CBusyDlg::OnDestroy() {
    if (m_aniBusy.m_hWnd) {
        // The clip is let go while the animation control still has its window.
        m_aniBusy.Stop();
        m_aniBusy.Close();
    }
    CDialog::OnDestroy();
}
