// Connected.dat: the note a station leaves in a site's folder, and uploads to the site, when its
// user has logged in: which station (its IP address) and which user connected. An INI-style file
// (every line hex-coded) with one section "updated".
#pragma once

#include <string>
#include <string_view>

class CConnectedFile {
public:
    static constexpr const char* kFileName = "Connected.dat";
    static constexpr const char* kSection = "updated";
    static constexpr const char* kAddressKey = "ip";
    static constexpr const char* kUserKey = "username";

    // Replaces folder's Connected.dat (folder as the client builds it, '\' or '/', with or without
    // its trailing separator) with the two values; false when it could not be written.
    static bool Write(std::string_view folder, std::string_view stationAddress, std::string_view userName);
    // This station's address as the site sees it: the first IPv4 address of the host's name, in
    // dotted decimal; empty when the name has none.
    static std::string LocalStationAddress();
};
