// Handing an alarm's site to the client (Zuzera) or to the site status monitor (Corvina): the
// site's 92-byte record goes whole into the target's connect file beside the client, and the
// target is activated when it runs, else started with " /D" so it connects to the site in the file.
// The record holds the site's password: the file is readable by its owner only.
#pragma once

#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/SiteRecords.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sirenta {

enum class HandOverTarget { Client, StatusMonitor };

// The connect file and the pid file of the target below the install folder: CenterDConnect.dat
// and data\pid.dat (SETUPD\pid.dat in the Mirenko edition) for the client, CorvinaDConnect.dat and
// Corvina.pid for the status monitor.
std::filesystem::path ConnectFilePath(HandOverTarget target, const std::string& installFolder);
std::string TargetPidFile(HandOverTarget target, const std::string& installFolder, bool mirenko);

// Replaces the connect file with the record, whole, mode 0600; false when it could not be written.
bool WriteConnectFile(const std::filesystem::path& path, const CSiteInfo& site);

// Writes the record (when there is one) and answers the extra command-line text for the target:
// " /D" when the file was written, else empty.
std::string PrepareHandOver(const CSiteInfo* site, const std::filesystem::path& connectFile);

// The whole hand-over: prepares it, then activates or starts the target. Answers what the
// station's starter answered (1 activated or started, 0 not).
int HandOverSite(HandOverTarget target, const CSiteInfo* site, const std::string& installFolder,
                 bool mirenko);

// The sites in the client's LAN site list (LSiteCInfo.dat), address and site ID: the sites whose
// alarms the monitor takes, each under its own ID. Read afresh at each call, so an address book
// edited meanwhile counts at once.
std::vector<osprane::ListedSite> ListedSites();

} // namespace sirenta
