// The frame's rules that do not need a window: the poll that gives up a silent link, the list
// reloads that wait for an idle link, the automatic check period and the command-line flag.
#pragma once

#include "libs/statuslink/ActivityMonitor.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/SetupRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvina {

// Polls without a reply that a link survives; the next one drops it.
inline constexpr int kSilentPollsAllowed = 3;

// Arms the monitor when a link comes up: silence is counted from the connect, so a site that
// accepts and never answers is dropped like one that falls silent later.
void StartPolling(CActivityMonitor& monitor);

enum class PollResult {
    Continue, // the link lives on: ask the site for its control states
    Drop,     // the site has been silent too long: the link is given up (the monitor is reset)
};

// One tick of the poll timer.
PollResult Poll(CActivityMonitor& monitor);

// The site-list reloads that wait until no link is up and no check dialog is open.
class PendingReloads {
public:
    enum class Action {
        None,
        DialUpSettings, // read ModemA.cfg again and let the tree follow the connection type
        SiteList,       // let the tree read its list again
    };

    void RequestSiteList() { m_siteList = true; }
    void RequestDialUpSettings() { m_dialUp = true; }
    bool Pending() const { return m_siteList || m_dialUp; }

    // Whether a request may be applied at once.
    static bool CanApply(bool linkUpOrConnecting, bool checkDialogsRunning) {
        return !linkUpOrConnecting && !checkDialogsRunning;
    }

    // What to do now; both requests are cleared (a dial-up reload also reloads the list).
    Action Take();

private:
    bool m_siteList = false;
    bool m_dialUp = false;
};

// The automatic check period in seconds: value in minutes, hours or days by unit 0, 1, 2; any
// other unit counts as minutes.
int64_t CheckPeriodSeconds(const tagSetupForQuilla& setup);

// Whether the command line asks for a direct connect: "/d" in any case, anywhere.
bool AsksDirectConnect(std::string_view commandLine);

// The record time of the camera-status pane: the start, " ~ ", and the end advanced by the seconds
// counted since the state arrived, both in the clock format of the monitor's settings. A time the
// site did not send (0) shows as "-", and an end not sent is not advanced.
std::string RecordTimeText(const REC_STATUS& status, int secondsSince, int clockFormat);

} // namespace corvina
