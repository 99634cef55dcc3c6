// The names of the current-screen pictures that the LAN command link stored for each site slot:
// 20 names per slot, reused round robin, each at most 127 bytes. The link writes a name and tells
// the main window its picture slot (message 9026); the window reads the name when it gets to the
// message, so a slot keeps its name for the next 19 pictures of that site.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>

class CPictureNameTables {
public:
    static constexpr int kSites = 16;
    static constexpr int kNamesPerSite = 20;
    // A name field of 128 bytes holds 127 and its terminating zero.
    static constexpr size_t kNameBytes = 128;

    // Stores the name (cut at its first zero byte and at 127 bytes) in the site's next slot and
    // answers that slot 0..19; -1 for a site outside 0..15, where nothing is stored.
    int Add(int site, std::string_view name);
    // The name of the site's slot; empty for an unused slot or an index outside the tables.
    std::string Get(int site, int slot) const;

private:
    struct SiteTable {
        std::array<std::string, kNamesPerSite> names;
        int next = 0;
    };
    // The link writes on its thread while the main window reads.
    mutable std::mutex m_lock;
    std::array<SiteTable, kSites> m_sites;
};

// The camera number that a received current-screen picture's name carries: the two digits six
// places before its first "."; -1 for a name without a "." or too short to hold them.
int CameraOfPictureName(std::string_view name);
