/*
 * Compares a visited site's result with the fault records kept for it and decides what changes.
 * ApplyCheckResult drives this: it closes records whose fault has ended, classifies the result
 * against those still open, then stamps the site and appends a record for a new fault. After the
 * mail, StampNotified adds its time to the open records, and SaveErrorHistory writes the list. New
 * records go to the end, which is why ClassifyFault searches from the back.
 */
#include "programs/statusmonitor/FaultRules.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/base/FileWrite.h"
#include "programs/statusmonitor/FrameFiles.h"

#include <cstring>

namespace corvina {

namespace {

constexpr const char* kHistoryFile = "ErrHis.dat";
// The history copies the sites' connect records, site passwords included.
constexpr mode_t kOwnerOnlyMode = 0600;

constexpr const char* kCameraNumber = "카메라 번호";
constexpr const char* kDvrDown = "DVR Down";
constexpr const char* kVideoLoss = "Video loss";
constexpr const char* kReported = "장애가 보고되었습니다.";
constexpr const char* kLabelCode = "지점코드";
constexpr const char* kLabelName = "지점명";
constexpr const char* kLabelOccurred = "발생시간";
constexpr const char* kLabelFault = "장애내용";

std::string Code(const CSiteAutoCheckInfo& site) {
    return osprane::ReadField(site.SiteItem.SiteInfo.szSiteID);
}

std::string Name(const CSiteAutoCheckInfo& site) {
    return osprane::ReadField(site.SiteItem.SiteInfo.szSiteName);
}

} // namespace

bool SameSite(const CSiteAutoCheckInfo& a, const CSiteAutoCheckInfo& b) {
    return osprane::ReadField(a.SiteItem.SiteInfo.szAddress) ==
               osprane::ReadField(b.SiteItem.SiteInfo.szAddress) &&
           Code(a) == Code(b);
}

bool DvrDown(const CSiteAutoCheckInfo& site) {
    return site.nConnected == 0;
}

bool AnyVideoLoss(const CSiteAutoCheckInfo& site) {
    for (int32_t state : site.nCameraState)
        if (state == kCameraVideoLoss)
            return true;
    return false;
}

bool CloseEndedFaults(CSiteAutoCheckInfoList& history, const CSiteAutoCheckInfo& site, time_t now) {
    bool closed = false;
    for (CSiteAutoCheckInfo& record : history) {
        // Two down states are one ongoing fault although they may share no lost camera, so they
        // are passed over before the count.
        if (!IsOpen(record) || !SameSite(record, site) || (DvrDown(record) && DvrDown(site)))
            continue;
        int shared = 0;
        for (int c = 0; c < kCameras; ++c)
            shared += record.nCameraState[c] == kCameraVideoLoss && site.nCameraState[c] == kCameraVideoLoss;
        // One common lost camera keeps the record open: a record with 3 and 5 survives a result
        // with 5, while a result with only 7 closes it.
        if (shared == 0) {
            record.tAction = static_cast<int32_t>(now);
            closed = true;
        }
    }
    return closed;
}

Fault ClassifyFault(const CSiteAutoCheckInfoList& history, const CSiteAutoCheckInfo& site, bool firstLook) {
    const Fault continues = firstLook ? Fault::ContinuesFirstLook : Fault::Continues;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const CSiteAutoCheckInfo& record = *it;
        if (!SameSite(record, site))
            continue;
        // A closed newest record means there is no fault to continue, so older records are not
        // searched.
        if (!IsOpen(record))
            break;
        // A site that went from video loss to down starts a separate fault.
        if (DvrDown(site))
            return DvrDown(record) ? continues : Fault::New;
        int losses = 0;
        int differing = 0;
        for (int c = 0; c < kCameras; ++c) {
            const int32_t now = site.nCameraState[c];
            // A camera lost now but not in the record makes a new fault even when others are
            // shared: record 3 against result 3 and 5 gives New. Here now is a camera state, not a
            // time.
            if (now == kCameraVideoLoss && record.nCameraState[c] != now)
                return Fault::New;
            losses += now == kCameraVideoLoss;
            differing += record.nCameraState[c] != now;
        }
        if (losses > 0) {
            if (firstLook)
                return Fault::ContinuesFirstLook;
            // A fresh loss has already returned above, so what differs here is a camera no longer
            // in loss or another change: record 3 and 5 against result 5 gives Changed.
            return differing == 0 ? Fault::Continues : Fault::Changed;
        }
    }
    // With nothing to continue, the result alone decides between New and Normal.
    return DvrDown(site) || AnyVideoLoss(site) ? Fault::New : Fault::Normal;
}

ResultEffect ApplyCheckResult(CSiteAutoCheckInfo& site, CSiteAutoCheckInfoList& history, bool firstLook,
                              time_t now) {
    ResultEffect effect;
    // Closing comes first so that classification meets ended records as closed.
    effect.historyChanged = CloseEndedFaults(history, site, now);
    effect.fault = ClassifyFault(history, site, firstLook);
    effect.redraw = firstLook;
    switch (effect.fault) {
    case Fault::New: {
        site.tOccurrence = static_cast<int32_t>(now);
        if (!firstLook)
            site.tNotified = 0;
        CSiteAutoCheckInfo record = site;
        // The copy carries the occurrence time just stamped, but starts unnotified and, with
        // tAction 0, open, whatever times the site brought along.
        record.tNotified = 0;
        record.tAction = 0;
        history.push_back(record);
        effect.historyChanged = true;
        effect.redraw = true;
        break;
    }
    case Fault::ContinuesFirstLook:
        // After a restart the open record goes on; the row shows when this run first saw it.
        site.tOccurrence = static_cast<int32_t>(now);
        break;
    case Fault::Normal:
        site.tOccurrence = 0;
        site.tNotified = 0;
        effect.redraw = true;
        break;
    // The record is not updated, so later results are still compared with the camera states from
    // the fault's beginning.
    case Fault::Changed:
        effect.redraw = true;
        break;
    case Fault::Continues:
        break;
    }
    return effect;
}

void StampNotified(CSiteAutoCheckInfo& site, CSiteAutoCheckInfoList& history, time_t now) {
    site.tNotified = static_cast<int32_t>(now);
    // Records notified earlier keep their first time, from which PenaltyText counts the standard
    // hours.
    for (CSiteAutoCheckInfo& record : history)
        if (IsOpen(record) && record.tNotified == 0 && SameSite(record, site))
            record.tNotified = static_cast<int32_t>(now);
}

int StatePicture(const CSiteAutoCheckInfo& site) {
    if (DvrDown(site))
        return 2;
    return AnyVideoLoss(site) ? 1 : 0;
}

const char* CameraMark(int32_t state) {
    switch (state) {
    case kCameraOn:
        return "O";
    case kCameraVideoLoss:
        return "X";
    default:
        return "-";
    }
}

std::string VideoLossCameras(const CSiteAutoCheckInfo& site) {
    std::string numbers;
    for (int c = 0; c < kCameras; ++c) {
        if (site.nCameraState[c] != kCameraVideoLoss)
            continue;
        if (!numbers.empty())
            numbers += ',';
        // Cameras are shown counting from 1: lost indexes 2 and 4 give "3,5".
        numbers += std::to_string(c + 1);
    }
    return numbers;
}

std::string HistoryFaultText(const CSiteAutoCheckInfo& record) {
    if (DvrDown(record))
        return kDvrDown;
    std::string text = VideoLossCameras(record);
    if (!text.empty())
        text = text + " " + kCameraNumber;
    return text;
}

std::string MailErrorText(const CSiteAutoCheckInfo& site) {
    if (DvrDown(site))
        return kDvrDown;
    std::string text = VideoLossCameras(site);
    if (!text.empty())
        text = text + " " + kCameraNumber + " " + kVideoLoss;
    return text;
}

std::string MailSubject(const CSiteAutoCheckInfo& site) {
    return Code(site) + "[" + Name(site) + "] " + kReported;
}

// Shows the site's tOccurrence, so build the mail after ApplyCheckResult has stamped it and before
// a Normal result sets it to 0.
std::string MailBody(const CSiteAutoCheckInfo& site) {
    const std::string lines[][2] = {
        {kLabelCode, Code(site)},
        {kLabelName, Name(site)},
        {kLabelOccurred, CUtil::TimeStringGenerate(site.tOccurrence, TIME_FORMAT_MONTH_DAY)},
        {kLabelFault, MailErrorText(site)},
    };
    std::string body;
    for (const auto& [label, value] : lines) {
        if (!body.empty())
            body += '\n';
        body += label + " : " + value;
    }
    return body;
}

bool HasReportAddress(const tagSetupForQuillaComm& comm) {
    const std::string address = osprane::ReadField(comm.szReportMail);
    // The placeholder comes from freshly generated defaults, so a changed default is followed
    // without an edit here.
    tagSetupForQuillaComm defaults{};
    CUtil::GenerateDefaultCommConfig(&defaults);
    return !address.empty() && address != osprane::ReadField(defaults.szReportMail);
}

bool SaveErrorHistory(std::string_view dataFolder, const CSiteAutoCheckInfoList& history) {
    std::string bytes;
    bytes.reserve(history.size() * sizeof(CSiteAutoCheckInfo));
    // Records are stored as raw memory, one after the other, so the struct's layout is the file
    // format and changing it makes existing files no longer fit.
    for (const CSiteAutoCheckInfo& record : history)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return plat::ReplaceFileContents(FileIn(dataFolder, kHistoryFile), bytes, kOwnerOnlyMode);
}

} // namespace corvina
