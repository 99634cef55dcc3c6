// The current site's connection and hardware facts, read from its session and store.
#include "source/center/session/CurrentSite.h"

#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstddef>

namespace {

// Hardware record offsets (HWSetup.dat).
constexpr size_t kHwSensorInUse = 736;

// The cameras of each site model; every other model word has sixteen.
struct ModelCameras {
    int model;
    // Bit n stands for camera n + 1, so 0x003F in the row for 1006 means cameras 1 to 6.
    uint16_t mask;
};
constexpr ModelCameras kModelCameras[] = {
    {1004, 0x000F}, {1006, 0x003F}, {1008, 0x00FF}, {1010, 0x03FF}, {1016, 0xFFFF},
};

} // namespace

namespace currentsite {

bool IsSessionConnected() {
    return g_pCurSession && g_pCurSession->IsConnected();
}

int SiteModel() {
    return g_pCurSiteStore ? g_pCurSiteStore->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
}

WORD PresentCameraMask() {
    return PresentCameraMask(g_pCurSiteStore);
}

// A null store gives 0, no cameras. The high nibble is ignored: with 0x01 at index 2 and 0x10 at
// index 3 the mask is 0x0004.
WORD PresentCameraMask(const CSiteSetupStore* store) {
    WORD mask = 0;
    if (store)
        for (int n = 0; n < 16; ++n)
            if (store->m_abHwSetup[n] & 0x0F)
                mask |= static_cast<WORD>(1u << n);
    return mask;
}

// The range test comes before the read, because the sixteen sensor bytes sit inside a larger
// record: index 3 reads byte 739, and index 16 would read past the sensor bytes.
bool IsSensorInstalled(int index) {
    return g_pCurSiteStore && index >= 0 && index < 16 &&
           g_pCurSiteStore->m_abHwSetup[kHwSensorInUse + index] != 0;
}

bool IsOutputInstalled(int index) {
    return g_pCurSiteStore && index >= 0 && index < 16 && g_pCurSiteStore->m_abAcSetup[index] != 0;
}

bool HasSixteenOutputs() {
    return HasSixteenOutputs(g_pCurSiteStore);
}

// Just the value 1 counts; another value, or no store, answers false.
bool HasSixteenOutputs(const CSiteSetupStore* store) {
    return store && store->m_nCcValue == 1;
}

uint16_t ModelCameraMask(int model) {
    for (const ModelCameras& row : kModelCameras)
        if (row.model == model)
            return row.mask;
    // A model without a row counts as fully fitted, so no camera is masked off for it.
    return 0xFFFF;
}

} // namespace currentsite
