// CPopupImageViewer: the holder of one cell of the popup viewer frame. It has no window: it keeps
// the last picture routed to its cell (wide pictures halved or cut first), its caption, time line
// and PTZ mark, a zoom box over the picture and the picture's adjustment (brightness, contrast,
// gamma, noise, smoothing, sharpness, skew, rotation). The frame shows it through a cell of its
// video surface: the holder hands every new or changed picture to that cell itself, so a picture
// that arrives on the decode thread is converted and scaled there and the surface repaints the
// cell once for all pictures that came since its last paint. The frame draws the texts on top.
//
// Every operation takes the holder's lock; DisplayFrame gives up (drops the picture) when it
// cannot have the lock within 200 ms.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/imaging/ImageClean.h"
#include "platform/imaging/ImageExport.h"
#include "platform/imaging/ImageFilter.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/ui/WinDefs.h"
#include "source/center/common/CellPicture.h"
#include "source/center/liveview/windows/CellTextPainter.h"
#include "source/center/liveview/windows/PopupViewerGeometry.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CDC;
class ILiveViewOwner;

namespace ui {
class VideoSurface;
}

// Where the holders read their pictures from: 1 live, 2 playback. Answers the previous value.
int SetImageSource(int source);
int GetImageSource();

// What the painting of a cell's texts needs beyond the holder (the played picture's marks are the
// holder's, from its picture).
struct CellTextContext {
    bool currentScreen = false;
    bool searchLayout = false;
    int currentSite = -1;
    bool skinned = false;
    int division = 4;
    // Search layout only: the watermark proof option; the playback moves.
    bool showWatermark = false;
    bool playbackMoves = false;
};

class CPopupImageViewer {
public:
    static constexpr size_t kTextLength = 100;
    static constexpr std::chrono::milliseconds kLockWait{200};

    // Adjustment commands.
    enum : int {
        kRestore = 1010,
        kBrightUp = 1011,
        kBrightDown = 1012,
        kContrastUp = 1014,
        kContrastDown = 1015,
        kNoiseUp = 1017,
        kNoiseDown = 1018,
        kSmoother = 1020,
        kReapplySmooth = 1021,
        kSharper = 1023,
        kReapplySharp = 1024,
        kGammaUp = 1026,
        kGammaDown = 1027,
        kSkewLeft = 1029,
        kSkewRight = 1030,
        kRotateUp = 1032,
        kRotateDown = 1033,
    };
    struct AdjustValues {
        int brightness = 0;
        int contrast = 0;
        int noise = 0;
        int smooth = 0;
        int sharp = 0;
        float gamma = 1.0f;
        int deskew = 0;
        int rotation = 0;
    };

    // owner: asked whether the current-screen mosaic is on (numbers the caption); may be null.
    explicit CPopupImageViewer(const ILiveViewOwner* owner = nullptr);
    ~CPopupImageViewer();
    CPopupImageViewer(const CPopupImageViewer&) = delete;
    CPopupImageViewer& operator=(const CPopupImageViewer&) = delete;

    // Marks the holder prepared for camera; the other arguments do not change what it shows. 1.
    int Prepare(const char* caption, const RECT& rect, HWND wnd, int camera);
    bool IsPrepared() const { return m_prepared; }
    // DisplayFrame; the caption is not shown.
    int AddFrame(const CLivePicture& picture, const char* caption);
    // Keeps the picture (halved or cut by its width), builds the texts and hands the picture to the
    // holder's surface cell. 1 when taken with its texts, 0 when dropped (lock not had, bad
    // picture) or when its camera number is outside 1..16 (the picture is still taken then).
    int DisplayFrame(const CLivePicture& picture);

    void SetSiteCamera(int camera, int site);
    int GetSite() const { return m_site; }
    int GetCamera() const { return m_camera; }
    void SetSite(int site) { m_site = site; }
    void SetCamera(int camera) { m_camera = camera; }
    int GetCell() const { return m_cell; }
    void SetCell(int cell) { m_cell = cell; }
    int GetDecoderSlot() const { return m_decoderSlot; }
    void SetDecoderSlot(int slot) { m_decoderSlot = slot; }

    // --- what the frame shows and asks ---
    // The cell shows black until the next picture.
    void ResetImage();
    bool HasImage() const;
    std::string GetCaption() const;
    std::string GetTimeText() const;
    std::string GetPtzMark() const;
    int GetSequenceNumber() const;
    // (2W, H) for a halved picture, else (W, H); 0 x 0 before the first picture.
    SIZE GetImageSize() const;
    void SetFullWidth(bool on);
    bool IsFullWidth() const { return m_fullWidth; }
    bool IsHalfWidth() const;
    // The picture size changed since the frame last looked; the frame clears it.
    bool IsSizeChanged() const;
    void ClearSizeChanged();

    void ResetZoom();
    // (x, y, x + width, y + height) of the zoom box.
    RECT GetZoomRect() const;
    void ZoomIn(POINT point, const RECT& view);
    void ZoomOut(POINT point, const RECT& view);
    void Pan(SIZE movement, const RECT& view);

    // Adjusts the picture by the command (see the enum); true when the picture changed.
    bool AdjustImage(int command);
    bool RestoreOriginal();
    bool SetBrightnessLevel(double level);
    // Smoothing (below 0) or sharpening (above 0) of the picture, one filter step per unit, held
    // within the filter's six steps each way; other adjustments stay. True when it changed.
    bool SetSmoothSharp(int steps);
    AdjustValues GetAdjustValues() const;
    bool IsAdjusted() const;

    // The zoom box of the 24-bit picture, rows bottom-up (bw x bh pixels of 3 bytes, no padding);
    // empty without a picture.
    std::vector<BYTE> CopyZoomBox(int& bw, int& bh) const;
    // The 24-bit picture, rows top-down; empty without a picture.
    std::vector<BYTE> CopyPicture(int& width, int& height) const;

    // The surface cell that shows this holder (null or -1: none). The holder hands it its picture
    // at once and every new one after; a cell without a picture is cleared. UI thread.
    void SetPresenter(ui::VideoSurface* surface, int cell);
    // Hands the picture to the cell again (after a change of the image source, say).
    void Present();

    // Draws the caption, time line and marks into the cell's rectangle (UI thread).
    void PaintTexts(CDC* dc, const RECT& rect, bool largeText, const CellTextContext& context) const;

private:
    using Lock = std::unique_lock<std::timed_mutex>;
    void PresentLocked();
    void EnsureRgbLocked() const;
    void ResetZoomLocked();
    bool AdjustLocked(int command);
    bool RestoreLocked();
    void BuildTexts(const CLivePicture& picture, int n);

    const ILiveViewOwner* m_owner;
    std::atomic<bool> m_prepared{false};
    std::atomic<int> m_site{-1};
    std::atomic<int> m_camera{-1};
    std::atomic<int> m_cell{-1};
    std::atomic<int> m_decoderSlot{-1};
    std::atomic<bool> m_fullWidth{false};

    mutable std::timed_mutex m_lock;
    // --- under m_lock ---
    std::vector<BYTE> m_yuv; // the shown picture, YUY2, top-down
    int m_yuvStride = 0;     // bytes per row of m_yuv: the shown width's, or the producer's row
    int m_width = 0;         // shown width and height
    int m_height = 0;
    bool m_halfWidth = false;
    bool m_hasPicture = false;
    bool m_needsErase = true;
    bool m_sizeChanged = false;
    popupview::ZoomBox m_box;
    CSIBoxIndex m_index{};
    int m_sequence = 0;
    std::string m_caption;
    std::string m_timeLine;
    std::string m_ptzMark;
    // The marks the last played picture brought (search layout: watermark proof, audio).
    PlayedMarks m_played;
    // The cell's texts, kept as drawn images until a text changes (UI thread).
    mutable CCellTextPainter m_textPainter;
    // The 24-bit picture, made from the YUY2 one when first asked for; rows top-down.
    mutable std::vector<BYTE> m_rgb;
    mutable bool m_rgbValid = false;
    std::vector<BYTE> m_saved; // the unadjusted pixels; empty while unadjusted
    AdjustValues m_values;
    double m_level = 0;
    ui::VideoSurface* m_surface = nullptr;
    int m_surfaceCell = -1;
    CImageClean m_cleaner;
    CImageFilter m_filter;
    CImageExport m_exporter;
};
