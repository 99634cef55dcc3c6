/*
 * Drops button calls that would only repeat the last one. Each public call picks one slot of
 * m_posted, reduces its state to 0 or 1 and asks Changes, which records the value before the
 * window is called. Without a window the slots stay untouched, because that check comes first.
 */
#include "source/center/playback/PlayButtonPosts.h"

#include "libs/playengine/DizudeDlgPlayback.h"

void CPlayButtonPosts::SetPlayButtonState(int status, int which, int state) {
    if (m_pWindow && Changes(status, which ? kPlay : kBackPlay, state ? 1 : 0))
        m_pWindow->SetPlayButtonState(which, state);
}

void CPlayButtonPosts::CheckPlayButton(int status, int which, int state) {
    if (m_pWindow && Changes(status, which ? kPanelPlay : kPanelBackPlay, state ? 1 : 0))
        m_pWindow->CheckPlayButton(which, state);
}

void CPlayButtonPosts::EnableSearchCameraButtons(int status, int enable) {
    if (m_pWindow && Changes(status, kCameras, enable ? 1 : 0))
        m_pWindow->EnableSearchCameraButtons(enable);
}

bool CPlayButtonPosts::Changes(int status, Button button, int state) {
    if (status != m_nStatus) {
        m_nStatus = status;
        m_posted.fill(-1);
    }
    if (m_posted[size_t(button)] == state)
        return false;
    m_posted[size_t(button)] = state;
    return true;
}
