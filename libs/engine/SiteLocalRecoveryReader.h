// Recovers frames from a recorder's own store; the one reader that also hands frames out raw,
// from a key frame on (for sending a range elsewhere).
#pragma once

#include "libs/engine/FrameRecoveryReader.h"
#include "platform/videodb/RCSiteLocalSearch2.h"

class CSiteLocalRecoveryReader : public CFrameRecoveryReader {
public:
    long InitData(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site) override;
    using CFrameRecoveryReader::InitData;
    // 1 and a frame the caller owns; 2 the controller failed; 101 past the range end (frame
    // null); 102 no frame; 3202 a camera index out of range.
    long GetNextKFrame(CVFrame2** frame) override;

protected:
    CReadController2* Controller() override { return m_bCreated ? &m_Controller : nullptr; }

private:
    CRCSiteLocalSearch2 m_Controller;
    bool m_bCreated = false;
};
