/*
 * Loads and stores one atomic mask per site slot; bulk updates go slot by slot, so a concurrent
 * reader can meet new and old masks together.
 */
#include "source/center/liveview/RequestedLiveMasks.h"

#include "source/center/session/SiteSetupStore.h"

uint16_t CRequestedLiveMasks::Get(int slot) const {
    return slot >= 0 && slot < kMaxSiteContexts ? m_masks[size_t(slot)].load() : 0;
}

void CRequestedLiveMasks::Set(int slot, uint16_t mask) {
    if (slot >= 0 && slot < kMaxSiteContexts)
        m_masks[size_t(slot)].store(mask);
}

void CRequestedLiveMasks::ClearAll() {
    for (auto& mask : m_masks)
        mask.store(0);
}

void CRequestedLiveMasks::CopyFromSites() {
    // The top index is inclusive: 1 copies slots 0 and 1, -1 copies nothing.
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        m_masks[size_t(slot)].store(store ? store->m_wCameraMask1 : 0);
    }
}
