/*
 * Passes a chosen site to another program and reads the list of sites the station knows.
 * HandOverSite takes its steps in a fixed order: the record is written first, because the outcome
 * of that write decides the extra text, and only then is the target activated or started. A
 * missing site or a failed write does not stop the hand-over; the target is then called with empty
 * extra text.
 */
#include "programs/alarmmonitor/SiteHandOver.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "libs/statuslink/Util.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <string_view>

namespace sirenta {

std::filesystem::path ConnectFilePath(HandOverTarget target, const std::string& installFolder) {
    return plat::ResolvePath(installFolder + (target == HandOverTarget::Client ? "\\CenterDConnect.dat"
                                                                               : "\\CorvinaDConnect.dat"));
}

// The text keeps its backslashes, where ConnectFilePath resolves them into a path. The edition
// changes the client's file only.
std::string TargetPidFile(HandOverTarget target, const std::string& installFolder, bool mirenko) {
    if (target == HandOverTarget::StatusMonitor)
        return installFolder + "\\Corvina.pid";
    return installFolder + (mirenko ? "\\SETUPD\\pid.dat" : "\\data\\pid.dat");
}

// The struct's bytes are the file format, so a change to CSiteInfo's layout changes the file.
bool WriteConnectFile(const std::filesystem::path& path, const CSiteInfo& site) {
    return plat::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(&site), sizeof site), 0600);
}

std::string PrepareHandOver(const CSiteInfo* site, const std::filesystem::path& connectFile) {
    if (site && WriteConnectFile(connectFile, *site))
        return " /D";
    return {};
}

int HandOverSite(HandOverTarget target, const CSiteInfo* site, const std::string& installFolder,
                 bool mirenko) {
    const std::string extra = PrepareHandOver(site, ConnectFilePath(target, installFolder));
    const std::string pidFile = TargetPidFile(target, installFolder, mirenko);
    return target == HandOverTarget::Client ? CUtil::ExcuteCenter(pidFile, extra)
                                            : CUtil::ExcuteCorvina(pidFile, extra);
}

std::vector<osprane::ListedSite> ListedSites() {
    CSiteAutoCheckInfoList sites;
    CSiteAutoCheckInfoManager::LoadToSiteInfo(&sites, 1, "");
    std::vector<osprane::ListedSite> listed;
    for (const CSiteAutoCheckInfo& site : sites)
        listed.push_back({osprane::ReadField(site.SiteItem.SiteInfo.szAddress),
                          osprane::ReadField(site.SiteItem.SiteInfo.szSiteID)});
    return listed;
}

} // namespace sirenta
