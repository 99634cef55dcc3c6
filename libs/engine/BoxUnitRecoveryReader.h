// Recovers frames from backup data read box by box. When a dependent frame's key frame is not
// where its id says (a box copied without the one before it), the camera's next key frame at the
// frame's time is decoded instead; when that search leads back to the same frame, the read ends
// there.
#pragma once

#include "libs/engine/FrameRecoveryReader.h"
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/videodb/RCBoxUnitSearch2.h"

#include <vector>

class CBoxUnitRecoveryReader : public CFrameRecoveryReader {
public:
    long InitData(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site) override;
    using CFrameRecoveryReader::InitData;
    void SetRecoveryRange(const CVTime& start, const CVTime& end) override;

protected:
    CReadController2* Controller() override { return m_bCreated ? &m_Controller : nullptr; }
    long KeyFrameMissing(long answer, const CSIBoxFrameID& wanted, int camera) override;

private:
    CRCBoxUnitSearch2 m_Controller;
    bool m_bCreated = false;
    // The dependent frames whose key frames were looked for by time since the range was set.
    std::vector<CSIBoxFrameID> m_searched;
};
