#include "source/center/liveview/OverlayRenderer.h"

#include "platform/base/Settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// What a show step answers, as the overlay update does.
enum class Update { Failed, Shown, SurfaceLost };

struct Surface {
    std::vector<BYTE> bytes;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next, a multiple of 4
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
    SIZE trial{};
    SIZE probed{};
    RECT dest{};
    RECT source{};
    SIZE picture{};
    SIZE cell{};
    bool fullScale = false;
    bool keepWidth = false;
    WORD enlarge = 0;
    std::array<POINT, kOverlayTiles> origin{};
    std::array<int, kOverlayTiles> shift{};

    // Test knobs.
    bool supported = true;
    int lossesPending = 0;
};

std::mutex g_lock; // the surface's lock, and the state's
State g_state;

bool ValidTile(int tile) {
    return tile >= 0 && tile < kOverlayTiles;
}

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
    s.origin.fill(POINT{0, 0});
    s.shift.fill(0);
}

// ---- the surface -------------------------------------------------------------------------------

void FillBlack(Surface& surface, int64_t x, int64_t y, int64_t width, int64_t height);

bool CreateOverlaySurface(State& s, int width, int height) {
    const int pitch = (2 * width + 3) & ~3;
    if (static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height) > s.memory)
        return false;
    try {
        s.surface.bytes.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.surface.width = width;
    s.surface.height = height;
    s.surface.pitch = pitch;
    // A new surface starts black rather than with whatever the memory held.
    FillBlack(s.surface, 0, 0, width, height);
    s.haveSurface = true;
    s.surfaceLost = false;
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
    if (!s.supported)
        return false;
    for (int n = 4; n >= 1 && !s.created; --n) {
        s.trial = {n * 384, n * 288};
        s.created = CreateOverlaySurface(s, n * 384, n * 288);
        if (!s.created) {
            s.trial = {n * 320, n * 240};
            s.created = CreateOverlaySurface(s, n * 320, n * 240);
        }
    }
    s.probed = s.trial;
    return s.created;
}

void ReleaseLocked(State& s) {
    s.shown = false;
    DestroyOverlaySurface(s);
    s.created = false;
    ReleaseDirectDraw(s);
}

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

// The surface for writing, or null when there is none or it is lost (the lock fails).
Surface* LockSurface(State& s) {
    if (!s.created || !s.haveSurface || s.surfaceLost)
        return nullptr;
    return &s.surface;
}

// ---- writers -----------------------------------------------------------------------------------

// Writes count bytes at byte offset `at` of surface row y, keeping to the surface: the parts of
// the run left of the row's start, right of its end, or on a row outside the surface are dropped.
void Put(Surface& surface, int64_t y, int64_t at, const BYTE* bytes, int64_t count) {
    if (count <= 0 || y < 0 || y >= surface.height)
        return;
    const int64_t rowBytes = 2 * static_cast<int64_t>(surface.width);
    int64_t from = 0;
    if (at < 0)
        from = -at;
    const int64_t end = std::min(count, rowBytes - at);
    if (from >= end)
        return;
    std::memcpy(surface.bytes.data() + y * surface.pitch + at + from, bytes + from,
                static_cast<size_t>(end - from));
}

void FillBlack(Surface& surface, int64_t x, int64_t y, int64_t width, int64_t height) {
    static constexpr BYTE kBlack[4] = {0x00, 0x80, 0x00, 0x80}; // the word 0x80008000
    const int64_t words = width / 2;
    for (int64_t r = 0; r < height; ++r)
        for (int64_t w = 0; w < words; ++w)
            Put(surface, y + r, 2 * x + 4 * w, kBlack, 4);
}

BYTE Mean(int a, int b) {
    return static_cast<BYTE>((a + b) >> 1);
}

// Every group of four source pixels from pixel `first` (Y0 U0 Y1 V0 Y2 U1 Y3 V1) becomes the two
// pixels Y0 U0 Y2 V0, group g landing at byte `at` + 4g of surface row y; groups start below
// `limit` and must lie whole inside the source row.
void PickHalf(Surface& surface, const BYTE* row, int width, int64_t first, int64_t limit, int64_t y,
              int64_t at) {
    for (int64_t x = 0; x < limit && first + x + 4 <= width; x += 4) {
        const BYTE* g = row + 2 * (first + x);
        const BYTE out[4] = {g[0], g[1], g[4], g[3]};
        Put(surface, y, at + x, out, 4);
    }
}

// Source row r fills surface rows 2r and 2r + 1 from the origin: luma between pixels and between
// rows is the mean of its neighbours, chroma is repeated.
void Enlarge(Surface& surface, const BYTE* picture, int width, int height, POINT o) {
    const int64_t rowBytes = 2 * static_cast<int64_t>(width);
    for (int r = 0; r < height; ++r) {
        const BYTE* cur = picture + r * rowBytes;
        const BYTE* nxt = picture + std::min(r + 1, height - 1) * rowBytes;
        for (int64_t x = 0; x + 4 <= width; x += 4) {
            const BYTE* c = cur + 2 * x;
            const BYTE* n = nxt + 2 * x;
            const bool more = x + 4 < width;
            const int Y[5] = {c[0], c[2], c[4], c[6], more ? c[8] : c[6]};
            const int N[5] = {n[0], n[2], n[4], n[6], more ? n[8] : n[6]};
            const BYTE U0 = c[1], V0 = c[3], U1 = c[5], V1 = c[7];
            BYTE m[4];
            for (int i = 0; i < 4; ++i)
                m[i] = Mean(Y[i], N[i]);
            const BYTE t = Mean(N[3], N[4]);
            const BYTE upper[16] = {
                c[0], U0, Mean(Y[0], Y[1]), V0, c[2], U0, Mean(Y[1], Y[2]), V0,
                c[4], U1, Mean(Y[2], Y[3]), V1, c[6], U1, Mean(Y[3], Y[4]), V1,
            };
            const BYTE lower[16] = {
                m[0], U0, Mean(m[0], m[1]), V0, m[1], U0, Mean(m[1], m[2]), V0,
                m[2], U1, Mean(m[2], m[3]), V1, m[3], U1, Mean(m[3], t),    V1,
            };
            const int64_t at = 2 * (static_cast<int64_t>(o.x) + 2 * x);
            Put(surface, static_cast<int64_t>(o.y) + 2 * r, at, upper, 16);
            Put(surface, static_cast<int64_t>(o.y) + 2 * r + 1, at, lower, 16);
        }
    }
}

void WritePicture(const State& s, Surface& surface, const BYTE* picture, int tile, int w, int h) {
    const POINT o = s.origin[static_cast<size_t>(tile)];
    const int64_t shift = s.shift[static_cast<size_t>(tile)];
    const bool enlarged = (s.enlarge >> tile) & 1;
    const int64_t L = 2 * static_cast<int64_t>(w);
    const bool cutWidth = w > 0 && w % 360 == 0;
    auto row = [&](int64_t r) { return picture + r * L; };

    if (s.fullScale) {
        if ((enlarged && w <= 384) || (w < 192 && !s.keepWidth)) {
            Enlarge(surface, picture, w, h, o); // the shift is not applied
            return;
        }
        if (w <= 384 || s.keepWidth) {
            // Row copy, the right-hand 20 (40 at full width) pixels of 360-wide pictures dropped.
            const int64_t cut = cutWidth ? (w <= 384 ? 40 : 80) : 0;
            for (int64_t r = 0; r < h; ++r) {
                if (shift >= 0)
                    Put(surface, o.y + r, 2 * (o.x + shift), row(r), L - cut);
                else if (L - 4 * -shift > 0)
                    Put(surface, o.y + r, 2 * static_cast<int64_t>(o.x), row(r) + 2 * -shift, L - 4 * -shift);
            }
            return;
        }
        // Half width, every row.
        const int64_t cut = cutWidth ? 40 : 0;
        for (int64_t r = 0; r < h; ++r) {
            if (shift >= 0)
                PickHalf(surface, row(r), w, 0, w - cut, o.y + r, 2 * (o.x + shift / 2));
            else
                PickHalf(surface, row(r), w, -shift, w - 2 * -shift, o.y + r, 2 * static_cast<int64_t>(o.x));
        }
        return;
    }
    if (enlarged) {
        for (int64_t r = 0; r < h; ++r)
            Put(surface, o.y + r, 2 * static_cast<int64_t>(o.x), row(r), L);
        return;
    }
    // Quarter size: every second row at half width.
    for (int64_t r = 0; r < h / 2; ++r)
        PickHalf(surface, row(2 * r), w, 0, w, o.y + r, 2 * static_cast<int64_t>(o.x));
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
    if (s.probed.cx == 0) {
        // A probe: negotiate, keep only the size.
        InitLocked(s);
        const SIZE probed = s.probed;
        ReleaseLocked(s);
        s.probed = probed;
    }
    const int64_t side = cameras <= 4 ? 2 : cameras <= 9 ? 3 : 4;
    const int64_t w = cellWidth > 384 ? cellWidth / 2 : cellWidth;
    return w * side <= s.probed.cx && static_cast<int64_t>(cellHeight) * side <= s.probed.cy;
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
    g_state.enlarge = tiles;
}

int SetOverlayTileOrigin(int tile, int x, int y) {
    std::lock_guard lock(g_lock);
    if (ValidTile(tile))
        g_state.origin[static_cast<size_t>(tile)] = POINT{x, y};
    return tile;
}

int SetOverlayTileShift(int tile, int shift) {
    std::lock_guard lock(g_lock);
    if (ValidTile(tile))
        g_state.shift[static_cast<size_t>(tile)] = shift;
    return tile;
}

bool CopyPictureToTile(const BYTE* picture, int tile, int width, int height) {
    std::lock_guard lock(g_lock);
    State& s = g_state;
    if (!s.created || !s.haveSurface || !ValidTile(tile))
        return false;
    s.primaryLost = false; // a lost desktop surface is restored before every copy
    Surface* surface = LockSurface(s);
    if (surface == nullptr)
        return false;
    s.picture = {width, height};
    s.cell = s.picture;
    if (picture != nullptr && width > 0 && height > 0)
        WritePicture(s, *surface, picture, tile, width, height);
    return true;
}

bool ClearOverlayTile(int tile, int width, int height) {
    std::lock_guard lock(g_lock);
    if (width <= 0 || height <= 0 || !ValidTile(tile))
        return false;
    Surface* surface = LockSurface(g_state);
    if (surface == nullptr)
        return false;
    const POINT o = g_state.origin[static_cast<size_t>(tile)];
    FillBlack(*surface, o.x, o.y, width, height);
    return true;
}

bool ClearOverlaySurface() {
    std::lock_guard lock(g_lock);
    Surface* surface = LockSurface(g_state);
    if (surface == nullptr)
        return false;
    FillBlack(*surface, 0, 0, surface->width, surface->height);
    return true;
}

bool QueryOverlayVideoMemory(DWORD* total, DWORD* free) {
    std::lock_guard lock(g_lock);
    const State& s = g_state;
    if (!s.device)
        return false;
    const DWORD memory = s.memory;
    const DWORD used = s.haveSurface ? static_cast<DWORD>(s.surface.bytes.size()) : 0;
    if (total != nullptr)
        *total = memory;
    if (free != nullptr)
        *free = memory > used ? memory - used : 0;
    return true;
}

OverlayState GetOverlayState() {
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

bool ReadOverlaySurface(std::vector<BYTE>& pixels, int& width, int& height, int& pitch) {
    std::lock_guard lock(g_lock);
    const State& s = g_state;
    if (!s.haveSurface)
        return false;
    pixels = s.surface.bytes;
    width = s.surface.width;
    height = s.surface.height;
    pitch = s.surface.pitch;
    return true;
}

bool VisitOverlaySurface(const std::function<void(const BYTE*, int, int, int)>& fn) {
    std::lock_guard lock(g_lock);
    const Surface* surface = LockSurface(g_state);
    if (surface == nullptr || !fn)
        return false;
    fn(surface->bytes.data(), surface->width, surface->height, surface->pitch);
    return true;
}

void ResetOverlayForTests() {
    std::lock_guard lock(g_lock);
    g_state = State{};
}

void SetOverlaySupportForTests(bool supported) {
    std::lock_guard lock(g_lock);
    g_state.supported = supported;
}

void LoseOverlaySurfaceForTests(int surfaces) {
    std::lock_guard lock(g_lock);
    State& s = g_state;
    s.lossesPending = std::max(surfaces, 0);
    if (s.haveSurface && s.lossesPending > 0) {
        --s.lossesPending;
        s.surfaceLost = true;
        s.primaryLost = true;
    }
}
