// Whether a status link is alive: every received packet sets the activity flag and clears the
// failure count; the holder of the link counts a failure at each poll that finds the flag set
// and gives the link up when the count grows past its limit.
#pragma once

#include <cstdint>

class CActivityMonitor {
public:
    CActivityMonitor() = default;
    virtual ~CActivityMonitor() = default;

    // A non-zero flag also clears the failure count.
    void SetActivity(int flag);
    // The flag; count receives the failure count.
    int GetActiveState(int& count) const;
    void IncreaseFailCount() { ++m_nFailCount; }
    void Reset();

private:
    int32_t m_nFailCount = 0;
    int32_t m_nActivity = 0;
};
