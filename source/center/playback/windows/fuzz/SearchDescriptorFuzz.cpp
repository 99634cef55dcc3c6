// A site set's descrpt.ini as peers' backup notices leave it, read as the search panel's source
// dialog reads it. The first byte picks the zone the times are shown in: none (an unread site
// record) or one taken from the next bytes as a site record holds it; the rest is the file.
// Whatever the file holds, the periods are at most kMaxPeriods, and the first section's texts are
// the ones read on their own.
#include "source/center/playback/windows/SearchSourceCatalog.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    TIME_ZONE_INFORMATION zone{};
    const TIME_ZONE_INFORMATION* tz = nullptr;
    size_t at = 1;
    if (data[0] & 1) {
        if (size < at + sizeof zone)
            return 0;
        std::memcpy(&zone, data + at, sizeof zone);
        at += sizeof zone;
        tz = &zone;
    }
    static const fs::path file = fuzz_support::FuzzFolder() / "descrpt.ini";
    if (!fuzz_support::WriteInput(file, data + at, size - at))
        return 0;

    const search_source::PeriodList list = search_source::ReadPeriods(file.string(), tz);
    Require(list.read && list.periods.size() <= size_t(search_source::kMaxPeriods));
    std::string history = "unchanged", camera = "unchanged";
    if (search_source::ReadSectionTexts(file.string(), 0, tz, &history, &camera)) {
        if (!list.periods.empty())
            Require(history == list.history && camera == list.camera);
    } else {
        Require(history == "unchanged" && camera == "unchanged" && list.history.empty() &&
                list.camera.empty());
    }
    Require(
        !search_source::ReadSectionTexts(file.string(), search_source::kMaxPeriods, tz, &history, &camera));
    return 0;
}
