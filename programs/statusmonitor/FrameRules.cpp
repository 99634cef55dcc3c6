/*
 * Answers the frame's timing and command-line questions from values passed in, without touching a
 * window. StartPolling readies the caller's monitor, whose count Poll then reads and raises tick
 * by tick until it gives the link up; the other functions keep no state between calls, apart from
 * the two flags Take consumes.
 */
#include "programs/statusmonitor/FrameRules.h"

#include "libs/statuslink/Util.h"

#include <cctype>

namespace corvina {

void StartPolling(CActivityMonitor& monitor) {
    monitor.Reset();
    monitor.SetActivity(1);
}

PollResult Poll(CActivityMonitor& monitor) {
    int count = 0;
    if (monitor.GetActiveState(count)) {
        // The count is tested before it is raised: polls that read 0, 1 and 2 go on, the one that
        // reads 3 drops.
        if (count >= kSilentPollsAllowed) {
            monitor.Reset();
            return PollResult::Drop;
        }
        monitor.IncreaseFailCount();
    }
    return PollResult::Continue;
}

PendingReloads::Action PendingReloads::Take() {
    Action action = m_dialUp ? Action::DialUpSettings : m_siteList ? Action::SiteList : Action::None;
    m_dialUp = false;
    m_siteList = false;
    return action;
}

int64_t CheckPeriodSeconds(const tagSetupForQuilla& setup) {
    static constexpr int64_t kUnitSeconds[] = {60, 3600, 86400};
    // The unit is checked before it indexes the table: a period of 2 gives 7200 with unit 1 and
    // 120 with unit 7.
    const int unit = setup.nCheckPeriodUnit >= 0 && setup.nCheckPeriodUnit <= 2 ? setup.nCheckPeriodUnit : 0;
    return static_cast<int64_t>(setup.nCheckPeriod) * kUnitSeconds[unit];
}

bool AsksDirectConnect(std::string_view commandLine) {
    for (size_t i = 0; i + 1 < commandLine.size(); ++i)
        if (commandLine[i] == '/' && std::tolower(static_cast<unsigned char>(commandLine[i + 1])) == 'd')
            return true;
    return false;
}

std::string RecordTimeText(const REC_STATUS& status, int secondsSince, int clockFormat) {
    // A site that sent no end time has none to advance: the seconds alone are no time of day.
    const time_t end = status.tStop == 0 ? 0 : static_cast<time_t>(status.tStop) + secondsSince;
    return CUtil::TimeStringGenerate(status.tStart, clockFormat) + " ~ " +
           CUtil::TimeStringGenerate(end, clockFormat);
}

} // namespace corvina
