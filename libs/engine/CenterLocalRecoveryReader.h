// Recovers frames from the client's search cache of a site: a folder of box files.
#pragma once

#include "libs/engine/FrameRecoveryReader.h"
#include "platform/videodb/RCCenterLocalSearch2.h"

class CCenterLocalRecoveryReader : public CFrameRecoveryReader {
public:
    long InitData(const char* folder, const GUID* site, CVIFManager* siteInfo) override;
    using CFrameRecoveryReader::InitData;

protected:
    CReadController2* Controller() override { return m_bCreated ? &m_Controller : nullptr; }

private:
    CRCCenterLocalSearch2 m_Controller;
    bool m_bCreated = false;
};
