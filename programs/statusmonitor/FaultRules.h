// The unattended edition's fault rules: how a visited site's result is classified against the
// error history, how fault records are opened and closed, the texts of the error mail, and the
// error history file (ErrHis.dat). The views only draw what these decide.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteRecords.h"

#include <ctime>
#include <string>
#include <string_view>

namespace corvina {

inline constexpr int kCameras = 16;
inline constexpr int32_t kCameraOn = 1;
inline constexpr int32_t kCameraVideoLoss = 2;

// What a result means against the history.
enum class Fault : int {
    Normal = 261,             // no fault now and none open
    New = 263,                // a fault begins: a record is opened
    ContinuesFirstLook = 264, // an open fault continues, seen for the first time in this run
    Continues = 265,          // an open fault continues unchanged
    Changed = 266,            // an open fault continues, some camera states changed
};

// Two records name the same site when address and site code are equal texts.
bool SameSite(const CSiteAutoCheckInfo& a, const CSiteAutoCheckInfo& b);
bool DvrDown(const CSiteAutoCheckInfo& site);
bool AnyVideoLoss(const CSiteAutoCheckInfo& site);
// A fault record is open while it has no action time.
inline bool IsOpen(const CSiteAutoCheckInfo& record) {
    return record.tAction == 0;
}

// Gives every open record of the site that shares no video-loss camera with the result its action
// time (two DVR-down records stay open); true when any record was closed.
bool CloseEndedFaults(CSiteAutoCheckInfoList& history, const CSiteAutoCheckInfo& site, time_t now);

// Classifies the result against the history, newest record first; firstLook when the site has no
// row yet.
Fault ClassifyFault(const CSiteAutoCheckInfoList& history, const CSiteAutoCheckInfo& site, bool firstLook);

// What handling one result asks of the views.
struct ResultEffect {
    Fault fault = Fault::Normal;
    bool historyChanged = false; // ErrHis.dat must be written again
    bool redraw = false;         // the site's row shows something new
};

// Handles the check result of a site: closes ended faults, classifies, stamps the site's times and
// opens a fault record when a new fault begins.
ResultEffect ApplyCheckResult(CSiteAutoCheckInfo& site, CSiteAutoCheckInfoList& history, bool firstLook,
                              time_t now);

// After the error mail went out: the site and its open records that were not yet notified get
// the time.
void StampNotified(CSiteAutoCheckInfo& site, CSiteAutoCheckInfoList& history, time_t now);

// The row picture of the operation state view: 0 in order, 1 some camera in video loss, 2 DVR down.
int StatePicture(const CSiteAutoCheckInfo& site);
// A camera column: "O" on, "X" video loss, "-" otherwise.
const char* CameraMark(int32_t state);

// The numbers of the cameras in video loss ("3,5"), empty when none.
std::string VideoLossCameras(const CSiteAutoCheckInfo& site);
// The fault of the error history: "3,5 <camera number>", or "DVR Down".
std::string HistoryFaultText(const CSiteAutoCheckInfo& record);
// The fault of the error mail: "3,5 <camera number> Video loss", or "DVR Down".
std::string MailErrorText(const CSiteAutoCheckInfo& site);
std::string MailSubject(const CSiteAutoCheckInfo& site);
// Four lines: site code, site name, occurrence time, fault.
std::string MailBody(const CSiteAutoCheckInfo& site);

// Whether the settings name someone to mail: not empty and not the default settings' placeholder.
bool HasReportAddress(const tagSetupForQuillaComm& comm);

// ErrHis.dat of the data folder, replaced whole; false when it cannot be written.
bool SaveErrorHistory(std::string_view dataFolder, const CSiteAutoCheckInfoList& history);

} // namespace corvina
