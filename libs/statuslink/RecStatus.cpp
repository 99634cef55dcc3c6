/*
 * Holds one recording state with its start and stop times and tells a window about changes.
 * SetState sends only when the value differs and a window is set; SetStateAndDate stores without
 * sending, so a caller who wants the window told follows it with ForceSendStatus.
 */
#include "libs/statuslink/RecStatus.h"

#include "libs/statuslink/LinkMessages.h"

using namespace osprane;

CRecStatus::CRecStatus() {
    m_status.Create(0, kStateKindRecord);
    m_status.SetCurrentState(kNotRecording);
}

void CRecStatus::SetState(uint32_t state) {
    // Read before the store, so setting 1 over 1 sends nothing, and a receiver that asks back
    // already finds the new state.
    const uint32_t before = m_status.GetCurrentState();
    m_status.SetCurrentState(state);
    if (before != state && m_hWnd != 0)
        SendMessage(m_hWnd, WM_STATE_CHANGED, kStateKindRecord, 0);
}

REC_STATUS* CRecStatus::GetCurrentState() {
    m_current.tStart = m_tStarted;
    m_current.tStop = m_tStop;
    m_current.nState = static_cast<int32_t>(m_status.GetCurrentState());
    return &m_current;
}

void CRecStatus::GetTime(int32_t* start, int32_t* stop) const {
    if (start)
        *start = m_tStarted;
    if (stop)
        *stop = m_tStop;
}

void CRecStatus::SetStateAndDate(const REC_STATUS* status) {
    if (!status)
        return;
    m_tStarted = status->tStart;
    m_tStop = status->tStop;
    m_status.SetCurrentState(static_cast<uint32_t>(status->nState));
}

void CRecStatus::ForceSendStatus() {
    if (m_hWnd != 0)
        SendMessage(m_hWnd, WM_STATE_CHANGED, kStateKindRecord, 0);
}

void CRecStatus::SetNotifyHWnd(MsgWindow* window) {
    if (window)
        m_hWnd = window->GetSafeHwnd();
}
