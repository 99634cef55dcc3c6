// The main window's requested live masks: per site slot, the cameras whose live video was last
// asked of that site (bit n: camera n+1). The user-interface thread writes them; the live decode
// thread reads them for every frame, so each is an atomic word.
#pragma once

#include "source/center/session/SiteContext.h"

#include <array>
#include <atomic>
#include <cstdint>

class CRequestedLiveMasks {
public:
    // 0 for a slot outside 0..15.
    uint16_t Get(int slot) const;
    // Does nothing for a slot outside 0..15.
    void Set(int slot, uint16_t mask);
    void ClearAll();
    // Every open slot 0..g_nSiteTop asks for its site's selected cameras (0 for a slot without a
    // store); the slots above keep theirs.
    void CopyFromSites();

private:
    std::array<std::atomic<uint16_t>, kMaxSiteContexts> m_masks{};
};
