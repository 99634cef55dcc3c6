// Bytes as a site pushes them to the emergency-connect port, in the pieces the first bytes give:
// the gatherer takes at most one record, and the record's texts and times read within their
// fields whatever the bytes hold.
#include "source/center/common/EmergencyRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CEmergencyRecordGatherer gatherer;
    size_t at = 0;
    while (at < size) {
        const size_t piece = 1 + data[at] % 64;
        const size_t n = piece < size - at ? piece : size - at;
        const size_t taken = gatherer.Feed(data + at, n);
        if (taken > n || gatherer.Received() > kEmergencyRecordSize)
            std::abort();
        at += n;
    }
    const EMERGENCY_RECORD& record = gatherer.Record();
    size_t length = RecordText(record.szSiteID).size() + RecordText(record.szAddress).size() +
                    RecordText(record.szStationAddress).size() + RecordText(record.szDrive).size() +
                    RecordText(record.szSetFolder).size() + RecordText(record.szSiteCode).size() +
                    RecordText(record.szSiteAddress).size() + RecordText(record.szLocation).size();
    if (length > kEmergencyRecordSize)
        std::abort();
    CVTime time;
    if (ReadRecordTime(record.start, time) &&
        (time.GetCSecPDay() < 0 || time.GetCSecPDay() >= CVTime::kCSecPerDay))
        std::abort();
    return 0;
}
