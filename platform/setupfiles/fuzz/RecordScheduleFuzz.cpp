// A record schedule or holiday file as a site folder gives it: whatever the bytes, each reader
// either refuses them and keeps what it held, or takes them so that saving gives a file that
// reads back to the same bytes (the schedule's saved bytes are the file itself).
#include "platform/setupfiles/RecordSchedule.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CSRecordSchedule schedule;
    schedule.SetTimeZone(1, 2, 3, 77);
    const std::string before = schedule.ToBytes();
    if (!schedule.FromBytes(bytes)) {
        if (schedule.ToBytes() != before)
            std::abort(); // a refusal changed the schedule
    } else if (schedule.ToBytes() != bytes) {
        std::abort(); // an accepted file is canonical
    }

    CHolidayManager holidays;
    holidays.Insert(tagHOLIDAY{2024, 2, 29, {}}, 2);
    const std::string heldBefore = holidays.ToBytes();
    if (!holidays.FromBytes(bytes)) {
        if (holidays.ToBytes() != heldBefore)
            std::abort();
        return 0;
    }
    const std::string saved = holidays.ToBytes();
    if (saved.size() != size)
        std::abort();
    CHolidayManager again;
    if (!again.FromBytes(saved) || again.ToBytes() != saved)
        std::abort();
    return 0;
}
