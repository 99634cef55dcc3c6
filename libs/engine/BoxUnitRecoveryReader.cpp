#include "libs/engine/BoxUnitRecoveryReader.h"

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cstring>

long CBoxUnitRecoveryReader::InitData(CConstitutionData2* data, CTotalIndexManager2* index,
                                      CVIFManager* site) {
    m_pSiteInfo = site;
    const long rc = m_Controller.Create(data, index, site);
    m_bCreated = rc == 0;
    if (rc == 0)
        CreateDecoders();
    return rc;
}

void CBoxUnitRecoveryReader::SetRecoveryRange(const CVTime& start, const CVTime& end) {
    m_searched.clear();
    CFrameRecoveryReader::SetRecoveryRange(start, end);
}

long CBoxUnitRecoveryReader::KeyFrameMissing(long answer, const CSIBoxFrameID& wanted, int camera) {
    // A frame asked for again means the key frame found for it lay before it: the read would go
    // round for ever, so it ends there as the other readers' does.
    const bool again = std::any_of(m_searched.begin(), m_searched.end(), [&](const CSIBoxFrameID& id) {
        return std::memcmp(&id, &wanted, sizeof id) == 0;
    });
    if (answer == VDB_ERR_NONE && !again) {
        m_searched.push_back(wanted);
        // The camera's own key frame: another camera's decoded in its place would be handed out as
        // this camera's picture, and this camera would still want its key frame at its next frame.
        const long rc = Move(RECOVERY_CMD_KEY_AT | RC_ONE_CAMERA, wanted.GetFrameTime(), camera, nullptr);
        if (rc == 0 && m_pFrame)
            return DecodeCurrent(m_pFrame->GetIndex()->FrameID.GetCamera() < kCameras
                                     ? m_pFrame->GetIndex()->FrameID.GetCamera()
                                     : camera);
        answer = rc != 0 ? rc : answer;
    }
    return CFrameRecoveryReader::KeyFrameMissing(answer, wanted, camera);
}
