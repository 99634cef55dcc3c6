// The alarm monitor's own files and the client's list it reads: its settings (EmergencySetup.dat),
// a pid file, the text of the log-size edit and the LAN site list whose sites' alarms it takes
// (LSiteCInfo.dat). The first byte picks which, the rest is the file or the text. Whatever the
// bytes, each is read or refused without harm, and the settings saved read back the same.
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/alarmmonitor/SiteHandOver.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

void FuzzSetup(const uint8_t* data, size_t size) {
    const fs::path file = FuzzFolder() / "EmergencySetup.dat";
    if (!WriteInput(file, data, size))
        return;
    sirenta::tagEmergencySetup setup{};
    const sirenta::SetupLoad load = sirenta::LoadSetup(file, setup);
    if (size < sizeof setup) {
        const sirenta::tagEmergencySetup defaults = sirenta::DefaultSetup();
        Require(load == sirenta::SetupLoad::Short && std::memcmp(&setup, &defaults, sizeof setup) == 0);
    } else {
        Require(load == sirenta::SetupLoad::Read && std::memcmp(&setup, data, sizeof setup) == 0);
    }
    const fs::path back = FuzzFolder() / "EmergencySetup.back";
    Require(sirenta::SaveSetup(back, setup));
    sirenta::tagEmergencySetup again{};
    Require(sirenta::LoadSetup(back, again) == sirenta::SetupLoad::Read);
    Require(std::memcmp(&again, &setup, sizeof setup) == 0);
}

void FuzzPidFile(const uint8_t* data, size_t size) {
    const fs::path file = FuzzFolder() / "Emergency.pid";
    if (!WriteInput(file, data, size))
        return;
    const auto title = sirenta::ReadPidFile(file);
    Require(title.has_value() && title->size() <= size && title->find('\0') == std::string::npos);
    Require(std::memcmp(title->data(), data, title->size()) == 0);
}

void FuzzLogSizeText(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = sirenta::ParseLogSizeText(text);
    if (value)
        Require(*value >= sirenta::kMinLogSize && *value <= sirenta::kMaxLogSize &&
                std::isdigit(static_cast<unsigned char>(text.front())));
}

void FuzzSiteList(const uint8_t* data, size_t size) {
    FuzzFolder(); // sets the station root
    const fs::path folder = fs::path(std::getenv("DIZUDE_HOME")) / "data";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!WriteInput(folder / "LSiteCInfo.dat", data, size))
        return;
    const auto sites = sirenta::ListedSites();
    Require(sites.size() <= size / sizeof(CSiteItem));
    for (const auto& site : sites)
        Require(site.address.size() <= sizeof(CSiteInfo::szAddress) &&
                site.siteId.size() <= sizeof(CSiteInfo::szSiteID));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzSetup, FuzzPidFile, FuzzLogSizeText, FuzzSiteList};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
