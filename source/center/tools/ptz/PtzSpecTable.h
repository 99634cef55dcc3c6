// The main window's copy of the current site's PtzSpec.dat and the one panel state that the PTZ
// panel, the dome-controller input and the zone pages read.
#pragma once

#include "source/center/tools/ptz/PtzObject.h"
#include "source/center/tools/ptz/PtzPanelState.h"
#include "source/center/tools/ptz/PtzSpec.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CSiteSetupStore;

class CPtzSpecTable : public CPtzObject {
public:
    CPtzSpecTable(); // an empty table, the panel state at its defaults
    ~CPtzSpecTable() override;
    CPtzSpecTable(const CPtzSpecTable&) = delete;
    CPtzSpecTable& operator=(const CPtzSpecTable&) = delete;

    // Copies the whole image of PtzSpec.dat, then loads the record of camera (0-15) into the panel
    // state. A camera outside 0-15 has no record: the panel state takes its defaults.
    void SetSpec(int camera, const uint8_t (&image)[kPtzSpecFileSize]);
    // The panel state back to its defaults, for a site without PtzSpec.dat.
    void ResetSpec();
    // There is one panel state, whatever the camera.
    CPtzPanelState* GetPanelState(int camera);

    // The table's copy of camera's record; null outside 0-15.
    const tagPTZ_SPEC* GetSpecRecord(int camera) const;

private:
    tagPTZ_SPEC m_aSpec[kPtzCameras] = {};
    std::unique_ptr<CPtzPanelState> m_pPanelState;
};

// Loads the PTZ panel state of camera (0-15) for a site: the store reads site folder +
// "\PtzSpec.dat" (a short file leaves zeros for what is missing, a longer one is read up to 2432
// bytes); when it was read the table takes the store's block for the camera, otherwise (only
// when the file cannot be opened) the table is reset. True when the file was read.
bool LoadCameraPtzSpec(CSiteSetupStore& store, std::string_view siteFolder, int camera, CPtzSpecTable& table);
