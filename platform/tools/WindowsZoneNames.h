// The Windows names of this machine's zone, as sites and stored files carry them in their
// time-zone records ("Eastern Standard Time", "Eastern Daylight Time"): the zone's IANA name
// (TZ, else the /etc/localtime link) turned into its Windows zone through the standard zone-name
// mapping that ICU keeps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct WindowsZoneNames {
    std::string standard; // StandardName of the record
    std::string daylight; // DaylightName of the record
};

// The IANA name of this machine's zone: TZ when it is set (a leading ':' and any folder up to
// "zoneinfo/" dropped), else the target of /etc/localtime below a zoneinfo folder. Empty when
// neither names a zone (a TZ rule such as "EST5EDT,M3.2.0,M11.1.0" comes back as it is; the
// mapping then lacks it).
std::string StationZoneName();
// The same from the given TZ value (nothing: unset) and link, for tests.
std::string ZoneNameFrom(const char* tz, const std::filesystem::path& localtimeLink);

// The Windows names of an IANA zone, aliases included ("US/Eastern"); nothing for a zone the
// mapping lacks. The standard name is the Windows zone's own name; the daylight name is that name
// with "Standard" read as "Daylight", as Windows names them, also for a zone without daylight
// saving ("Tokyo Daylight Time").
std::optional<WindowsZoneNames> WindowsNamesOfZone(std::string_view ianaName);

} // namespace plat
