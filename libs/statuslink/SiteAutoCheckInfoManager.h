// Loaders of the site lists, the monitor's check list and its error history. Every file holds
// whole records back to back without a header; a shorter rest at the end is ignored.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

class CSiteAutoCheckInfoManager {
public:
    // A file holding more records than this is read up to this many.
    static constexpr size_t kMaxRecords = 65536;

    CSiteAutoCheckInfoManager() = default;
    virtual ~CSiteAutoCheckInfoManager() = default;

    // Appends the sites of a file to the list (groups are left out). A non-empty file name
    // ("\data\CList.dat") names a file of check records below the installation folder; otherwise
    // kind 1 reads the LAN list and kind 2 the dial-up list of the data folder. 1 when the file
    // could be opened, else 0 (also for another kind without a name).
    static int LoadToSiteInfo(CSiteAutoCheckInfoList* list, uint8_t kind, std::string_view fileName);
    // The value in cflist.dat; 0 when it is missing or shorter than 4 bytes.
    static int IsConvertedSiteList();
    // All 224 bytes zero, the camera states 4; nothing for null.
    static void InitCheckInfo(CSiteAutoCheckInfo* info);
    // The monitor's check list (CList.dat of the data folder).
    static int GetLoadedCheckListFile(CSiteAutoCheckInfoList* list);
    // Appends every record of ErrHis.dat; nothing for null or a missing file.
    static void LoadToErrHistory(CSiteAutoCheckInfoList* list);

    // The data folder of the station programs: the client's installation folder followed by
    // "\SETUPD\" in the Mirenko edition, else by "\data\".
    static std::string DataFolder();
};
