// The version gates of the remote setup pages: every page asks these, none compares version texts
// itself. Every gate reads the site's version text through the session's parse (number, PATCH
// level, ALPHA level), so "10.0" is newer than "4.025", with a level written apart from its word
// ("Patch 2") read as one written with it ("Patch2"); the gates that name a version as a bound keep
// that version itself on the old side.
#pragma once

#include <string_view>

// Named versions the pages test.
inline constexpr const char* kVersionHardware2 = "4.120 Alpha4";     // newer hardware and system pages
inline constexpr const char* kVersionAudio = "4.030";                // the Audio page exists
inline constexpr const char* kVersionLongBandwidth = "4.120 Alpha5"; // eight bandwidth entries
inline constexpr const char* kVersionDisplaySetup = "4.120 Patch2 Alpha4";
inline constexpr const char* kVersionOldTabs = "4.010 Patch 1"; // string 61211
inline constexpr const char* kVersionBackupSettings = "4.025";
inline constexpr const char* kVersionExtendedMotion = "4.120 Patch1 Alpha3"; // Camera.ini, ranges
inline constexpr const char* kVersionAnalytics = "4.120 Patch2";             // guard, ruler, zone, text files

// The site is the required version or newer (false for a text the parse does not know).
bool IsSiteVersionAtLeast(std::string_view site, std::string_view required);
// The site is newer than bound.
bool IsSiteVersionAbove(std::string_view site, std::string_view bound);
// The site is bound or older, or its version is not known.
bool IsSiteVersionAtMost(std::string_view site, std::string_view bound);
// The site is older than bound, or its version is not known.
bool IsSiteVersionBelow(std::string_view site, std::string_view bound);
