// One site's setup records as the client's windows read them: the hardware, AC and CC setup, the
// site's connection record, the camera masks the live view decodes, the site model and overlay
// flags from the login answer, and the PTZ table (Ptzspec.dat). One per site context.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CSiteSetupStore {
public:
    static constexpr size_t kHwSetupSize = 1444; // HWSetup.dat
    static constexpr size_t kAcSetupSize = 500;  // ACSetup.dat
    static constexpr size_t kPtzSpecSize = 2432; // Ptzspec.dat: 16 records of 152 bytes
    static constexpr int32_t kInitialSiteModel = 2000;

    CSiteSetupStore();
    virtual ~CSiteSetupStore();
    CSiteSetupStore(const CSiteSetupStore&) = delete;
    CSiteSetupStore& operator=(const CSiteSetupStore&) = delete;

    void ClearHwSetup();
    void ClearAcSetup();
    void ClearPtzSpec();
    // Each clears its block, then reads up to the block's size from the start of the file (a
    // shorter file leaves the rest zero) and marks the block loaded; false, with the block left
    // clear, when the file cannot be opened. Paths as the client builds them ('\' or '/').
    bool LoadHwSetup(std::string_view path);
    bool LoadAcSetup(std::string_view path);
    bool LoadPtzSpec(std::string_view path);
    // CC value := 0, then the first 4 bytes of the file; false when it cannot be opened.
    bool LoadCcSetup(std::string_view path);
    // Writes the hardware block whole (creating or truncating the file) and marks it loaded;
    // false, with nothing changed, when the file cannot be created.
    bool SaveHwSetup(std::string_view path);
    // Reads up to 100 bytes of the file into the Etc record of this store's site slot (that of
    // the top slot when the store is not on the stack); false when the file cannot be opened.
    bool LoadEtcSetup(std::string_view path);

    uint8_t m_bHwLoaded = 0;
    uint8_t m_bAcLoaded = 0;
    uint8_t m_abHwSetup[kHwSetupSize] = {};
    uint8_t m_abAcSetup[kAcSetupSize] = {};
    int32_t m_nCcValue = 0;
    std::unique_ptr<CSiteInfo> m_pSiteInfo; // allocated and zeroed when the context opens
    uint16_t m_wCameraMask1 = 0;            // set by the main window; read by the live view
    uint16_t m_wCameraMask2 = 0;
    int32_t m_nState = 0;
    int32_t m_nSiteModel = kInitialSiteModel; // "SiteModel" of the login answer
    uint8_t m_bOverlay = 0;                   // "IsOverlay" of the login answer
    uint8_t m_bOverlayKeyMissing = 0;
    uint8_t m_abPtzSpec[kPtzSpecSize] = {};
    uint8_t m_bEtcLoaded = 0;
};

// The site ID of the site the store holds; empty without a store or a site.
inline std::string StoreSiteId(const CSiteSetupStore* store) {
    return store && store->m_pSiteInfo ? SiteIdText(*store->m_pSiteInfo) : std::string();
}
