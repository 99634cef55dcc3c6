// CStillPreview: the still picture of the camera a setup page edits, which the page draws its
// areas, zones or texts over. One per page: a decoder per codec type (a page that shows cameras
// of two codecs decodes both), the last bitmap of each of the 16 cameras, the current bitmap and
// the size of the last picture. Qt-free; the page draws the current bitmap with
// PaintStillPreview (windows/StillPreviewPaint.h).
#pragma once

#include "libs/videostore/DecodeManager.h"
#include "platform/imaging/DibEx.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CServiceManager;

// Set by every still-picture request and never cleared; the older LAN command link reads it.
extern int g_bStillPreviewTaken;

// Pictures wider than this are thinned to half their width for the preview.
inline constexpr int kStillThinWidth = 384;
// The capture unit whose pictures are 360 pixels wide; its previews are drawn 20 pixels narrower.
inline constexpr uint32_t kUnit360 = 0x81002003u;

// The capture unit code of the session: the first unit type of its kept capability record (int32
// at 12); 0 without a session or a record.
uint32_t SessionCaptureUnitCode(const CServiceManager* session);

// The preview of a decoded picture: rows of width x 3 bytes, top row first, turned into a packed
// bottom-up buffer for the bitmap, each row thinned to every other pixel when width exceeds 384
// (the height is kept). Row by row, so an odd width keeps its rows intact. previewWidth gets the
// width of the result. Null for a missing picture or a size that is not positive.
std::unique_ptr<BYTE[]> ThinStillPicture(const BYTE* rows, int width, int height, int& previewWidth);

class CStillPreview {
public:
    CStillPreview();
    ~CStillPreview();
    CStillPreview(const CStillPreview&) = delete;
    CStillPreview& operator=(const CStillPreview&) = delete;

    // Asks the session for a still frame of camera (index 0..15; waits up to 10 s) and shows it.
    // True when the site delivered a frame, whether or not it decoded; without one the bitmaps
    // stay as they were. A request that ends without a picture shown is kept (Missed).
    bool Take(CServiceManager* session, int camera);
    // Shows the frame bytes the site gave for camera (second-generation or first-generation
    // form). The frame is checked before any of its fields is read; a frame that fails the
    // check, has no decoder for its codec or does not decode changes nothing and answers false.
    bool ShowFrame(int camera, const std::vector<uint8_t>& frame, bool secondGen);

    // The bitmap the page draws (the last one shown), or null.
    const CDibEx* GetCurrent() const { return m_pCurrent; }
    // Makes camera's last bitmap (or none) the current one, as a page does when it changes camera.
    void SelectCamera(int camera);
    const CDibEx* GetCamera(int camera) const;
    // Width and height of the last picture before thinning (the capture size), and after.
    SIZE GetPictureSize() const { return m_picture; }
    SIZE GetPreviewSize() const;
    // The size a page starts with before any picture: 320 x 240, 340 x 240 on the 360 unit.
    void SetPictureSize(SIZE size) { m_picture = size; }
    // Drops every bitmap (the page's window is going).
    void Clear();
    // The camera (index 0..15) whose picture the page is waiting for, or -1: while it loads, the
    // picture area says so instead of staying black. Set and read on the page's thread.
    void SetLoading(int camera) { m_loadingCamera = camera; }
    int LoadingCamera() const { return m_loadingCamera; }
    // Before any picture the page fetches its setup files: from the preview's making until the
    // page has opened (SetWaitingForSettings(false)), the picture area says so.
    void SetWaitingForSettings(bool waiting) { m_waitingForSettings = waiting; }
    bool WaitsForSettings() const { return m_waitingForSettings; }

    // Why the last request (Take) ended without a picture shown: the site refused it, the request
    // failed or its wait ran out (NotSent), or the frame that came could not be shown (NotShown).
    // A picture shown or another camera chosen (SelectCamera) clears it.
    enum class Miss : uint8_t { None, NotSent, NotShown };
    Miss Missed() const { return m_miss; }
    // The camera (index 0..15) of that request, or -1.
    int MissedCamera() const { return m_miss == Miss::None ? -1 : m_missedCamera; }

private:
    std::map<long, std::unique_ptr<CDecodeManager>> m_decoders; // by codec type
    std::array<std::unique_ptr<CDibEx>, 16> m_cameras;
    const CDibEx* m_pCurrent = nullptr;
    SIZE m_picture{};
    int m_loadingCamera = -1;
    bool m_waitingForSettings = true;
    Miss m_miss = Miss::None;
    int m_missedCamera = -1;
};
