/*
 * Holds a link's flag and failure count without locking; clearing the flag alone leaves the count
 * standing.
 */
#include "libs/statuslink/ActivityMonitor.h"

void CActivityMonitor::SetActivity(int flag) {
    m_nActivity = flag;
    if (flag != 0)
        m_nFailCount = 0;
}

int CActivityMonitor::GetActiveState(int& count) const {
    count = m_nFailCount;
    return m_nActivity;
}

void CActivityMonitor::Reset() {
    m_nActivity = 0;
    m_nFailCount = 0;
}
