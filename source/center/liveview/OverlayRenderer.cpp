/*
 * Keeps the size, layout and shown part of one overlay surface purely as numbers in g_state. A
 * negotiation tries sizes from large to small and records the result as the probed size, which
 * outlives a release and lets OverlayFitsDivision answer without a surface. A show needs a
 * negotiated surface; if that is lost, the show negotiates once more and tries again. Functions
 * that touch g_state take g_lock first and hand the state to helpers that do not lock.
 */
#include "source/center/liveview/OverlayRenderer.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace {

// What a show step answers, as the overlay update does.
enum class Update { Failed, Shown, SurfaceLost };

// The surface's size as the negotiation made it; it holds no pixels, since the display window
// shows each cell's own picture and nothing is drawn here.
struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next, a multiple of 4

    // Cannot wrap in 32 bits, since CreateOverlaySurface only accepts a size whose byte count is
    // within the DWORD memory limit.
    DWORD Bytes() const { return static_cast<DWORD>(pitch) * static_cast<DWORD>(height); }
};

struct State {
    // Stand-ins for the display objects: the device, the desktop surface and the overlay surface.
    bool device = false;
    DWORD memory = 0; // the video memory, from the settings store
    bool primary = false;
    bool primaryLost = false;
    bool haveSurface = false;
    bool surfaceLost = false;
    Surface surface;

    bool created = false;
    bool shown = false;
    // The size tried last, whether or not it fitted.
    SIZE trial{};
    // A width of 0 means not probed yet, which OverlayFitsDivision tests for.
    SIZE probed{};
    RECT dest{};
    RECT source{};
    SIZE picture{};
    SIZE cell{};
    bool fullScale = false;
    bool keepWidth = false;
    WORD enlarge = 0;

    // Test knobs.
    bool supported = true;
    // How many of the next surfaces are to be lost as soon as they are made; a negotiation leaves
    // it alone.
    int lossesPending = 0;
};

// Not recursive, so code that holds it must call the Locked helpers and not the public functions.
std::mutex g_lock; // the surface's lock, and the state's
State g_state;

// The values a negotiation starts from (the knobs and the probed size are not part of it).
void ResetOverlayState(State& s) {
    s.created = false;
    s.shown = false;
    s.trial = {1536, 1152};
    s.probed = {0, 0};
    s.dest = {0, 0, 0, 0};
    s.source = {0, 0, 360, 240};
    s.picture = {320, 240};
    s.cell = {360, 240};
    s.fullScale = true;
    s.keepWidth = false;
    s.enlarge = 0;
}

// ---- the surface -------------------------------------------------------------------------------

bool CreateOverlaySurface(State& s, int width, int height) {
    // Rounds the row up to a multiple of 4 bytes: width 5 needs 10 bytes and gets 12, while width
    // 384 needs 768 and keeps it.
    const int pitch = (2 * width + 3) & ~3;
    // Multiplied in 64 bits so that a large size cannot wrap and seem to fit. An exact fit is
    // accepted: 1536 x 1152 takes 3538944 bytes, the whole default memory.
    if (static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height) > s.memory)
        return false;
    s.surface.width = width;
    s.surface.height = height;
    s.surface.pitch = pitch;
    s.haveSurface = true;
    s.surfaceLost = false;
    // Creation still succeeds; the loss only comes out at the next show.
    if (s.lossesPending > 0) {
        --s.lossesPending;
        s.surfaceLost = true;
        s.primaryLost = true;
    }
    return true;
}

void DestroyOverlaySurface(State& s) {
    s.surface = Surface{};
    s.haveSurface = false;
    s.surfaceLost = false;
}

void ReleaseDirectDraw(State& s) {
    s.primary = false;
    s.primaryLost = false;
    s.device = false;
}

bool InitLocked(State& s) {
    ResetOverlayState(s);
    DestroyOverlaySurface(s);
    // The device and the desktop surface always exist here; overlay support is the knob, and the
    // video memory is read once per negotiation.
    s.device = true;
    s.memory = plat::Settings::GetDword(plat::Hive::LocalMachine, kOverlaySettingsKey,
                                        kOverlayVideoMemoryValue, kOverlayDefaultVideoMemory);
    s.primary = true;
    s.primaryLost = false;
    // Device and memory are already set, so QueryOverlayVideoMemory answers even without overlay
    // support.
    if (!s.supported)
        return false;
    // Each pair is smaller than the one before, so the first fit is the largest. With 2000000
    // bytes, 1536 x 1152 and 1280 x 960 fail, and 1152 x 864 fits with 1990656.
    for (int n = 4; n >= 1 && !s.created; --n) {
        s.trial = {n * 384, n * 288};
        s.created = CreateOverlaySurface(s, n * 384, n * 288);
        if (!s.created) {
            s.trial = {n * 320, n * 240};
            s.created = CreateOverlaySurface(s, n * 320, n * 240);
        }
    }
    // Taken even when nothing fitted, so the last size tried, 320 x 240, marks the probe as done.
    s.probed = s.trial;
    return s.created;
}

void ReleaseLocked(State& s) {
    s.shown = false;
    DestroyOverlaySurface(s);
    s.created = false;
    ReleaseDirectDraw(s);
}

// A missing surface is a plain failure, while a lost one gets its own answer because only that
// makes ShowLocked negotiate again. The destination changes only on success.
Update UpdateOverlayRects(State& s, const RECT& dest) {
    if (!s.device || !s.primary || !s.haveSurface)
        return Update::Failed;
    if (s.surfaceLost || s.primaryLost)
        return Update::SurfaceLost;
    s.dest = dest;
    s.shown = true;
    return Update::Shown;
}

bool ShowLocked(State& s, const RECT& dest, const RECT& source) {
    s.source = source;
    Update result = UpdateOverlayRects(s, dest);
    // One retry only: if the new surface is lost too, or none can be made, the result stays
    // SurfaceLost and the caller gets false.
    if (result == Update::SurfaceLost) {
        ReleaseLocked(s);
        if (InitLocked(s)) {
            // The negotiation reset the shown part; show what the caller asked for.
            s.source = source;
            result = UpdateOverlayRects(s, dest);
        }
    }
    return result == Update::Shown;
}

} // namespace

bool InitOverlay() {
    std::lock_guard lock(g_lock);
    return InitLocked(g_state);
}

void ReleaseOverlay() {
    std::lock_guard lock(g_lock);
    ReleaseLocked(g_state);
}

bool OverlayFitsDivision(int cameras, int cellWidth, int cellHeight) {
    std::lock_guard lock(g_lock);
    State& s = g_state;
    // Without overlay support the probed size stays 0, so each call probes again.
    if (s.probed.cx == 0) {
        // A probe: negotiate, keep only the size.
        InitLocked(s);
        const SIZE probed = s.probed;
        ReleaseLocked(s);
        s.probed = probed;
    }
    const int64_t side = cameras <= 4 ? 2 : cameras <= 9 ? 3 : 4;
    // Only the width is halved. In a probed 1536 x 1152, sixteen cells of 704 x 240 count as 1408
    // x 960 and fit, but at 704 x 480 the height comes to 1920 and they do not.
    const int64_t w = cellWidth > 384 ? cellWidth / 2 : cellWidth;
    return w * side <= s.probed.cx && static_cast<int64_t>(cellHeight) * side <= s.probed.cy;
}

std::string CameraCellsRefusal(int cells) {
    // With 1152 x 864 probed, 9 cells need exactly that size and pass; 10 cells move to side 4,
    // need a width of 1536 and are refused.
    if (OverlayFitsDivision(cells, kCameraCellWidth, kCameraCellHeight))
        return {};
    char text[256];
    // The resource text is the format string, so it must take exactly one int; a result longer
    // than 255 characters is cut.
    std::snprintf(text, sizeof text, LoadResString(kStrNotEnoughVideoMemory).c_str(), cells);
    return text;
}

bool SetOverlayLayout(int left, int top, int right, int bottom, int sourceWidth, int sourceHeight,
                      int pictureWidth, int pictureHeight, bool fullScale, bool keepWidth) {
    std::lock_guard lock(g_lock);
    State& s = g_state;
    s.dest = {left, top, right, bottom};
    s.picture = {pictureWidth, pictureHeight};
    s.cell = s.picture;
    s.keepWidth = keepWidth;
    s.source = {0, 0, sourceWidth, sourceHeight};
    // Each direction is judged separately: a 704 x 240 picture gives a 352 x 240 cell, and 704 x
    // 576 gives 352 x 288. keepWidth turns off both halvings, not just the width's.
    if (!keepWidth) {
        if (pictureWidth > 384)
            s.cell.cx = pictureWidth / 2;
        if (pictureHeight > 288)
            s.cell.cy = pictureHeight / 2;
    }
    s.fullScale = fullScale;
    return true;
}

bool ShowOverlayArea(const RECT& dest, int sourceWidth, int sourceHeight) {
    std::lock_guard lock(g_lock);
    return ShowLocked(g_state, dest, RECT{0, 0, sourceWidth, sourceHeight});
}

bool ShowOverlayRegion(const RECT& dest, int /*sourceWidth*/, int /*sourceHeight*/, const RECT& source) {
    std::lock_guard lock(g_lock);
    return ShowLocked(g_state, dest, source);
}

RECT* GetOverlaySourceRect(RECT* rect) {
    std::lock_guard lock(g_lock);
    if (rect != nullptr)
        *rect = g_state.source;
    return rect;
}

void SetOverlayEnlargeSet(WORD tiles) {
    std::lock_guard lock(g_lock);
    // A later negotiation sets this back to 0.
    g_state.enlarge = tiles;
}

bool QueryOverlayVideoMemory(DWORD* total, DWORD* free) {
    std::lock_guard lock(g_lock);
    const State& s = g_state;
    if (!s.device)
        return false;
    const DWORD memory = s.memory;
    const DWORD used = s.haveSurface ? s.surface.Bytes() : 0;
    if (total != nullptr)
        *total = memory;
    // Both values are unsigned, so the comparison keeps the difference from wrapping.
    if (free != nullptr)
        *free = memory > used ? memory - used : 0;
    return true;
}

OverlayState GetOverlayState() {
    // All fields are copied under one lock, so they belong to the same moment.
    std::lock_guard lock(g_lock);
    const State& s = g_state;
    OverlayState out;
    out.created = s.created;
    out.shown = s.shown;
    out.probed = s.probed;
    out.surface = {s.surface.width, s.surface.height};
    out.dest = s.dest;
    out.source = s.source;
    out.picture = s.picture;
    out.cell = s.cell;
    out.fullScale = s.fullScale;
    out.keepWidth = s.keepWidth;
    out.enlarge = s.enlarge;
    return out;
}

void ResetOverlayForTests() {
    std::lock_guard lock(g_lock);
    g_state = State{};
}

void SetOverlaySupportForTests(bool supported) {
    std::lock_guard lock(g_lock);
    // Read only by the next negotiation; an existing surface and probed size stay valid until
    // then.
    g_state.supported = supported;
}

void LoseOverlaySurfaceForTests(int surfaces) {
    std::lock_guard lock(g_lock);
    State& s = g_state;
    // Replaces the pending count instead of adding to it. With a surface present, 1 lets the next
    // show recover, while 2 also loses the renegotiated surface, so that show answers false.
    s.lossesPending = std::max(surfaces, 0);
    if (s.haveSurface && s.lossesPending > 0) {
        --s.lossesPending;
        s.surfaceLost = true;
        s.primaryLost = true;
    }
}
