/*
 * Reduces a TZ value or a symlink target to a bare IANA name, and separately asks ICU for the
 * Windows zone of such a name and derives both record names from that one answer. A name that
 * cannot be found stays an empty string in the first half, which the second half answers with
 * nothing. The lookup keeps its last question and answer in function statics behind a mutex, so
 * concurrent callers take turns.
 */
#include "platform/tools/WindowsZoneNames.h"

#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

namespace plat {
namespace {

constexpr std::string_view kZoneFolder = "zoneinfo/";
constexpr size_t kMaxZoneName = 128; // far beyond the longest IANA or Windows zone name

// Windows zones whose names in the record are not the zone's own name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kRecordNames = {{
    {"UTC", "Coordinated Universal Time"},
}};

// The zone below a zoneinfo folder ("/usr/share/zoneinfo/posix/Europe/Berlin": "Europe/Berlin").
std::string BelowZoneFolder(std::string name) {
    const size_t at = name.rfind(kZoneFolder);
    if (at == std::string::npos)
        return name;
    name.erase(0, at + kZoneFolder.size());
    for (std::string_view variant : {"posix/", "right/"})
        if (name.compare(0, variant.size(), variant) == 0)
            name.erase(0, variant.size());
    return name;
}

} // namespace

std::string ZoneNameFrom(const char* tz, const std::filesystem::path& localtimeLink) {
    // A set TZ decides alone: even an empty one returns here, and the link is not read.
    if (tz) {
        std::string name = tz;
        if (!name.empty() && name.front() == ':')
            name.erase(0, 1);
        return BelowZoneFolder(std::move(name));
    }
    std::error_code ec;
    // The error-code form turns a missing link, or a plain file in its place, into an empty name
    // instead of an exception.
    const std::filesystem::path target = std::filesystem::read_symlink(localtimeLink, ec);
    if (ec)
        return {};
    const std::string text = target.string();
    // BelowZoneFolder returns a text without the folder unchanged, so a foreign link target must
    // be rejected here.
    return text.find(kZoneFolder) == std::string::npos ? std::string() : BelowZoneFolder(text);
}

std::string StationZoneName() {
    return ZoneNameFrom(std::getenv("TZ"), "/etc/localtime");
}

std::optional<WindowsZoneNames> WindowsNamesOfZone(std::string_view ianaName) {
    // The bound keeps the conversion below inside its fixed buffer.
    if (ianaName.empty() || ianaName.size() >= kMaxZoneName)
        return std::nullopt;
    for (char c : ianaName)
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt; // zone names are ASCII; ICU's invariant conversion needs that
    // One zone at a time is asked for, over and over: the last answer is kept.
    static std::mutex lock;
    static std::string lastZone;
    static std::optional<WindowsZoneNames> lastNames;
    std::lock_guard guard(lock);
    // A zone without a mapping is remembered too, so this may return nothing.
    if (!lastZone.empty() && lastZone == ianaName)
        return lastNames;

    std::array<UChar, kMaxZoneName> id{};
    u_charsToUChars(ianaName.data(), id.data(), static_cast<int32_t>(ianaName.size()));
    std::array<UChar, kMaxZoneName> windows{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucal_getWindowsTimeZoneID(id.data(), static_cast<int32_t>(ianaName.size()), windows.data(),
                                  static_cast<int32_t>(windows.size()), &status);
    std::optional<WindowsZoneNames> names;
    if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(windows.size())) {
        std::string zone(static_cast<size_t>(length), '\0');
        u_UCharsToChars(windows.data(), zone.data(), length);
        WindowsZoneNames found{zone, zone};
        for (const auto& [windowsZone, recordName] : kRecordNames)
            if (zone == windowsZone)
                found = {std::string(recordName), std::string(recordName)};
        // "Coordinated Universal Time" has no "Standard", so its two names stay equal.
        if (const size_t at = found.daylight.find("Standard"); at != std::string::npos)
            found.daylight.replace(at, 8, "Daylight");
        names = std::move(found);
    }
    lastZone = std::string(ianaName);
    lastNames = names;
    return names;
}

} // namespace plat
