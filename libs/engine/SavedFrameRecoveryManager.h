// Reads the stored frames of a time range and a camera selection back out of a video store, in
// time order, decoded to pictures (the local AVI export) or raw from a key frame (the remote
// export). The data kind given at construction chooses the reader:
//
//   1003                  box-unit backup data          CBoxUnitRecoveryReader
//   1006                  the client's search cache     CCenterLocalRecoveryReader
//   1002, 1004            a backup or removable drive   CBackupDriveRecoveryReader
//   1005                  no reader: every operation answers 1001
//   any other (1001: the recorder's own store)          CSiteLocalRecoveryReader
//
// Results are those of FrameRecoveryReader.h. Setting a range starts reading afresh at its start.
#pragma once

#include "libs/engine/FrameRecoveryReader.h"

#include <memory>

class CSavedFrameRecoveryManager {
public:
    static constexpr long kKindBackupDrive = 1002;
    static constexpr long kKindBoxUnit = 1003;
    static constexpr long kKindRemovable = 1004;
    static constexpr long kKindNone = 1005;
    static constexpr long kKindCenterLocal = 1006;

    explicit CSavedFrameRecoveryManager(long dataKind);
    virtual ~CSavedFrameRecoveryManager();
    CSavedFrameRecoveryManager(const CSavedFrameRecoveryManager&) = delete;
    CSavedFrameRecoveryManager& operator=(const CSavedFrameRecoveryManager&) = delete;

    long InitData(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site);
    long InitData(const char* folder, const GUID* site, CVIFManager* siteInfo);
    long InitReadContollerFlag(int value);
    void SetRecoveryRange(const CVTime& start, const CVTime& end);
    long SetCameraSelect(uint32_t mask);
    void SetRecoveryType(uint8_t type);
    uint8_t GetRecoveryType() const;
    // 1 with a decoded frame described in frame (its display words filled from the width).
    long GetNextFrame(_SFrameAvi* frame);
    long GetNextKFrame(CVFrame2** frame);
    BYTE* GetVideoData(long* length);
    BYTE* GetAudioData(long* length, int* kind);

    bool HasReader() const { return m_pReader != nullptr; }

private:
    std::unique_ptr<CFrameRecoveryReader> m_pReader;
};
