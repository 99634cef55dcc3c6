/*
 * Requests a camera's still frame, decodes it and keeps the result as that camera's preview
 * bitmap. Take fetches the frame and records a miss; ShowFrame checks, unpacks and decodes it,
 * then ThinStillPicture flips and narrows the rows for the bitmap. m_pCurrent only borrows from
 * m_cameras, so replacing or dropping a bitmap must go along with updating that pointer.
 */
#include "source/center/setup/StillPreview.h"

#include "platform/codec/CodecTypes.h"
#include "platform/imaging/ImageScale.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/ServiceManager.h"

#include <cstring>

int g_bStillPreviewTaken = 0;

uint32_t SessionCaptureUnitCode(const CServiceManager* session) {
    if (!session)
        return 0;
    // Zeroed first, so the code reads 0 if the session fills nothing in.
    uint8_t caps[CServiceManager::kCapabilitiesSize] = {};
    session->GetSiteCapabilities(caps);
    uint32_t code = 0;
    std::memcpy(&code, caps + 12, 4);
    return code;
}

std::unique_ptr<BYTE[]> ThinStillPicture(const BYTE* rows, int width, int height, int& previewWidth) {
    if (!rows || width <= 0 || height <= 0)
        return nullptr;
    const bool thin = width > kStillThinWidth;
    // A width of 704 gives 352; an odd 385 gives 192, and the last pixel of each row is dropped.
    previewWidth = thin ? width / 2 : width;
    const size_t inRow = static_cast<size_t>(width) * 3;
    const size_t outRow = static_cast<size_t>(previewWidth) * 3;
    auto out = std::make_unique<BYTE[]>(outRow * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up for the bitmap: the picture's last row comes first.
        const BYTE* in = rows + inRow * static_cast<size_t>(height - 1 - y);
        BYTE* to = out.get() + outRow * static_cast<size_t>(y);
        if (!thin) {
            std::memcpy(to, in, outRow);
            continue;
        }
        // Pixel x comes from source pixel 2x, hence 6 bytes per step in and 3 out.
        for (int x = 0; x < previewWidth; ++x)
            std::memcpy(to + 3 * static_cast<size_t>(x), in + 6 * static_cast<size_t>(x), 3);
    }
    return out;
}

CStillPreview::CStillPreview() = default;
CStillPreview::~CStillPreview() = default;

bool CStillPreview::Take(CServiceManager* session, int camera) {
    if (!session)
        return false;
    g_bStillPreviewTaken = 1;
    std::vector<uint8_t> frame = session->RequestStillFrame(camera);
    // Noted before the outcome is known; MissedCamera reports it only while m_miss is set.
    m_missedCamera = camera;
    if (frame.empty()) {
        m_miss = Miss::NotSent;
        return false;
    }
    // The answer stays true even when the frame cannot be shown; m_miss alone tells the two apart.
    m_miss = ShowFrame(camera, frame, session->IsSecondGenSite()) ? Miss::None : Miss::NotShown;
    return true;
}

bool CStillPreview::ShowFrame(int camera, const std::vector<uint8_t>& frame, bool secondGen) {
    if (camera < 0 || camera >= 16 || frame.empty())
        return false;
    if (CheckFrameBuffer(frame.data(), frame.size(), secondGen ? VF_VERSION_2 : VF_VERSION_1) != VS_OK)
        return false;
    // The containers copy the bytes: the caller keeps its frame.
    CVFrame2 frame2;
    CVFrame frame1;
    BYTE* video = nullptr;
    long length = 0;
    long codec = 0;
    auto* bytes = const_cast<BYTE*>(frame.data());
    if (secondGen) {
        if (frame2.Create(bytes, static_cast<long>(frame.size()), 1) != 1 || !frame2.GetIndex())
            return false;
        codec = frame2.GetIndex()->byCodecType;
        frame2.GetVideoBuffer(&video, &length);
    } else {
        if (frame1.SetBuffer(bytes, static_cast<long>(frame.size()), 1) != 1 || !frame1.GetIndex())
            return false;
        codec = frame1.GetIndex()->byCodecType;
        video = frame1.GetVideoData(&length);
    }
    if (!video || length <= 0)
        return false;
    // Looking up a new codec inserts an empty slot, which a failed Create erases again, so the
    // next frame of that codec tries afresh. A working decoder is reused for later frames.
    std::unique_ptr<CDecodeManager>& decoder = m_decoders[codec];
    if (!decoder) {
        auto made = std::make_unique<CDecodeManager>();
        if (made->Create(codec, plat::codec::kOutputBgr24) != DM_OK) {
            m_decoders.erase(codec);
            return false;
        }
        decoder = std::move(made);
    }
    BYTE* picture = nullptr;
    long size = 0;
    if (decoder->SetFrame(video, length, &picture, &size) != DM_OK || !picture)
        return false;
    long width = 0, height = 0;
    decoder->GetDecompressedImageRes(&width, &height);
    // ThinStillPicture reads width x 3 bytes for every row, so a shorter picture must stop here:
    // 352 x 240 needs 253440 bytes.
    if (width <= 0 || height <= 0 || size < width * height * 3)
        return false;
    int previewWidth = 0;
    std::unique_ptr<BYTE[]> thinned =
        ThinStillPicture(picture, static_cast<int>(width), static_cast<int>(height), previewWidth);
    std::unique_ptr<CDibEx> dib =
        CImageScale::DibExCompose(std::move(thinned), SIZE{previewWidth, static_cast<int>(height)});
    if (!dib)
        return false;
    // No bitmap or size has changed up to here, so an earlier failure leaves the old picture up.
    // From here m_pCurrent may point at the bitmap being replaced, so it is set anew at once.
    if (m_cameras[camera])
        m_cameras[camera]->EmptyEx(false);
    m_cameras[camera] = std::move(dib);
    m_pCurrent = m_cameras[camera].get();
    m_picture = SIZE{static_cast<int>(width), static_cast<int>(height)};
    m_waitingForSettings = false; // a picture has come: the settings are in
    return true;
}

void CStillPreview::SelectCamera(int camera) {
    m_pCurrent = GetCamera(camera);
    m_miss = Miss::None;
}

const CDibEx* CStillPreview::GetCamera(int camera) const {
    return camera >= 0 && camera < 16 ? m_cameras[camera].get() : nullptr;
}

SIZE CStillPreview::GetPreviewSize() const {
    return m_pCurrent ? m_pCurrent->GetDimensions() : SIZE{};
}

// Decoders, the picture size and the miss state stay; only bitmaps go, and m_pCurrent must be
// nulled with them.
void CStillPreview::Clear() {
    for (auto& dib : m_cameras)
        if (dib)
            dib->EmptyEx(false);
    for (auto& dib : m_cameras)
        dib.reset();
    m_pCurrent = nullptr;
}
