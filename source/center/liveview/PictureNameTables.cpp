/*
 * Keeps recent picture names per site in a ring, where Add returns the slot that Get later takes,
 * and reads camera numbers out of such names.
 */
#include "source/center/liveview/PictureNameTables.h"

#include <algorithm>
#include <cctype>

int CPictureNameTables::Add(int site, std::string_view name) {
    if (site < 0 || site >= kSites)
        return -1;
    // Without a zero byte find gives npos, and the minimum falls to 127.
    name = name.substr(0, std::min(name.find('\0'), kNameBytes - 1));
    std::lock_guard guard(m_lock);
    SiteTable& table = m_sites[static_cast<size_t>(site)];
    const int slot = table.next;
    table.names[static_cast<size_t>(slot)].assign(name);
    // After slot 19 comes slot 0, overwriting the oldest name.
    table.next = (slot + 1) % kNamesPerSite;
    return slot;
}

std::string CPictureNameTables::Get(int site, int slot) const {
    if (site < 0 || site >= kSites || slot < 0 || slot >= kNamesPerSite)
        return {};
    std::lock_guard guard(m_lock);
    return m_sites[static_cast<size_t>(site)].names[static_cast<size_t>(slot)];
}

int CameraOfPictureName(std::string_view name) {
    const size_t dot = name.find('.');
    // The two digits stand six places before the dot: a shorter name holds none.
    if (dot == std::string_view::npos || dot < 6)
        return -1;
    // In "ab07cdef.jpg" the dot is at 8, so positions 2 and 3 give camera 7.
    const char hi = name[dot - 6];
    const char lo = name[dot - 5];
    if (!std::isdigit(static_cast<unsigned char>(hi)) || !std::isdigit(static_cast<unsigned char>(lo)))
        return -1;
    return (hi - '0') * 10 + (lo - '0');
}
