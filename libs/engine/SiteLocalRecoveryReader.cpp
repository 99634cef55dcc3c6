/*
 * Opens the recorder's store and hands out its frames raw. The first GetNextKFrame moves to the
 * range start and, if needed, back to the key frame; later calls step on from there. Each move
 * leaves its frame in m_pFrame.
 */
#include "libs/engine/SiteLocalRecoveryReader.h"

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/VFrame2.h"

long CSiteLocalRecoveryReader::InitData(CConstitutionData2* data, CTotalIndexManager2* index,
                                        CVIFManager* site) {
    m_pSiteInfo = site;
    const long rc = m_Controller.Create(data, index, site);
    // Controller() answers null until this is set.
    m_bCreated = rc == 0;
    if (rc == 0)
        CreateDecoders();
    return rc;
}

long CSiteLocalRecoveryReader::GetNextKFrame(CVFrame2** out) {
    ClearOutputs();
    if (!out)
        return RECOVERY_NOT_OFFERED;
    *out = nullptr;
    if (!m_bCreated)
        return RECOVERY_NOT_OFFERED;
    if (m_bFirstRead) {
        if (Move(RECOVERY_CMD_FIRST, m_timeStart, -1, nullptr) != 0)
            return RECOVERY_CONTROLLER_FAILED;
        if (!m_pFrame)
            return RECOVERY_NO_FRAME;
        for (int32_t& k : m_bKeyNeeded)
            k = 1;
        const int camera = m_pFrame->GetIndex()->FrameID.GetCamera();
        if (camera >= kCameras) {
            FreeFrame();
            return RECOVERY_BAD_CAMERA;
        }
        // A frame of type 3 depends on the frame named by its IFrameID, so reading starts there,
        // possibly before the range start.
        if (m_pFrame->GetIndex()->byFrameType == 3) {
            CSIBoxFrameID key = m_pFrame->GetIndex()->IFrameID;
            if (Move(RECOVERY_CMD_KEY, CVTime(), camera, &key) != 0)
                return RECOVERY_CONTROLLER_FAILED;
        }
        m_bFirstRead = 0;
        m_bKeyNeeded[camera] = 0;
    } else if (Move(RECOVERY_CMD_NEXT, CVTime(), -1, nullptr) != 0) {
        return RECOVERY_CONTROLLER_FAILED;
    }
    if (!m_pFrame)
        return RECOVERY_NO_FRAME;
    // A frame exactly at the end is still delivered.
    if (m_pFrame->GetIndex()->GetFrameTime() > m_timeEnd) {
        FreeFrame();
        return RECOVERY_END_OF_RANGE;
    }
    *out = m_pFrame; // the caller's now
    m_pFrame = nullptr;
    // Cleared with the frame, whose data they may point into.
    m_pVideo = nullptr;
    m_nVideoLength = 0;
    return RECOVERY_FRAME;
}
