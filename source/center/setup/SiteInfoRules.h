// The server information page's record: the fields as the controls hold them (bytes in the
// site's code page), built into and read from tagSYS_INFO within each field's bound; and the
// message ids that depend on the OEM variant.
#pragma once

#include "source/center/setup/SetupRecords.h"

#include <string>

struct SiteInfoFields {
    std::string id, serverName, location, model, distributor, saleDate, other, note;
    bool cameraBar = false, sensorBar = false, controlBar = false, motionGrid = false, jpeg = false,
         searchTip = false;
};

// The edit limits of the fields.
inline constexpr size_t kSiteIdLimit = 7;
inline constexpr size_t kServerNameLimit = 31;
inline constexpr size_t kLongFieldLimit = 40;
inline constexpr size_t kShortFieldLimit = 20;
inline constexpr size_t kNoteLimit = 1000;

// A zeroed record filled from the fields: each text cut at its limit and NUL-terminated, each
// switch 1 or 0, offset 1181 set to 1.
tagSYS_INFO BuildSysInfo(const SiteInfoFields& fields);
// The fields of a record, each text read within its field.
SiteInfoFields ReadSysInfo(const tagSYS_INFO& record);
// The text of a failed Set Time by OEM variant.
uint32_t SetTimeFailureStringId(int oem);
// The refusal of a Send on a session an emergency alarm connected, by OEM variant; 0 for variant
// 202, which may send.
uint32_t EmergencyRefusalStringId(int oem);
