/*
 * Reads the frames of a time range one by one and decodes them, with one decoder per camera.
 * GetNextFrame moves the read controller, lets DecodeStep turn the frame into a picture, and
 * leaves picture and audio for GetVideoData and GetAudioData to hand out until the next call.
 * SetRecoveryRange comes before the first read. A frame that depends on earlier ones is reached by
 * going back to its key frame, and m_bKeyNeeded remembers for each camera whether that is still
 * necessary. m_pFrame is the one frame held, and Move frees it before fetching another.
 */
#include "libs/engine/FrameRecoveryReader.h"

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VUtil.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kLow24 = 0x00FFFFFF;

bool IsDecoderFailure(long rc) {
    return rc == DM_ERR_NO_DECODER_FOR_TYPE || rc == DM_ERR_NO_DECODER || rc == DM_ERR_DECODE;
}

} // namespace

CFrameRecoveryReader::CFrameRecoveryReader() {
    for (int32_t& k : m_bKeyNeeded)
        k = 1;
}

CFrameRecoveryReader::~CFrameRecoveryReader() {
    FreeFrame();
    for (CDecodeManager& d : m_Decoder)
        d.Destroy();
}

long CFrameRecoveryReader::InitData(CConstitutionData2*, CTotalIndexManager2*, CVIFManager*) {
    return RECOVERY_NOT_OFFERED;
}

long CFrameRecoveryReader::InitData(const char*, const GUID*, CVIFManager*) {
    return RECOVERY_NOT_OFFERED;
}

long CFrameRecoveryReader::CreateDecoders() {
    for (CDecodeManager& d : m_Decoder)
        d.Create(kDecoderType, kOutputType);
    return 0;
}

long CFrameRecoveryReader::InitReadContollerFlag(int value) {
    CReadController2* c = Controller();
    return c ? c->SearchStop(value) : RECOVERY_NOT_OFFERED;
}

void CFrameRecoveryReader::SetRecoveryRange(const CVTime& start, const CVTime& end) {
    m_timeStart = start;
    m_timeEnd = end;
    // A range set after reads is read from its own start, not from where the last one stood.
    m_bFirstRead = 1;
    FreeFrame();
}

long CFrameRecoveryReader::SetCameraSelect(uint32_t mask) {
    CReadController2* c = Controller();
    if (!c)
        return RECOVERY_NOT_OFFERED;
    // A repeated mask is answered without a controller call; m_bCameraMaskSet lets the first mask
    // through whatever m_dwCameraMask holds by then.
    if (m_bCameraMaskSet && mask == m_dwCameraMask)
        return 0;
    m_dwCameraMask = mask;
    m_bCameraMaskSet = true;
    return c->SetCameraSelect(static_cast<long>(mask));
}

// m_pVideo is cleared with the frame it was taken from. m_pPicture is left alone, because
// GetNextFrame frees the frame before its caller fetches the picture.
void CFrameRecoveryReader::FreeFrame() {
    delete m_pFrame;
    m_pFrame = nullptr;
    m_pVideo = nullptr;
    m_nVideoLength = 0;
}

void CFrameRecoveryReader::ClearOutputs() {
    m_pAudio.reset();
    m_nAudioLength = 0;
    m_pVideo = nullptr;
    m_nVideoLength = 0;
    m_pPicture = nullptr;
    m_nPictureLength = 0;
}

// Replaces the held frame. After a failure m_pFrame is null, which DecodeStep reports as
// RECOVERY_NOTHING_TO_DECODE, so GetNextFrame can ignore the result.
long CFrameRecoveryReader::Move(long command, const CVTime& time, long camera, CSIBoxFrameID* id) {
    FreeFrame();
    CReadController2* c = Controller();
    if (!c)
        return RECOVERY_NOT_OFFERED;
    CVTime at = time;
    CVFrame2* frame = nullptr;
    const long rc = c->MoveFrame(command, at, camera, id, &frame);
    if (rc != 0) {
        delete frame;
        return rc;
    }
    m_pFrame = frame;
    return 0;
}

long CFrameRecoveryReader::DecodeCurrent(int camera) {
    BYTE* video = nullptr;
    long length = 0;
    m_pFrame->GetVideoBuffer(&video, &length);
    m_pVideo = video;
    m_nVideoLength = length;
    return m_Decoder[camera].SetFrame(video, length, &m_pPicture, &m_nPictureLength);
}

long CFrameRecoveryReader::DecodeReference(int camera) {
    BYTE* video = nullptr;
    long length = 0;
    m_pFrame->GetVideoBuffer(&video, &length);
    m_pVideo = video;
    m_nVideoLength = length;
    m_pPicture = nullptr;
    m_nPictureLength = 0;
    return m_Decoder[camera].SetReferenceFrame(video, length);
}

// Moves back to the wanted frame so that the next read goes on from there and not from the failed
// key-frame search, then returns the original error whatever that move gave.
long CFrameRecoveryReader::KeyFrameMissing(long answer, const CSIBoxFrameID& wanted, int camera) {
    CSIBoxFrameID back = wanted;
    Move(RECOVERY_CMD_BACK_TO, CVTime(), camera, &back);
    return answer;
}

long CFrameRecoveryReader::DecodeStep(bool first) {
    if (!m_pFrame || !m_pFrame->GetIndex())
        return RECOVERY_NOTHING_TO_DECODE;
    const CSIBoxIndex* h = m_pFrame->GetIndex();
    const int camera = h->FrameID.GetCamera();
    if (camera >= kCameras) {
        FreeFrame();
        return RECOVERY_BAD_CAMERA;
    }
    // At the first read of a range the decoders may still hold pictures from elsewhere, so every
    // camera must start from a key frame again.
    if (first)
        for (int32_t& k : m_bKeyNeeded)
            k = 1;
    if (!m_Decoder[camera].IsMatchCurrentDecompress(h->byCodecType)) {
        long type = h->byCodecType, output = kOutputType;
        m_Decoder[camera].RestartDecompress(&type, &output);
    }
    if (m_bKeyNeeded[camera] && h->byFrameType == 3) {
        // A dependent frame first needs the pictures before it: back to its key frame, then
        // decode forward to it. Only the frame asked for becomes a picture; those before it are
        // decoded as its references alone, which is most of what a seek costs.
        const CSIBoxFrameID wanted = h->FrameID;
        // Both IDs are copied out of h before Move frees the frame that h points into; h must not
        // be used after that.
        CSIBoxFrameID key = h->IFrameID;
        long rc = Move(RECOVERY_CMD_KEY, CVTime(), camera, &key);
        if (rc != 0 || !m_pFrame)
            return KeyFrameMissing(rc != 0 ? rc : RECOVERY_NO_FRAME, wanted, camera);
        while (DecodeReference(camera) == 0) {
            rc = Move(RECOVERY_CMD_CAMERA_NEXT, CVTime(), camera, nullptr);
            if (rc != 0)
                return rc;
            if (!m_pFrame)
                return RECOVERY_NO_FRAME;
            // The wanted frame is loaded but not yet decoded when the loop ends here, so
            // DecodeCurrent below makes it the picture. With the key frame at 10 and the wanted
            // one at 13, frames 10, 11 and 12 are decoded as references.
            if (CVUtil::FrameIDCompareTime(&m_pFrame->GetIndex()->FrameID, &wanted) == 0)
                break;
        }
    }
    return DecodeCurrent(camera);
}

long CFrameRecoveryReader::GetNextFrame(_SFrameAvi* out) {
    ClearOutputs();
    if (!Controller())
        return RECOVERY_NOT_OFFERED;
    long rc;
    if (m_bFirstRead) {
        Move(RECOVERY_CMD_FIRST, m_timeStart, -1, nullptr);
        rc = DecodeStep(true);
        // A failed first read leaves the flag set, so the next call starts again at m_timeStart.
        if (rc == 0)
            m_bFirstRead = 0;
    } else {
        Move(RECOVERY_CMD_NEXT, CVTime(), -1, nullptr);
        rc = DecodeStep(false);
    }
    if (rc == RECOVERY_NOTHING_TO_DECODE || rc == RECOVERY_NO_FRAME)
        return RECOVERY_NO_FRAME;
    if (rc != 0) {
        FreeFrame();
        return IsDecoderFailure(rc) ? RECOVERY_UNDECODABLE : rc;
    }
    const CSIBoxIndex* h = m_pFrame->GetIndex();
    // The end is inclusive: a frame timed exactly at m_timeEnd is still delivered. A later frame
    // has already been decoded by now, so its picture is withdrawn and GetVideoData gives null.
    if (h->GetFrameTime() > m_timeEnd) {
        FreeFrame();
        m_pPicture = nullptr;
        m_nPictureLength = 0;
        return RECOVERY_END_OF_RANGE;
    }
    const int camera = h->FrameID.GetCamera();
    if (out) {
        std::memset(out, 0, sizeof(*out));
        out->dwDay = h->FrameID.dwDayCamera & kLow24;
        out->dwCSec = h->FrameID.dwCSecPDay & kLow24;
        out->dwCamera = static_cast<uint32_t>(camera);
        out->dwFlags = h->dwFlags;
        // Read before it is cleared below, so it is 1 on the first frame a camera delivers in a
        // range and 0 afterwards.
        out->dwKeyNeeded = m_bKeyNeeded[camera] ? 1 : 0;
        long width = 0, height = 0;
        m_Decoder[camera].GetDecompressedImageRes(&width, &height);
        out->dwWidth = static_cast<uint32_t>(width);
        out->dwHeight = static_cast<uint32_t>(height);
    }
    m_bKeyNeeded[camera] = 0;
    BYTE* audio = nullptr;
    long audioLength = 0;
    m_pFrame->GetAudioBuffer(&audio, &audioLength);
    if (audioLength > 0 && audio) {
        // The audio is copied because the frame is freed below. If memory runs out the length
        // stays 0 and GetAudioData answers null, while the picture is still delivered.
        m_pAudio.reset(new (std::nothrow) BYTE[static_cast<size_t>(audioLength)]);
        if (m_pAudio) {
            std::memcpy(m_pAudio.get(), audio, static_cast<size_t>(audioLength));
            m_nAudioLength = audioLength;
            m_nAudioKind = h->byAudioFormat;
        }
    }
    FreeFrame();
    return RECOVERY_FRAME;
}

long CFrameRecoveryReader::GetNextKFrame(CVFrame2**) {
    return RECOVERY_NOT_OFFERED;
}

BYTE* CFrameRecoveryReader::GetVideoData(long* length) {
    if (length)
        *length = m_nPictureLength;
    return m_pPicture;
}

BYTE* CFrameRecoveryReader::GetAudioData(long* length, int* kind) {
    if (length)
        *length = m_nAudioLength;
    if (kind)
        *kind = m_nAudioKind;
    return m_nAudioLength > 0 ? m_pAudio.get() : nullptr;
}
