// Builds a temporary catalogue of playback sources: site folders with their vsinfo.vif and the
// recording periods of their descrpt.ini, under drive C of a temporary station.
#pragma once

#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VTime.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace source_tree {

struct PeriodSpec {
    CVTime start;
    CVTime end;
    std::string siteCode;
    std::string location;
    std::string ip;
    std::string history;
    std::string camera;
};

class Tree {
public:
    explicit Tree(const testing_support::TempStation&) {
        std::filesystem::create_directories(LocalFilePath("C:\\"));
    }

    // A site folder under a kind folder; freeText or siteName null: no vsinfo.vif. The zone is
    // written into the record when given.
    void AddSite(const std::string& folder, const std::string& name, const char* freeText,
                 const char* siteName, const TIME_ZONE_INFORMATION* tz = nullptr) {
        const std::string site = folder + "\\" + name;
        std::filesystem::create_directories(LocalFilePath(site));
        if (!freeText || !siteName)
            return;
        tagVDBSITEINFORMATION_2_1 record{};
        std::strncpy(record.szFreeText, freeText, sizeof record.szFreeText - 1);
        std::strncpy(record.szSiteName, siteName, sizeof record.szSiteName);
        if (tz)
            record.TimeZone = *tz;
        CVIFManager vif;
        ASSERT_EQ(vif.WriteVIF(LocalFilePath(site + "\\vsinfo.vif").string().c_str(), &record), 1);
    }

    void AddFile(const std::string& path, const std::string& bytes) {
        const std::filesystem::path local = LocalFilePath(path);
        std::filesystem::create_directories(local.parent_path());
        std::ofstream(local, std::ios::binary) << bytes;
    }

    // Appends section "<index>" to a descrpt.ini.
    void AddPeriod(const std::string& path, int index, const PeriodSpec& p) {
        const std::filesystem::path local = LocalFilePath(path);
        std::filesystem::create_directories(local.parent_path());
        CIniStore ini(local.string());
        ini.ReadFile();
        const std::string s = std::to_string(index);
        ini.SetValueInt(s, "startday", p.start.GetTotalDay(), true);
        ini.SetValueInt(s, "startsec", p.start.GetCSecPDay(), true);
        ini.SetValueInt(s, "endday", p.end.GetTotalDay(), true);
        ini.SetValueInt(s, "endsec", p.end.GetCSecPDay(), true);
        ini.SetValue(s, "sitecode", p.siteCode, true);
        ini.SetValue(s, "location", p.location, true);
        ini.SetValue(s, "ip", p.ip, true);
        ini.SetValue(s, "history", p.history, true);
        ini.SetValue(s, "camera", p.camera, true);
        ASSERT_TRUE(ini.WriteFile());
    }
};

} // namespace source_tree
