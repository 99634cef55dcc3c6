// The site's emergency sender: keeps a queue of alarm records for each of at most two stations,
// connects to each station that has something queued (over the LAN, or by dial-up one station
// after the other, since one line carries one call), pushes the records newest first and ends each
// connection with EMG_CLOSE.
//
// A station that cannot be reached, or a send that fails, does not lose the records: the manager
// tries again after kRetryDelayMs, up to kMaxAttempts times, and only then drops what it could not
// deliver and tells the user how many records for which station were lost. A queue that is full
// takes no more records, and the user is told once until it drains.
#pragma once

#include "libs/statuslink/EmergencyClient.h"
#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/MsgWindow.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CEmergencyManager : public osprane::MsgWindow {
public:
    static constexpr int kStations = 2;
    static constexpr int kQueueSize = 40;
    // Timers: the next station after a dial-up call (1000 ms), and a station's next attempt.
    static constexpr osprane::UINT_PTR kTimerNextStation = 703;
    static constexpr osprane::UINT_PTR kTimerRetryFirst = 705; // 705 for slot 0, 706 for slot 1
    static constexpr uint32_t kNextStationMs = 1000;
    static constexpr uint32_t kAfterFailedDialMs = 1000;
    static constexpr uint32_t kRetryDelayMs = 5000;
    static constexpr int kMaxAttempts = 3;

    CEmergencyManager();
    ~CEmergencyManager() override;

    // Fills the next station slot; a third station before ClearCenters is ignored. The last call
    // sets dial-up mode for all.
    void AddCenter(std::string_view address, uint16_t port, int dialUp, std::string_view phoneNumber);
    // The next AddCenter fills slot 0 again; what is stored and queued stays.
    void ClearCenters();
    // Queues a copy of the record for every usable station and starts the connections: 0, or 108
    // for a null record.
    int Push(const CEmergencyInfo* record);
    // 0 when a connection was started or one is open or being opened; else 100 or the client's code.
    int ConnectCenter(int slot);

    int GetQueueCount(int slot) const;
    int IsDialUp() const { return m_nDialUp; }
    int GetNextStation() const { return m_nNextStation; }
    CEmergencyClient& GetClient(int slot) { return m_clients[static_cast<size_t>(slot & 1)]; }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    int OnClientConnect(int error, int slot);
    void OnClientSent(int slot);
    void OnClientClosed(int slot);
    void OnTimer(osprane::UINT_PTR id);
    int SendNext(int slot);

private:
    bool IsUsable(int slot) const;
    bool IsBusy(int slot) const;
    bool LineBusyFor(int slot) const;
    void Queue(int slot, const CEmergencyInfo& record);
    void ScheduleRetry(int slot);
    void FailAttempt(int slot, const char* what);
    std::string StationName(int slot) const;

    int m_nCenterCount = 0;
    std::array<uint16_t, kStations> m_ports{};
    std::array<std::string, kStations> m_addresses;
    std::array<std::string, kStations> m_phones;
    int m_nDialUp = 0;
    std::array<CEmergencyClient, kStations> m_clients;
    std::array<std::array<CEmergencyInfo, kQueueSize>, kStations> m_queues{};
    std::array<int, kStations> m_counts{};
    int m_nDialling = 0;
    int m_nNextStation = -1;
    std::array<int, kStations> m_attempts{};
    std::array<bool, kStations> m_fullReported{};
};
