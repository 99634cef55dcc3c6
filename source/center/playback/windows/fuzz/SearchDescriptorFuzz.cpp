// A site set's descrpt.ini as peers' backup notices leave it, read as the search panel's source
// dialog reads it. The first byte picks the zone the times are shown in: none (an unread site
// record) or one taken from the next bytes as a site record holds it; the rest is the file.
// Whatever the file holds, the periods are at most kMaxPeriods, each row listed reads its texts on
// its own (the first row's are the list's) and no row past the list does.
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
    // Every row listed reads its texts on its own, the first row's as the list has them; none past
    // the list does.
    std::string history = "unchanged", camera = "unchanged";
    const bool first = search_source::ReadSectionTexts(file.string(), 0, tz, &history, &camera);
    Require(first == !list.periods.empty());
    if (first)
        Require(history == list.history && camera == list.camera);
    else
        Require(history == "unchanged" && camera == "unchanged" && list.history.empty() &&
                list.camera.empty());
    const int rows = static_cast<int>(list.periods.size());
    if (rows > 1)
        Require(search_source::ReadSectionTexts(file.string(), rows - 1, tz, &history, &camera));
    Require(!search_source::ReadSectionTexts(file.string(), rows, tz, &history, &camera));
    return 0;
}
