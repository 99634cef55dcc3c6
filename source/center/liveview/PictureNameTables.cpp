#include "source/center/liveview/PictureNameTables.h"

#include <algorithm>

int CPictureNameTables::Add(int site, std::string_view name) {
    if (site < 0 || site >= kSites)
        return -1;
    name = name.substr(0, std::min(name.find('\0'), kNameBytes - 1));
    std::lock_guard guard(m_lock);
    SiteTable& table = m_sites[static_cast<size_t>(site)];
    const int slot = table.next;
    table.names[static_cast<size_t>(slot)].assign(name);
    table.next = (slot + 1) % kNamesPerSite;
    return slot;
}

std::string CPictureNameTables::Get(int site, int slot) const {
    if (site < 0 || site >= kSites || slot < 0 || slot >= kNamesPerSite)
        return {};
    std::lock_guard guard(m_lock);
    return m_sites[static_cast<size_t>(site)].names[static_cast<size_t>(slot)];
}
