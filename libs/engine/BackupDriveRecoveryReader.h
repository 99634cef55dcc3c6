// Recovers frames from the store of a backup or removable drive.
#pragma once

#include "libs/engine/FrameRecoveryReader.h"
#include "platform/videodb/RCBackupDriveSearch2.h"

class CBackupDriveRecoveryReader : public CFrameRecoveryReader {
public:
    long InitData(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site) override;
    using CFrameRecoveryReader::InitData;

protected:
    CReadController2* Controller() override { return m_bCreated ? &m_Controller : nullptr; }

private:
    CRCBackupDriveSearch2 m_Controller;
    bool m_bCreated = false;
};
