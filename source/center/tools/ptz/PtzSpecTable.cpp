/*
 * Holds the 16 records of a site's file and derives one panel state from the record of a chosen
 * camera. LoadCameraPtzSpec builds the path, lets the store read the file, then passes the store's
 * block to SetSpec, or calls ResetSpec when the read fails.
 */
#include "source/center/tools/ptz/PtzSpecTable.h"

#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <string>

// SetSpec accepts only an array of exactly kPtzSpecFileSize bytes, so the two sizes must agree.
static_assert(CSiteSetupStore::kPtzSpecSize == kPtzSpecFileSize, "the store's PTZ block is the whole file");

CPtzSpecTable::CPtzSpecTable() : m_pPanelState(std::make_unique<CPtzPanelState>()) {}

CPtzSpecTable::~CPtzSpecTable() = default;

void CPtzSpecTable::SetSpec(int camera, const uint8_t (&image)[kPtzSpecFileSize]) {
    std::memcpy(m_aSpec, image, sizeof m_aSpec);
    // Cameras are 0-based here: 15 is the last with a record, and 16 takes the defaults.
    if (const tagPTZ_SPEC* record = GetSpecRecord(camera))
        m_pPanelState->LoadSpec(*record, camera);
    else
        m_pPanelState->SetDefaults();
}

void CPtzSpecTable::ResetSpec() {
    m_pPanelState->SetDefaults();
}

CPtzPanelState* CPtzSpecTable::GetPanelState(int /*camera*/) {
    return m_pPanelState.get();
}

const tagPTZ_SPEC* CPtzSpecTable::GetSpecRecord(int camera) const {
    if (camera < 0 || camera >= kPtzCameras)
        return nullptr;
    return &m_aSpec[camera];
}

bool LoadCameraPtzSpec(CSiteSetupStore& store, std::string_view siteFolder, int camera,
                       CPtzSpecTable& table) {
    std::string path(siteFolder);
    // An empty folder also gets a separator, giving "\PtzSpec.dat".
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += "PtzSpec.dat";
    if (!store.LoadPtzSpec(path)) {
        table.ResetSpec();
        return false;
    }
    table.SetSpec(camera, store.m_abPtzSpec);
    return true;
}
