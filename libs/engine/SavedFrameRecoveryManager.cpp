/*
 * Puts one interface in front of the different recovery readers. The constructor picks a reader
 * from the data kind, and the methods pass their calls on to it. A manager without a reader stays
 * usable: its calls answer 1001, null or 0, or do nothing. GetNextFrame adds a step of its own,
 * filling in the display sizes of a recovered frame.
 */
#include "libs/engine/SavedFrameRecoveryManager.h"

#include "libs/engine/BackupDriveRecoveryReader.h"
#include "libs/engine/BoxUnitRecoveryReader.h"
#include "libs/engine/CenterLocalRecoveryReader.h"
#include "libs/engine/SiteLocalRecoveryReader.h"

namespace {

// Display sizes of the standard capture widths: a picture of these widths is shown at its
// full-frame height, and halved for the small form.
struct DisplaySize {
    uint32_t width;
    uint32_t height;
    uint32_t halfWidth;
    uint32_t halfHeight;
};
// Looked up by width alone, so the height of the decoded picture plays no part in the match.
constexpr DisplaySize kDisplaySizes[] = {
    {640, 480, 320, 240},
    {720, 480, 360, 240},
    {768, 576, 384, 288},
};

// The decoded size is the default and a table match overrides it. A 720x240 picture gets display
// size 720x480 and half size 360x240, while a 352x240 one keeps 352x240 for both.
void FillDisplay(_SFrameAvi* f) {
    f->dwDisplayWidth = f->dwWidth;
    f->dwDisplayHeight = f->dwHeight;
    f->dwHalfWidth = f->dwWidth;
    f->dwHalfHeight = f->dwHeight;
    for (const DisplaySize& d : kDisplaySizes) {
        if (d.width == f->dwWidth) {
            f->dwDisplayHeight = d.height;
            f->dwHalfWidth = d.halfWidth;
            f->dwHalfHeight = d.halfHeight;
        }
    }
}

std::unique_ptr<CFrameRecoveryReader> ReaderOf(long kind) {
    switch (kind) {
    case CSavedFrameRecoveryManager::kKindBoxUnit:
        return std::make_unique<CBoxUnitRecoveryReader>();
    case CSavedFrameRecoveryManager::kKindCenterLocal:
        return std::make_unique<CCenterLocalRecoveryReader>();
    // Backup drives and removable media share one reader class.
    case CSavedFrameRecoveryManager::kKindBackupDrive:
    case CSavedFrameRecoveryManager::kKindRemovable:
        return std::make_unique<CBackupDriveRecoveryReader>();
    case CSavedFrameRecoveryManager::kKindNone:
        return nullptr;
    // A kind not listed above gets the site-local reader, so only kKindNone leaves the manager
    // empty.
    default:
        return std::make_unique<CSiteLocalRecoveryReader>();
    }
}

} // namespace

// The reader gets no data here; InitData has to supply it before frames are read.
CSavedFrameRecoveryManager::CSavedFrameRecoveryManager(long dataKind) : m_pReader(ReaderOf(dataKind)) {}

CSavedFrameRecoveryManager::~CSavedFrameRecoveryManager() = default;

long CSavedFrameRecoveryManager::InitData(CConstitutionData2* data, CTotalIndexManager2* index,
                                          CVIFManager* site) {
    return m_pReader ? m_pReader->InitData(data, index, site) : RECOVERY_NOT_OFFERED;
}

long CSavedFrameRecoveryManager::InitData(const char* folder, const GUID* site, CVIFManager* siteInfo) {
    return m_pReader ? m_pReader->InitData(folder, site, siteInfo) : RECOVERY_NOT_OFFERED;
}

long CSavedFrameRecoveryManager::InitReadContollerFlag(int value) {
    return m_pReader ? m_pReader->InitReadContollerFlag(value) : RECOVERY_NOT_OFFERED;
}

void CSavedFrameRecoveryManager::SetRecoveryRange(const CVTime& start, const CVTime& end) {
    if (m_pReader)
        m_pReader->SetRecoveryRange(start, end);
}

long CSavedFrameRecoveryManager::SetCameraSelect(uint32_t mask) {
    return m_pReader ? m_pReader->SetCameraSelect(mask) : RECOVERY_NOT_OFFERED;
}

void CSavedFrameRecoveryManager::SetRecoveryType(uint8_t type) {
    // Without a reader the type is not remembered, and GetRecoveryType then answers 0; a new
    // reader starts at 1.
    if (m_pReader)
        m_pReader->SetRecoveryType(type);
}

uint8_t CSavedFrameRecoveryManager::GetRecoveryType() const {
    return m_pReader ? m_pReader->GetRecoveryType() : 0;
}

long CSavedFrameRecoveryManager::GetNextFrame(_SFrameAvi* frame) {
    if (!m_pReader)
        return RECOVERY_NOT_OFFERED;
    const long rc = m_pReader->GetNextFrame(frame);
    // Other results bring no new frame whose width could be looked up, so the structure is left as
    // the reader returned it.
    if (rc == RECOVERY_FRAME && frame)
        FillDisplay(frame);
    return rc;
}

long CSavedFrameRecoveryManager::GetNextKFrame(CVFrame2** frame) {
    if (!m_pReader) {
        // Cleared so that the caller cannot mistake an old pointer for a new frame.
        if (frame)
            *frame = nullptr;
        return RECOVERY_NOT_OFFERED;
    }
    return m_pReader->GetNextKFrame(frame);
}

BYTE* CSavedFrameRecoveryManager::GetVideoData(long* length) {
    if (!m_pReader) {
        if (length)
            *length = 0;
        return nullptr;
    }
    return m_pReader->GetVideoData(length);
}

BYTE* CSavedFrameRecoveryManager::GetAudioData(long* length, int* kind) {
    if (!m_pReader) {
        // Only the length is reset here; kind keeps the value the caller gave it, so the null
        // result must be checked first.
        if (length)
            *length = 0;
        return nullptr;
    }
    return m_pReader->GetAudioData(length, kind);
}
