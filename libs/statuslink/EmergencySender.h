// What the site's state monitor needs of the emergency sender: the stations to alarm and a push
// of one record to all of them.
#pragma once

#include <cstdint>
#include <string_view>

class CEmergencyInfo;

namespace osprane {

class EmergencySender {
public:
    virtual ~EmergencySender() = default;
    virtual void AddCenter(std::string_view address, uint16_t port, int dialUp,
                           std::string_view phoneNumber) = 0;
    virtual void ClearCenters() = 0;
    // Queues a copy of the record for every station; 0, or 108 for a null record.
    virtual int Push(const CEmergencyInfo* record) = 0;
};

} // namespace osprane
