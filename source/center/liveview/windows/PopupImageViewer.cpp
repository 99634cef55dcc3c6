/*
 * Holds the latest picture of one popup cell with its texts, zoom box and adjustments, and hands
 * it to a video surface. DisplayFrame stores the YUY2 bytes, builds the texts and presents; a
 * 24-bit copy is made only when a picture copy or an adjustment asks for it. An adjustment keeps
 * the untouched 24-bit picture aside, and its presence is what marks the picture as adjusted. The
 * methods ending in Locked, and BuildTexts, expect the caller to hold the viewer's lock, since
 * pictures may arrive while another thread paints or adjusts.
 */
#include "source/center/liveview/windows/PopupImageViewer.h"

#include "platform/base/CriticalSection.h"
#include "platform/imaging/YuvConvert.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/ui/VideoSurface.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One value for the whole program, not one for each viewer. The value 2 means playback here:
// BuildTexts then numbers the time line and PresentLocked shows the zoom box. It is atomic because
// it is read without a viewer's lock guarding it.
std::atomic<int> g_nImageSource{0};

// The largest picture side a holder keeps; the decoders give far less.
constexpr int kMaxSide = 4096;

// Text longer than the buffer is cut at the end but stays terminated, so a very long camera name
// can lose its closing bracket.
std::string Format(const char* format, auto... args) {
    char text[CPopupImageViewer::kTextLength];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

int SetImageSource(int source) {
    // Setting and reading the old value are one atomic step, so the answer is exactly the value
    // this call replaced.
    return g_nImageSource.exchange(source);
}

int GetImageSource() {
    return g_nImageSource.load();
}

CPopupImageViewer::CPopupImageViewer(const ILiveViewOwner* owner) : m_owner(owner) {}

CPopupImageViewer::~CPopupImageViewer() = default;

// Only the camera is kept; the name, rectangle and window are not used, and the answer is always
// 1.
int CPopupImageViewer::Prepare(const char*, const RECT&, HWND, int camera) {
    m_prepared = true;
    m_camera = camera;
    return 1;
}

int CPopupImageViewer::AddFrame(const CLivePicture& picture, const char*) {
    return DisplayFrame(picture);
}

// Takes effect with the next picture, because the caption is built in DisplayFrame. The site is
// used only when a picture brings no titles of its own.
void CPopupImageViewer::SetSiteCamera(int camera, int site) {
    m_camera = camera;
    m_site = site;
}

// Answers 1 only when the texts were built. A 0 can mean that the picture was dropped or refused,
// but also that it was stored and presented without texts because its number lies outside the
// cells.
int CPopupImageViewer::DisplayFrame(const CLivePicture& picture) {
    Lock lock(m_lock, kLockWait);
    if (!lock.owns_lock())
        return 0; // the cell is being painted or adjusted: this picture is dropped
    // The sides are checked before the byte count is worked out, so the product stays small: at
    // most 4096 x 4096 x 2 = 33554432, which fits a 32-bit long. YUY2 needs at least two columns
    // to hold one pixel pair.
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    if (!picture.pixels || w < 2 || h < 1 || w > kMaxSide || h > kMaxSide ||
        picture.size < static_cast<long>(w) * h * 2)
        return 0;
    const popupview::ShownWidth shown = popupview::ShownWidthFor(w, m_fullWidth);
    if (shown.width < 2)
        return 0;
    const size_t whole = static_cast<size_t>(w) * h * 2;
    // The swap is allowed only if the pixels really start at the buffer's first byte and the
    // buffer covers the whole picture. Afterwards the producer's buffer holds this viewer's
    // previous bytes, so the producer must not count on finding its picture there.
    if (!shown.halved && picture.buffer && picture.buffer->data() == picture.pixels &&
        picture.buffer->size() >= whole) {
        // A picture whose rows are only cut is taken by swapping buffers with its producer, not
        // copied: its rows keep their full length, and the shown columns are the first of each.
        m_yuv.swap(*picture.buffer);
        // Can only shorten the buffer, as the condition above made sure it is long enough; the
        // swapped-in picture is kept.
        m_yuv.resize(whole);
        m_yuvStride = w * 2;
    } else {
        // A halved picture, or one without a buffer to swap, is written out with its rows packed,
        // so here the stride is exactly the shown width.
        m_yuv.resize(static_cast<size_t>(shown.width) * h * 2);
        popupview::ReduceYuy2(picture.pixels, w, h, shown, m_yuv.data());
        m_yuvStride = shown.width * 2;
    }
    m_halfWidth = shown.halved;
    // The 24-bit copy belongs to the previous picture; EnsureRgbLocked makes a new one when it is
    // next needed.
    m_rgbValid = false;
    // A new picture starts unadjusted.
    m_saved.clear();
    // A picture without a frame index leaves the previous index and sequence number in place.
    if (picture.frame && picture.frame->GetIndex()) {
        m_index = *picture.frame->GetIndex();
        m_sequence = m_index.bySequence;
    }
    m_needsErase = false;
    m_hasPicture = true;
    m_played = picture.played;
    // The zoom box is reset only when it is empty or the size changes, so a zoom lasts from one
    // picture to the next. The size flag stays set until ClearSizeChanged.
    if (m_box.width <= 0 || m_box.height <= 0 || shown.width != m_width || h != m_height) {
        m_width = shown.width;
        m_height = h;
        m_box = {0, 0, m_width, m_height};
        m_sizeChanged = true;
    }
    const bool currentScreen = g_MosaicState.IsCurrentScreen();
    // Numbers count from 1: on the current screen camera 4 is shown as C05, otherwise the cell's
    // own position is used.
    const int n = currentScreen ? m_camera + 1 : m_cell + 1;
    // Cleared first, so that a picture which gets no texts does not keep those of the one before.
    m_caption.clear();
    m_timeLine.clear();
    m_ptzMark.clear();
    int result = 0;
    if (n >= 1 && n <= popupview::kCells) {
        BuildTexts(picture, n);
        result = 1;
    }
    PresentLocked();
    return result;
}

// The number n runs from 1 to kCells, while the titles are looked up from 0. DisplayFrame has
// already emptied the three texts, so a case that sets none leaves them empty.
void CPopupImageViewer::BuildTexts(const CLivePicture& picture, int n) {
    const SYSTEMTIME& t = picture.localTime;
    const std::string timeText =
        Format(" %04u/%02u/%02u-%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    // A live picture brings its site's camera titles. Without them (playback) they are read from
    // the site's store, under the slot tables' lock: a site may close meanwhile.
    LiveCameraTitles stored;
    // The titles read from a store are copied into a local object, so they remain usable after the
    // site lock is released.
    const LiveCameraTitles* titles = picture.titles;
    if (!titles) {
        // Copied once, so that the range check and the array index use the same value.
        const int site = m_site;
        // Taken while the viewer's lock is held. Code that holds the site lock must therefore not
        // wait for a viewer, or the two threads could block each other.
        std::lock_guard siteLock(SiteContextLock());
        if (const CSiteSetupStore* store =
                site >= 0 && site < kMaxSiteContexts ? g_apSiteStore[site] : nullptr)
            stored = LiveCameraTitles::From(*store);
        titles = &stored;
    }
    std::string name;
    BYTE kind = 0;
    const bool named = titles->Get(n - 1, name, kind);
    const bool playback = GetImageSource() == 2;
    // Sequence number 7 is added to the time as " - 07".
    const std::string numbered = Format("%s - %.2d", timeText.c_str(), m_sequence);
    // Both halves of the kind byte must be non-zero: 0x11 gives the mark, while 0x10 and 0x01 do
    // not.
    const auto ptzMark = [&] { m_ptzMark = (kind & 0xF0) && (kind & 0x0F) ? "PAN/TILT" : ""; };
    // Outside LAN mode and in playback a camera without a title still gets its number and the
    // numbered time. A live LAN picture without one gets no texts.
    if (!g_bLanMode || playback) {
        if (named) {
            m_caption = Format("C%.2d[%s]", n, name.c_str());
            m_timeLine = playback ? numbered : timeText;
            ptzMark();
        } else {
            m_caption = Format("C%.2d", n);
            m_timeLine = numbered;
        }
    } else if (named) {
        m_caption = Format("C%.2d[%s]", n, name.c_str());
        m_timeLine = timeText;
        ptzMark();
    }
}

// Only the flags change; the pixels and texts stay. Until DisplayFrame brings a new picture,
// presenting clears the cell, and zooming, panning and adjusting do nothing.
void CPopupImageViewer::ResetImage() {
    Lock lock(m_lock);
    m_needsErase = true;
    m_hasPicture = false;
    PresentLocked();
}

bool CPopupImageViewer::HasImage() const {
    Lock lock(m_lock);
    return m_hasPicture;
}

// Returns a copy made under the lock, since DisplayFrame may rewrite the string at any time.
std::string CPopupImageViewer::GetCaption() const {
    Lock lock(m_lock);
    return m_caption;
}

std::string CPopupImageViewer::GetTimeText() const {
    Lock lock(m_lock);
    return m_timeLine;
}

std::string CPopupImageViewer::GetPtzMark() const {
    Lock lock(m_lock);
    return m_ptzMark;
}

int CPopupImageViewer::GetSequenceNumber() const {
    Lock lock(m_lock);
    return m_sequence;
}

SIZE CPopupImageViewer::GetImageSize() const {
    Lock lock(m_lock);
    // A halved picture reports its width before halving: 352 stored columns answer 704.
    return SIZE{m_halfWidth ? 2 * m_width : m_width, m_height};
}

void CPopupImageViewer::SetFullWidth(bool on) {
    // Read when a picture arrives, so the picture already held keeps its width until the next one.
    m_fullWidth = on;
}

bool CPopupImageViewer::IsHalfWidth() const {
    Lock lock(m_lock);
    return m_halfWidth;
}

bool CPopupImageViewer::IsSizeChanged() const {
    Lock lock(m_lock);
    return m_sizeChanged;
}

void CPopupImageViewer::ClearSizeChanged() {
    Lock lock(m_lock);
    m_sizeChanged = false;
}

void CPopupImageViewer::ResetZoomLocked() {
    // Without a picture the box stays as it is.
    if (m_hasPicture)
        m_box = {0, 0, m_width, m_height};
}

void CPopupImageViewer::ResetZoom() {
    Lock lock(m_lock);
    ResetZoomLocked();
    PresentLocked();
}

RECT CPopupImageViewer::GetZoomRect() const {
    Lock lock(m_lock);
    // Right and bottom lie one past the box: a box at (10, 20) of 100 x 50 gives 10, 20, 110, 70.
    return RECT{m_box.x, m_box.y, m_box.x + m_box.width, m_box.y + m_box.height};
}

namespace {
// The current site's model steps its zoom by its own table.
bool SiteModelSteps() {
    // Compared as unsigned because the constant has its top bit set and would not fit a signed
    // 32-bit value.
    return static_cast<uint32_t>(currentsite::SiteModel()) == 0x81002003u;
}
} // namespace

void CPopupImageViewer::ZoomIn(POINT point, const RECT& view) {
    Lock lock(m_lock);
    if (!m_hasPicture)
        return;
    // The box is kept in picture pixels, not in screen pixels, which is why both the view
    // rectangle and the picture size go along.
    m_box = popupview::ZoomInBox(m_box, point, view, m_width, m_height, SiteModelSteps());
    PresentLocked();
}

// The point and view are not used: the new box follows from the old one and the picture size
// alone.
void CPopupImageViewer::ZoomOut(POINT, const RECT&) {
    Lock lock(m_lock);
    if (!m_hasPicture)
        return;
    m_box = popupview::ZoomOutBox(m_box, m_width, m_height, SiteModelSteps());
    PresentLocked();
}

void CPopupImageViewer::Pan(SIZE movement, const RECT& view) {
    Lock lock(m_lock);
    if (!m_hasPicture)
        return;
    // The movement is measured in the view, so PanBox needs the view's rectangle to relate it to
    // picture pixels.
    m_box = popupview::PanBox(m_box, movement.cx, movement.cy, view, m_width, m_height);
    PresentLocked();
}

void CPopupImageViewer::EnsureRgbLocked() const {
    // An adjusted picture counts as valid too. Converting again from the YUY2 bytes would
    // overwrite the adjustment.
    if (m_rgbValid || !m_hasPicture)
        return;
    m_rgb.resize(static_cast<size_t>(m_width) * m_height * 3);
    // Packed rows are converted in one call. With 704 shown columns and a stride of 1440 bytes,
    // 1408 differs from 1440 and each row is converted on its own, which leaves out the hidden
    // columns.
    if (m_yuvStride == m_width * 2) {
        m_rgbValid = YUV_YUV422toRGB(m_yuv.data(), m_rgb.data(), m_width, m_height) != FALSE;
        return;
    }
    // Rows taken whole from the producer: the shown columns of each, row by row.
    m_rgbValid = true;
    for (int y = 0; y < m_height && m_rgbValid; ++y)
        m_rgbValid =
            YUV_YUV422toRGB(m_yuv.data() + static_cast<size_t>(m_yuvStride) * y,
                            m_rgb.data() + static_cast<size_t>(m_width) * 3 * y, m_width, 1) != FALSE;
}

// Gives the picture as adjusted, in 24 bits. Without a picture, or if the conversion fails, the
// result is empty and both sizes are 0.
std::vector<BYTE> CPopupImageViewer::CopyPicture(int& width, int& height) const {
    Lock lock(m_lock);
    width = height = 0;
    EnsureRgbLocked();
    if (!m_hasPicture || !m_rgbValid)
        return {};
    width = m_width;
    height = m_height;
    return m_rgb;
}

std::vector<BYTE> CPopupImageViewer::CopyZoomBox(int& bw, int& bh) const {
    Lock lock(m_lock);
    bw = bh = 0;
    EnsureRgbLocked();
    if (!m_hasPicture || !m_rgbValid)
        return {};
    // Clamped again before use, because the row copies below index the picture directly with the
    // box.
    const popupview::ZoomBox b = popupview::ClampBox(m_box, m_width, m_height);
    bw = b.width;
    bh = b.height;
    // The rows are packed without padding. For a box of three rows, the first goes to row 2 of the
    // result and the last to row 0.
    std::vector<BYTE> out(static_cast<size_t>(bw) * bh * 3);
    // Stored bottom-up, as the exporter's pictures are: the box's top row comes last.
    for (int k = 0; k < bh; ++k)
        std::memcpy(out.data() + static_cast<size_t>(bh - 1 - k) * bw * 3,
                    m_rgb.data() + (static_cast<size_t>(b.y + k) * m_width + b.x) * 3,
                    static_cast<size_t>(bw) * 3);
    return out;
}

void CPopupImageViewer::SetPresenter(ui::VideoSurface* surface, int cell) {
    Lock lock(m_lock);
    // Setting the same surface and cell again does not present the picture a second time.
    if (m_surface == surface && m_surfaceCell == cell)
        return;
    m_surface = surface;
    m_surfaceCell = cell;
    PresentLocked();
}

void CPopupImageViewer::Present() {
    Lock lock(m_lock);
    PresentLocked();
}

void CPopupImageViewer::PresentLocked() {
    // A null surface or a negative cell number means that the viewer is not attached, and its
    // state changes without being shown.
    if (!m_surface || m_surfaceCell < 0)
        return;
    if (m_needsErase || !m_hasPicture) {
        m_surface->ClearCell(m_surfaceCell);
        return;
    }
    // Live pictures are shown whole; played ones by their zoom box.
    popupview::ZoomBox b = GetImageSource() == 2 ? popupview::ClampBox(m_box, m_width, m_height)
                                                 : popupview::ZoomBox{0, 0, m_width, m_height};
    ui::PictureView view;
    view.height = b.height;
    // The 24-bit picture is shown only while an adjustment is active. Otherwise the YUY2 bytes go
    // out directly, even if a 24-bit copy was made for an export.
    if (!m_saved.empty() && m_rgbValid) {
        view.format = ui::PictureFormat::Bgr24;
        view.width = b.width;
        view.strides[0] = m_width * 3;
        view.planes[0] = m_rgb.data() + (static_cast<size_t>(b.y) * m_width + b.x) * 3;
    } else {
        // YUY2 holds pixel pairs: the box starts on an even column and spans whole pairs.
        const int x = b.x & ~1;
        // A box at column 5, 7 wide, starts at column 4 and spans 8, so columns 5 to 11 are all
        // covered. The width never passes the picture's right edge and never falls below one pair.
        view.format = ui::PictureFormat::Yuy2;
        view.width = std::max(2, std::min(b.width + (b.x - x), m_width - x) & ~1);
        // May be longer than the shown width, when the rows were taken whole from the producer.
        view.strides[0] = m_yuvStride;
        view.planes[0] = m_yuv.data() + static_cast<size_t>(b.y) * m_yuvStride + static_cast<size_t>(x) * 2;
    }
    m_surface->SetPicture(m_surfaceCell, view);
}

// --- adjustment ---

namespace {
// Held as doubles because gamma shares the table; the whole-number values are cast back where they
// are used.
struct AdjustLimits {
    double value, minimum, maximum, step;
};
// Default, minimum, maximum and step of brightness, contrast, noise reduction, smoothing,
// sharpening, gamma, deskew and rotation.
constexpr AdjustLimits kLimits[8] = {{0, -100, 100, 2},  {0, -100, 100, 2}, {0, 0, 4, 1},
                                     {0, 0, 6, 1},       {0, 0, 6, 1},      {1.0, 0.1, 10, 0.125},
                                     {0, -450, 450, 10}, {0, 1, 7, 1}};
// Indexes into kLimits, so the order here must match the order of its rows.
enum { kBright, kContrast, kNoise, kSmooth, kSharp, kGamma, kSkew, kRotation };

int Raise(int v, int index) {
    const AdjustLimits& l = kLimits[index];
    v += static_cast<int>(l.step);
    // A step that reaches or passes the maximum gives the maximum: 100 + 2 stays 100.
    return v >= l.maximum ? static_cast<int>(l.maximum) : v;
}
int Lower(int v, int index) {
    const AdjustLimits& l = kLimits[index];
    v -= static_cast<int>(l.step);
    return v <= l.minimum ? static_cast<int>(l.minimum) : v;
}
// Smoothing and sharpening undo each other: the one that is on goes down first (below its
// minimum back to its default), then the other goes up.
void Trade(int& down, int& up, int downIndex, int upIndex) {
    // With sharpening at 2, three presses of the smoother command give sharpening 1, then 0, then
    // smoothing 1, so the two are not on together.
    if (down != 0) {
        --down;
        if (down < kLimits[downIndex].minimum)
            down = static_cast<int>(kLimits[downIndex].value);
    } else {
        up = std::min(up + 1, static_cast<int>(kLimits[upIndex].maximum));
    }
}

// Moves the values by the command; false for a command outside the table.
bool ApplyCommand(CPopupImageViewer::AdjustValues& v, int command) {
    using V = CPopupImageViewer;
    switch (command) {
    case V::kBrightUp:
        v.brightness = Raise(v.brightness, kBright);
        break;
    case V::kBrightDown:
        v.brightness = Lower(v.brightness, kBright);
        break;
    case V::kContrastUp:
        v.contrast = Raise(v.contrast, kContrast);
        break;
    case V::kContrastDown:
        v.contrast = Lower(v.contrast, kContrast);
        break;
    case V::kNoiseUp:
        v.noise = Raise(v.noise, kNoise);
        break;
    case V::kNoiseDown:
        v.noise = Lower(v.noise, kNoise);
        break;
    case V::kSmoother:
        Trade(v.sharp, v.smooth, kSharp, kSmooth);
        break;
    case V::kSharper:
        Trade(v.smooth, v.sharp, kSmooth, kSharp);
        break;
    // No value moves, but the command counts as known, so AdjustLocked renders the picture again.
    case V::kReapplySmooth:
    case V::kReapplySharp:
        break;
    case V::kGammaUp: {
        // Below 1.0 the step is a tenth of the table's, 0.0125. At exactly 1.0 going up takes
        // 0.125 and going down 0.0125, so 1.125 steps down to 1.0 and then to 0.9875.
        const double step = v.gamma < 1 ? kLimits[kGamma].step / 10 : kLimits[kGamma].step;
        const double g = v.gamma + step;
        v.gamma = static_cast<float>(g >= kLimits[kGamma].maximum ? kLimits[kGamma].maximum : g);
        break;
    }
    case V::kGammaDown: {
        const double step = v.gamma <= 1 ? kLimits[kGamma].step / 10 : kLimits[kGamma].step;
        const double g = v.gamma - step;
        v.gamma = static_cast<float>(g <= kLimits[kGamma].minimum ? kLimits[kGamma].minimum : g);
        break;
    }
    case V::kSkewRight:
        v.deskew = std::min(v.deskew + 10, static_cast<int>(kLimits[kSkew].maximum));
        break;
    case V::kSkewLeft:
        v.deskew = std::max(v.deskew - 10, static_cast<int>(kLimits[kSkew].minimum));
        break;
    case V::kRotateUp:
        v.rotation = std::min(v.rotation + 1, static_cast<int>(kLimits[kRotation].maximum));
        break;
    case V::kRotateDown:
        // The table's minimum is 1, while 0 means no rotation, so stepping down from 1 turns it
        // off.
        v.rotation = v.rotation - 1 < kLimits[kRotation].minimum ? 0 : v.rotation - 1;
        break;
    default:
        return false;
    }
    return true;
}
} // namespace

bool CPopupImageViewer::AdjustImage(int command) {
    Lock lock(m_lock);
    return AdjustLocked(command);
}

bool CPopupImageViewer::RestoreLocked() {
    if (m_saved.empty())
        return false;
    m_rgb = std::move(m_saved);
    // A moved-from vector need not be empty, and an empty m_saved is the sign that the picture is
    // not adjusted.
    m_saved.clear();
    m_rgbValid = true;
    PresentLocked();
    return true;
}

bool CPopupImageViewer::AdjustLocked(int command) {
    if (!m_hasPicture)
        return false;
    // Filters run on the whole picture, so each command, even one that turns out to be unknown,
    // first goes back to the full view.
    ResetZoomLocked();
    if (command == kRestore) {
        if (RestoreLocked())
            return true;
        // Nothing was saved to restore, but the zoom reset above still has to reach the surface.
        PresentLocked();
        return false;
    }
    // The first adjustment of a picture starts from the defaults.
    AdjustValues v = m_saved.empty() ? AdjustValues{} : m_values;
    if (!ApplyCommand(v, command)) {
        // A command outside the table undoes the adjustment.
        if (!RestoreLocked())
            PresentLocked();
        return false;
    }
    // The untouched picture must be saved before m_rgb is overwritten further down. If the
    // conversion fails, the values stay as they were.
    if (m_saved.empty()) {
        EnsureRgbLocked();
        if (!m_rgbValid)
            return false;
        m_saved = m_rgb;
    }
    m_values = v;
    const int w = m_width, h = m_height;
    // Starts from the saved picture, with the complete set of values, so stepping a value back
    // gives the earlier look without added losses.
    std::vector<BYTE> work = m_saved;
    std::vector<BYTE> second(work.size());
    // Each filter reads one buffer and writes the other. One that fails is left out, the picture
    // before it goes on to the next, and the command still succeeds.
    const auto step = [&](bool ok) {
        if (ok)
            work.swap(second);
    };
    step(m_cleaner.CleanBrightContrastGamma(work.data(), second.data(), w, h, v.brightness, v.contrast,
                                            v.gamma));
    if (v.noise)
        step(m_cleaner.CleanNoiseReduction(work.data(), second.data(), w, h, v.noise));
    // The value 0 is off, so 1 to 6 stand for filter levels 0 to 5.
    if (v.smooth)
        step(m_filter.Smooth(work.data(), second.data(), w, h, v.smooth - 1));
    if (v.sharp)
        step(m_filter.Sharp(work.data(), second.data(), w, h, v.sharp - 1));
    if (v.deskew)
        step(m_cleaner.CleanDeSkew(work.data(), second.data(), w, h, v.deskew));
    if (v.rotation) {
        if (v.rotation % 2 == 1 && w > 384) {
            // A wide field picture has pixels twice as high as wide: the quarter turns and the
            // diagonal mirrors run on it stretched to square pixels, and every second row of the
            // result is taken back.
            std::vector<BYTE> tall(work.size() * 2), turned(work.size() * 2);
            if (m_exporter.Resize(work.data(), tall.data(), w, h, w, 2 * h) &&
                m_cleaner.CleanRotate(tall.data(), turned.data(), w, 2 * h, v.rotation)) {
                // Row 10 of the picture is taken from row 20 of the turned one.
                const size_t row = static_cast<size_t>(w) * 3;
                for (int y = 0; y < h; ++y)
                    std::memcpy(work.data() + row * y, turned.data() + row * (2 * y), row);
            }
        } else {
            step(m_cleaner.CleanRotate(work.data(), second.data(), w, h, v.rotation));
        }
    }
    // Together with the non-empty m_saved, this makes PresentLocked choose the 24-bit picture.
    m_rgb = std::move(work);
    m_rgbValid = true;
    PresentLocked();
    return true;
}

bool CPopupImageViewer::RestoreOriginal() {
    Lock lock(m_lock);
    const bool restored = AdjustLocked(kRestore);
    // Back to neutral, so that the next SetBrightnessLevel compares with 0 and not with a level
    // that is no longer applied.
    m_level = 0;
    return restored;
}

bool CPopupImageViewer::SetBrightnessLevel(double level) {
    Lock lock(m_lock);
    if (level == m_level)
        return false;
    // Only the direction of the change counts: five steps of 2 move brightness by 10, whether the
    // level rises by 1 or by more.
    const int command = level > m_level ? kBrightUp : kBrightDown;
    for (int i = 0; i < 5; ++i)
        AdjustLocked(command);
    m_level = level;
    return true;
}

bool CPopupImageViewer::SetSmoothSharp(int steps) {
    Lock lock(m_lock);
    const int most = static_cast<int>(kLimits[kSharp].maximum);
    // Negative steps smooth and positive ones sharpen, from -6 to 6.
    const int target = std::clamp(steps, -most, most);
    bool changed = false;
    // Smoothing and sharpening undo each other one step at a time, so the way from one level to
    // another is at most twice the range.
    for (int i = 0; i < 4 * most; ++i) {
        // A picture not yet adjusted starts from neither.
        const int now = m_saved.empty() ? 0 : m_values.sharp - m_values.smooth;
        // From smoothing 2 to a target of 3 the loop sharpens five times: smoothing 1, 0, then
        // sharpening 1, 2, 3. A target already reached saves nothing, and a missing picture ends
        // the loop at once.
        if (now == target || !AdjustLocked(target > now ? kSharper : kSmoother))
            break;
        changed = true;
    }
    return changed;
}

// After a restore or a new picture these are still the last values used, so they describe the
// shown picture only while IsAdjusted answers true.
CPopupImageViewer::AdjustValues CPopupImageViewer::GetAdjustValues() const {
    Lock lock(m_lock);
    return m_values;
}

bool CPopupImageViewer::IsAdjusted() const {
    Lock lock(m_lock);
    return !m_saved.empty();
}
