// The base of the readers that bring stored frames of a time range back out of a store, in time
// order, over one read controller: each frame is decoded with its camera's decoder (a dependent
// frame first gets its key frame and the frames between decoded), or handed out raw from a key
// frame. Setting a range starts reading afresh at its start (a seek), keeping the controller and
// what it has loaded.
//
// Results: 1 a frame; 101 past the range end; 102 no frame; 104 the frame was not decodable;
// 1001 not offered by this reader kind; 3201 nothing to decode; 3202 camera index out of range;
// 2 (GetNextKFrame) the controller failed; other controller codes (2404, 2405, 3101) as they come.
#pragma once

#include "libs/videostore/DecodeManager.h"
#include "platform/base/WinTypes.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/tools/VTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CConstitutionData2;
class CReadController2;
class CSIBoxFrameID;
class CTotalIndexManager2;
class CVFrame2;
class CVIFManager;

// One recovered frame as GetNextFrame describes it.
struct _SFrameAvi {
    uint32_t dwDay;           // day number (frame id word & 0xFFFFFF)
    uint32_t dwCSec;          // hundredths of the day
    uint32_t dwWidth;         // decoded width
    uint32_t dwHeight;        // decoded height
    uint32_t dwDisplayWidth;  // width again
    uint32_t dwDisplayHeight; // 480 for widths 640 and 720, 576 for 768, else the height
    uint32_t dwHalfWidth;     // 320, 360, 384 for widths 640, 720, 768, else the width
    uint32_t dwHalfHeight;    // 240, 240, 288 for widths 640, 720, 768, else the height
    uint32_t dwKeyNeeded;     // 1 when the camera still needed a key frame before this frame
    uint32_t dwCamera;        // camera index (frame id word >> 24)
    uint32_t dwFlags;         // the frame's flag word
};
static_assert(sizeof(_SFrameAvi) == 44);
static_assert(offsetof(_SFrameAvi, dwWidth) == 8);
static_assert(offsetof(_SFrameAvi, dwDisplayWidth) == 16);
static_assert(offsetof(_SFrameAvi, dwHalfHeight) == 28);
static_assert(offsetof(_SFrameAvi, dwKeyNeeded) == 32);
static_assert(offsetof(_SFrameAvi, dwCamera) == 36);
static_assert(offsetof(_SFrameAvi, dwFlags) == 40);

inline constexpr long RECOVERY_FRAME = 1;
inline constexpr long RECOVERY_CONTROLLER_FAILED = 2;
inline constexpr long RECOVERY_END_OF_RANGE = 101;
inline constexpr long RECOVERY_NO_FRAME = 102;
inline constexpr long RECOVERY_UNDECODABLE = 104;
inline constexpr long RECOVERY_NOT_OFFERED = 1001;
inline constexpr long RECOVERY_NOTHING_TO_DECODE = 3201;
inline constexpr long RECOVERY_BAD_CAMERA = 3202;

// Commands of the read controller (its MoveFrame bits, ReadController2.h).
inline constexpr long RECOVERY_CMD_FIRST = 0xE30000;       // first read: from the range start
inline constexpr long RECOVERY_CMD_NEXT = 0x420000;        // the next frame, any camera
inline constexpr long RECOVERY_CMD_KEY = 0x5C0000;         // to the key frame of the id, one camera
inline constexpr long RECOVERY_CMD_CAMERA_NEXT = 0x4A0000; // the next frame of one camera
inline constexpr long RECOVERY_CMD_BACK_TO = 0x5A0000;     // back to the frame of the id
inline constexpr long RECOVERY_CMD_KEY_AT = 0xE20010;      // a key frame at a time (box-unit reader)

class CFrameRecoveryReader {
public:
    static constexpr int kCameras = 16;
    static constexpr long kDecoderType = 101;
    static constexpr long kOutputType = 202;

    CFrameRecoveryReader();
    virtual ~CFrameRecoveryReader();
    CFrameRecoveryReader(const CFrameRecoveryReader&) = delete;
    CFrameRecoveryReader& operator=(const CFrameRecoveryReader&) = delete;

    virtual long InitData(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site);
    virtual long InitData(const char* folder, const GUID* site, CVIFManager* siteInfo);
    virtual long InitReadContollerFlag(int value);
    virtual void SetRecoveryRange(const CVTime& start, const CVTime& end);
    virtual long SetCameraSelect(uint32_t mask);
    virtual long GetNextFrame(_SFrameAvi* frame);
    virtual long GetNextKFrame(CVFrame2** frame);
    // The decoded picture of the last frame (packed YUV 4:2:2), null when none.
    virtual BYTE* GetVideoData(long* length);
    // The sound of the last frame (its own copy), its length and its wave-format byte.
    virtual BYTE* GetAudioData(long* length, int* kind);

    void SetRecoveryType(uint8_t type) { m_byRecoveryType = type; }
    uint8_t GetRecoveryType() const { return m_byRecoveryType; }

protected:
    // The controller this reader drives; null before InitData.
    virtual CReadController2* Controller() = 0;
    // What the reader does when the key frame of a dependent frame is not where its id says:
    // answers the result of the step (the box-unit reader searches by time first).
    virtual long KeyFrameMissing(long answer, const CSIBoxFrameID& wanted, int camera);
    long CreateDecoders();
    long Move(long command, const CVTime& time, long camera, CSIBoxFrameID* id);
    // Decodes the current frame (catching a dependent frame up from its key frame). 0 decoded.
    long DecodeStep(bool first);
    long DecodeCurrent(int camera);
    // Decodes the current frame only as the reference of the frames after it (no picture).
    long DecodeReference(int camera);
    void FreeFrame();
    void ClearOutputs();

    CVIFManager* m_pSiteInfo = nullptr;
    CDecodeManager m_Decoder[kCameras];
    uint8_t m_byRecoveryType = 1;
    CVTime m_timeStart;
    CVTime m_timeEnd;
    uint32_t m_dwCameraMask = 0;
    bool m_bCameraMaskSet = false;
    CVFrame2* m_pFrame = nullptr; // owned while held
    int m_bFirstRead = 1;
    int32_t m_bKeyNeeded[kCameras];
    BYTE* m_pVideo = nullptr;
    long m_nVideoLength = 0;
    BYTE* m_pPicture = nullptr; // the camera's decoder's picture
    long m_nPictureLength = 0;
    std::unique_ptr<BYTE[]> m_pAudio;
    long m_nAudioLength = 0;
    int m_nAudioKind = 0;
};
