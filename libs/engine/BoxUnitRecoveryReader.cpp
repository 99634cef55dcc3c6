#include "libs/engine/BoxUnitRecoveryReader.h"

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/VdbCodes.h"

long CBoxUnitRecoveryReader::InitData(CConstitutionData2* data, CTotalIndexManager2* index,
                                      CVIFManager* site) {
    m_pSiteInfo = site;
    const long rc = m_Controller.Create(data, index, site);
    m_bCreated = rc == 0;
    if (rc == 0)
        CreateDecoders();
    return rc;
}

long CBoxUnitRecoveryReader::KeyFrameMissing(long answer, const CSIBoxFrameID& wanted, int camera) {
    if (answer == VDB_ERR_NONE) {
        const long rc = Move(RECOVERY_CMD_KEY_AT, wanted.GetFrameTime(), camera, nullptr);
        if (rc == 0 && m_pFrame)
            return DecodeCurrent(m_pFrame->GetIndex()->FrameID.GetCamera() < kCameras
                                     ? m_pFrame->GetIndex()->FrameID.GetCamera()
                                     : camera);
        answer = rc != 0 ? rc : answer;
    }
    return CFrameRecoveryReader::KeyFrameMissing(answer, wanted, camera);
}
