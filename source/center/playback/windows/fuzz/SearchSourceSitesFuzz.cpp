// The site folders of a playback source kind as the source dialog finds them: the input is a
// script that makes the kind folder's entries (site folders with a vsinfo.vif of the input's bytes,
// a whole site record with the input's texts, none, or a folder of another kind or an AVI export;
// plain files beside them). Whatever the folder holds, every site folder is listed once with its
// own name, the others never, and a site's line is its folder name or ends with it.
#include "platform/storerecords/StoreRecords.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/common/AppUtil.h"
#include "source/center/playback/windows/SearchSourceCatalog.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;
using fuzz_support::Script;

constexpr const char* kKindFolder = "C:\\Vdb\\BACKUP";
constexpr const char* kNames[] = {"SITE",      "Depot",        "AVI_01", "avi",
                                  "NOWSCREEN", "DIZUDESEARCH", "x y",    "Site.2"};

std::string NameOf(Script& script) {
    std::string name = kNames[script.Byte() % std::size(kNames)];
    name += std::to_string(script.Byte() % 4);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::FuzzFolder();
    Script script(data, size);
    const fs::path local = LocalFilePath(kKindFolder);
    std::error_code ec;
    fs::remove_all(local, ec);
    fs::create_directories(local, ec);
    std::set<std::string> sites;
    for (int n = script.Byte() % 8; n > 0; --n) {
        const std::string name = NameOf(script);
        const uint8_t how = script.Byte();
        if (how % 4 == 3) {
            fuzz_support::WriteInput(local / name, data, 0);
            continue;
        }
        fs::create_directories(local / name, ec);
        if (!fs::is_directory(local / name, ec))
            continue; // a file of that name came first
        if (!search_source::IsSkippedFolder(name))
            sites.insert(name);
        const fs::path vif = local / name / "vsinfo.vif";
        if (how % 4 == 1) {
            std::vector<uint8_t> bytes(script.Word(2) % 4096);
            script.Bytes(bytes.data(), bytes.size());
            fuzz_support::WriteInput(vif, bytes.data(), bytes.size());
        } else if (how % 4 == 2) {
            tagVDBSITEINFORMATION_2_1 record{};
            script.Bytes(record.szSiteName, sizeof record.szSiteName);
            script.Bytes(record.szFreeText, sizeof record.szFreeText);
            CVIFManager writer;
            writer.WriteVIF(vif.string().c_str(), &record);
        }
    }
    const std::vector<search_source::SiteFolder> found = search_source::ScanSites(kKindFolder);
    std::set<std::string> listed;
    for (const search_source::SiteFolder& site : found) {
        Require(listed.insert(site.folderName).second);
        Require(sites.count(site.folderName) == 1);
        const std::string& line = site.displayText;
        Require(line == site.folderName || (line.size() >= site.folderName.size() + 3 &&
                                            line.compare(line.size() - site.folderName.size() - 3,
                                                         std::string::npos, " : " + site.folderName) == 0));
    }
    Require(listed == sites);
    return 0;
}
