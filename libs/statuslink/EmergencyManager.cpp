/*
 * Delivers alarm records to two stations, over the network to both at once or over one telephone
 * line in turn. Push queues a copy for each usable station and starts connecting; the clients'
 * messages then drive the rest through WindowProc: connected sends one record, sent takes the
 * next, and an emptied queue ends the connection. m_counts is both the number of records waiting
 * and the index of the one just taken off, so a queue works as a stack, newest first. Failures go
 * to FailAttempt, which sets a retry timer or finally drops the queue with a notice.
 */
#include "libs/statuslink/EmergencyManager.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/VTrace.h"
#include "platform/base/Notice.h"

#include <cstdio>

using namespace osprane;

namespace {

constexpr size_t kMinAddress = 3;

bool ValidSlot(int slot) {
    return slot >= 0 && slot < CEmergencyManager::kStations;
}

} // namespace

CEmergencyManager::CEmergencyManager() {
    for (int slot = 0; slot < kStations; ++slot)
        m_clients[static_cast<size_t>(slot)].SetNotifyHWnd(GetSafeHwnd());
}

CEmergencyManager::~CEmergencyManager() {
    // Stopped first, so that no retry starts a new connection while the clients are being closed.
    KillAllTimers(GetSafeHwnd());
    // Calls still up are hung up with their clients.
    for (CEmergencyClient& client : m_clients)
        client.Close();
}

// m_nDialUp is one flag for both stations, so the last call decides the mode for the two of them.
void CEmergencyManager::AddCenter(std::string_view address, uint16_t port, int dialUp,
                                  std::string_view phoneNumber) {
    if (m_nCenterCount < 0 || m_nCenterCount >= kStations)
        return; // no slot left
    const size_t slot = static_cast<size_t>(m_nCenterCount);
    m_addresses[slot] = std::string(address);
    m_ports[slot] = port;
    m_phones[slot] = std::string(phoneNumber);
    m_nDialUp = dialUp;
    ++m_nCenterCount;
}

void CEmergencyManager::ClearCenters() {
    m_nCenterCount = 0;
}

int CEmergencyManager::GetQueueCount(int slot) const {
    return ValidSlot(slot) ? m_counts[static_cast<size_t>(slot)] : 0;
}

// The mode decides what a station needs: a telephone number in dial-up mode, otherwise an address
// of at least kMinAddress characters, so "ab" counts as none.
bool CEmergencyManager::IsUsable(int slot) const {
    if (!ValidSlot(slot))
        return false;
    return m_nDialUp ? !m_phones[static_cast<size_t>(slot)].empty()
                     : m_addresses[static_cast<size_t>(slot)].size() >= kMinAddress;
}

// The slot is not checked here and must be valid. A call held without a connection does not count
// as busy, which lets ConnectCenter hang it up.
bool CEmergencyManager::IsBusy(int slot) const {
    const CEmergencyClient& client = m_clients[static_cast<size_t>(slot)];
    return client.IsConnected() || client.IsConnecting();
}

// In dial-up mode the one line is busy while the other station's call is being made or used.
bool CEmergencyManager::LineBusyFor(int slot) const {
    // Without dial-up this is false for either slot, so both stations can be connected at the same
    // time.
    return m_nDialUp && (m_nDialling || IsBusy(1 - slot));
}

std::string CEmergencyManager::StationName(int slot) const {
    const size_t s = static_cast<size_t>(slot);
    return m_nDialUp ? "telephone " + m_phones[s] : m_addresses[s] + ":" + std::to_string(m_ports[s]);
}

void CEmergencyManager::Queue(int slot, const CEmergencyInfo& record) {
    const size_t s = static_cast<size_t>(slot);
    // A full queue drops the new record, not an old one, and says so once: m_fullReported stays
    // set until the queue has been sent empty or given up.
    if (m_counts[s] >= kQueueSize) {
        if (!m_fullReported[s]) {
            m_fullReported[s] = true;
            const std::string text = "The alarm queue for the station at " + StationName(slot) +
                                     " is full; new alarms for it are dropped until it can be reached.";
            CVTrace::VTrace("CEmergencyManager: %s\n", text.c_str());
            plat::Notify(plat::NoticeKind::Warning, text);
        }
        return;
    }
    m_queues[s][static_cast<size_t>(m_counts[s]++)] = record;
}

int CEmergencyManager::Push(const CEmergencyInfo* record) {
    if (!record)
        return kBadData;
    const CEmergencyInfo copy = *record;
    if (m_nDialling) {
        // A dial is under way (its wait runs this): the record joins the queues and goes out with
        // the call being made, or the next one.
        for (int slot = 0; slot < kStations; ++slot) {
            if (!IsUsable(slot))
                continue;
            Queue(slot, copy);
            // A busy station takes the record over the connection it has; for an idle one the
            // timer makes sure the record is picked up after the dial.
            if (!IsBusy(slot))
                ScheduleRetry(slot);
        }
        return kOk;
    }
    // Every station gets the record before any is called: a dial-up push calls one station and
    // the other after it, and the other must have the record by then.
    for (int slot = 0; slot < kStations; ++slot)
        if (IsUsable(slot))
            Queue(slot, copy);
    // In network mode both stations are tried, whatever happens to the first. In dial-up mode the
    // loop ends at the first call that starts, and OnClientSent later goes on from station 0 to
    // station 1.
    for (int slot = 0; slot < kStations; ++slot) {
        if (!IsUsable(slot))
            continue;
        if (m_nDialUp && LineBusyFor(slot)) {
            ScheduleRetry(slot); // its turn comes when the line is free
            continue;
        }
        // A Push that runs inside the dial, and LineBusyFor, read this flag, so neither leads to a
        // second call on the line.
        m_nDialling = 1;
        const int result = ConnectCenter(slot);
        m_nDialling = 0;
        if (!m_nDialUp) {
            if (result != kOk)
                FailAttempt(slot, "the connection could not be started");
            continue;
        }
        if (result == kOk)
            break; // the other station is called once this one is done
        FailAttempt(slot, "the station could not be dialled");
        DelayDispatching(kAfterFailedDialMs);
    }
    // kOk means taken for delivery, not delivered; it is also the result when no station is
    // usable.
    return kOk;
}

int CEmergencyManager::ConnectCenter(int slot) {
    if (!IsUsable(slot))
        return kFailed;
    const size_t s = static_cast<size_t>(slot);
    CEmergencyClient& client = m_clients[s];
    if (client.IsConnected() || client.IsConnecting())
        return kOk; // the open connection carries the new records
    if (m_nDialUp) {
        // One line: an idle call to the other station is hung up before this one is made.
        CEmergencyClient& other = m_clients[1 - s];
        if (!other.IsConnected() && !other.IsConnecting() && other.HoldsCall())
            other.Close();
    }
    // The client's messages bring this index back as lParam, which is how the handlers know the
    // station.
    client.SetIndex(slot);
    return client.Connect(m_addresses[s], m_ports[s], GetSafeHwnd(), m_nDialUp, m_phones[s]);
}

LRESULT CEmergencyManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_CONNECT:
        return OnClientConnect(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_SOCKET_SENT:
        OnClientSent(static_cast<int>(lParam));
        break;
    case kEmergencyClientClosed:
        OnClientClosed(static_cast<int>(lParam));
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    default:
        break;
    }
    return 0;
}

int CEmergencyManager::OnClientConnect(int error, int slot) {
    if (!ValidSlot(slot))
        return kFailed;
    const size_t s = static_cast<size_t>(slot);
    if (error != 0) {
        FailAttempt(slot, "the connection was refused or timed out");
        return kOk;
    }
    if (m_counts[s] > 0) {
        // Lowering the count first makes it the index of the top record: with 3 queued it becomes
        // 2 and SendNext sends entry 2, then entries 1 and 0 as each WM_SOCKET_SENT arrives.
        --m_counts[s];
        SendNext(slot);
    } else {
        // Connected with nothing to send, as can happen when station 1 is called in its turn with
        // an empty queue.
        m_clients[s].Close();
        m_counts[s] = 0;
    }
    return kOk;
}

// Expects the caller to have lowered m_counts already, so that it points at the record to send.
int CEmergencyManager::SendNext(int slot) {
    if (!ValidSlot(slot))
        return kFailed;
    const size_t s = static_cast<size_t>(slot);
    if (m_clients[s].Send(&m_queues[s][static_cast<size_t>(m_counts[s])]) != kOk) {
        // The record taken off goes back on top; the connection is given up and tried again.
        ++m_counts[s];
        FailAttempt(slot, "a record could not be sent");
    }
    return kOk;
}

void CEmergencyManager::OnClientSent(int slot) {
    if (!ValidSlot(slot))
        return;
    const size_t s = static_cast<size_t>(slot);
    if (m_counts[s] > 0) {
        --m_counts[s];
        SendNext(slot);
        return;
    }
    m_clients[s].SendClose();
    // Only a queue sent to its end clears the failures and lets a full queue be reported anew.
    m_attempts[s] = 0;
    m_fullReported[s] = false;
    if (m_nDialUp) {
        if (slot == 0) {
            // When the timer fires, OnTimer hangs up the call of client 0 and then calls station
            // 1.
            m_nNextStation = 1;
            SetTimer(GetSafeHwnd(), kTimerNextStation, kNextStationMs);
        } else {
            m_nNextStation = -1;
        }
    }
}

void CEmergencyManager::OnClientClosed(int slot) {
    // Records that came after the last one was sent wait for a new connection.
    if (ValidSlot(slot) && m_counts[static_cast<size_t>(slot)] > 0)
        ScheduleRetry(slot);
}

// Each timer is killed as it fires, so it acts once unless it is set again.
void CEmergencyManager::OnTimer(UINT_PTR id) {
    if (id == kTimerNextStation) {
        KillTimer(GetSafeHwnd(), id);
        if (m_nNextStation != 1 && m_nNextStation != 2)
            return;
        const int next = m_nNextStation;
        m_clients[static_cast<size_t>(next - 1)].Close(); // hangs up its call
        DelayDispatching(kNextStationMs);
        if (ValidSlot(next) && IsUsable(next) && ConnectCenter(next) != kOk)
            FailAttempt(next, "the station could not be dialled");
        return;
    }
    // The id kTimerRetryFirst + 1 stands for station 1; an id outside the stations' range gives a
    // slot that ValidSlot turns down.
    const int slot = static_cast<int>(id - kTimerRetryFirst);
    if (!ValidSlot(slot))
        return;
    KillTimer(GetSafeHwnd(), id);
    const size_t s = static_cast<size_t>(slot);
    // Things may have changed since the timer was set: the queue may have been sent, or a
    // connection opened that takes the records along.
    if (m_counts[s] == 0 || !IsUsable(slot) || IsBusy(slot))
        return;
    if (LineBusyFor(slot)) {
        // Waiting for the line is no failed attempt, so m_attempts is left alone.
        ScheduleRetry(slot);
        return;
    }
    m_nDialling = 1;
    const int result = ConnectCenter(slot);
    m_nDialling = 0;
    if (result != kOk)
        FailAttempt(slot,
                    m_nDialUp ? "the station could not be dialled" : "the connection could not be started");
}

// Each station has a timer id of its own, so a retry for one does not disturb the other's.
void CEmergencyManager::ScheduleRetry(int slot) {
    SetTimer(GetSafeHwnd(), kTimerRetryFirst + static_cast<UINT_PTR>(slot), kRetryDelayMs);
}

void CEmergencyManager::FailAttempt(int slot, const char* what) {
    const size_t s = static_cast<size_t>(slot);
    m_clients[s].Close();
    // Failures add up until the queue is sent empty or dropped; a connection that merely opens
    // does not reset them.
    ++m_attempts[s];
    CVTrace::VTrace("CEmergencyManager: station %d, attempt %d: %s\n", slot, m_attempts[s], what);
    if (m_nDialUp) {
        // The line is free for the other station.
        const int other = 1 - slot;
        // A retry already pending for the other station is left to run at its own time.
        if (m_counts[static_cast<size_t>(other)] > 0 && !IsBusy(other) &&
            !IsTimerSet(GetSafeHwnd(), kTimerRetryFirst + static_cast<UINT_PTR>(other)))
            ScheduleRetry(other);
    }
    // A failure with an empty queue is forgotten, as there is nothing to try again for.
    if (m_counts[s] == 0) {
        m_attempts[s] = 0;
        return;
    }
    // If kMaxAttempts were 3, failures 1 and 2 would each set a retry and the third would drop the
    // queue.
    if (m_attempts[s] < kMaxAttempts) {
        ScheduleRetry(slot);
        return;
    }
    char text[256];
    // Has to come before the count is cleared below. A text too long for the buffer is cut off at
    // 255 characters.
    std::snprintf(text, sizeof text, "%d alarm record(s) for the station at %s could not be delivered (%s).",
                  m_counts[s], StationName(slot).c_str(), what);
    CVTrace::VTrace("CEmergencyManager: %s\n", text);
    plat::Notify(plat::NoticeKind::Error, text);
    // Every record waiting for this station is dropped, so the next Push starts with an empty
    // queue and the full number of attempts.
    m_counts[s] = 0;
    m_attempts[s] = 0;
    m_fullReported[s] = false;
    KillTimer(GetSafeHwnd(), kTimerRetryFirst + static_cast<UINT_PTR>(slot));
}
