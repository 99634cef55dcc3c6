#include "platform/ui/VideoSurface.h"

#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/base/StartupTrace.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WindowData.h"
#include "platform/ui/Yuy2Scale.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

// Stage times, added up over all threads.
struct StageTimes {
    std::atomic<uint64_t> copy{0}, scale{0}, colour{0}, draw{0}, caption{0};
};

// The converter thread's name, as process lists show it.
constexpr char kWorkerName[] = "dz-surface";

// Rows of converted pictures start on 64-byte boundaries, as the scaler's vector code wants them.
constexpr int kRowAlign = 64;

struct FormatInfo {
    PictureFormat format;
    AVPixelFormat avFormat;
    int planes;
    int bytesPerPixel; // of the first plane
};
constexpr FormatInfo kFormats[] = {
    {PictureFormat::Yuv420, AV_PIX_FMT_YUV420P, 3, 1},
    {PictureFormat::Yuy2, AV_PIX_FMT_YUYV422, 1, 2},
    {PictureFormat::Bgr24, AV_PIX_FMT_BGR24, 1, 3},
};

const FormatInfo* Info(PictureFormat format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// Row bytes and rows of each plane of a picture of that form and size.
int PlaneRowBytes(const FormatInfo& f, int plane, int width) {
    return plane == 0 ? width * f.bytesPerPixel : (width + 1) / 2;
}
int PlaneRows(int plane, int height) {
    return plane == 0 ? height : (height + 1) / 2;
}

bool IsValidSize(const FormatInfo& f, int width, int height) {
    if (width < 1 || height < 1 || width > VideoSurface::kMaxPictureSide ||
        height > VideoSurface::kMaxPictureSide)
        return false;
    return f.format != PictureFormat::Yuy2 || width % 2 == 0;
}

// A picture as the producer handed it over, its planes packed one after the other.
struct Source {
    PictureFormat format = PictureFormat::Yuy2;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes; // keeps its room from picture to picture
    size_t offsets[3] = {0, 0, 0};
    int strides[3] = {0, 0, 0};
    uint64_t serial = 0;

    void CopyFrom(const FormatInfo& f, const PictureView& view, uint64_t number) {
        format = view.format;
        width = view.width;
        height = view.height;
        serial = number;
        size_t total = 0;
        std::fill(std::begin(strides), std::end(strides), 0);
        for (int p = 0; p < f.planes; ++p) {
            offsets[p] = total;
            strides[p] = PlaneRowBytes(f, p, width);
            total += static_cast<size_t>(strides[p]) * PlaneRows(p, height);
        }
        bytes.resize(total);
        for (int p = 0; p < f.planes; ++p) {
            const int rows = PlaneRows(p, height);
            if (view.strides[p] == strides[p]) {
                std::memcpy(bytes.data() + offsets[p], view.planes[p],
                            static_cast<size_t>(strides[p]) * rows);
                continue;
            }
            for (int r = 0; r < rows; ++r)
                std::memcpy(bytes.data() + offsets[p] + static_cast<size_t>(r) * strides[p],
                            view.planes[p] + static_cast<size_t>(r) * view.strides[p], strides[p]);
        }
    }

    PictureView View() const {
        PictureView view;
        view.format = format;
        view.width = width;
        view.height = height;
        for (int p = 0; p < 3; ++p)
            if (strides[p] > 0) {
                view.planes[p] = bytes.data() + offsets[p];
                view.strides[p] = strides[p];
            }
        return view;
    }
};

struct AvFree {
    void operator()(uint8_t* p) const { av_free(p); }
};

// Rows rounded up to a whole pair. libswscale converts planar 4:2:0 to colour with its vector code
// only for an even number of rows; an odd count falls back to code several times slower.
int EvenRows(int rows) {
    return rows + (rows & 1);
}

// A picture converted to the screen's form and scaled to its cell. A frame without an image
// stands for a picture of a hidden cell.
struct Frame {
    std::unique_ptr<uint8_t, AvFree> data;
    int stride = 0;
    QImage image; // over data
    uint64_t serial = 0;
    bool painted = false;

    bool Ensure(QSize size) {
        if (data && image.size() == size)
            return true;
        image = QImage();
        stride = (size.width() * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        // Room for an even number of rows: the colour step converts whole row pairs.
        data.reset(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(stride) * EvenRows(size.height()))));
        if (!data)
            return false;
        image = QImage(data.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
        return true;
    }
};

// A picture in planar 4:2:0 in a buffer of the surface's own, rows aligned for the scaler.
struct Planar {
    std::unique_ptr<uint8_t, AvFree> buffer;
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[4] = {0, 0, 0, 0};
    int width = 0;
    int height = 0;
    uint64_t serial = 0;

    bool Ensure(int w, int h) {
        if (buffer && width == w && height == h)
            return true;
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        strides[0] = (w + kRowAlign - 1) / kRowAlign * kRowAlign;
        strides[1] = strides[2] = (cw + kRowAlign - 1) / kRowAlign * kRowAlign;
        // An odd picture gets a spare luma row, so the colour step can take whole row pairs.
        const size_t luma = static_cast<size_t>(strides[0]) * EvenRows(h);
        const size_t chroma = static_cast<size_t>(strides[1]) * ch;
        buffer.reset(static_cast<uint8_t*>(av_malloc(luma + 2 * chroma)));
        width = height = 0;
        if (!buffer)
            return false;
        planes[0] = buffer.get();
        planes[1] = planes[0] + luma;
        planes[2] = planes[1] + chroma;
        width = w;
        height = h;
        return true;
    }

    PictureView View() const {
        PictureView view;
        view.format = PictureFormat::Yuv420;
        view.width = width;
        view.height = height;
        for (int p = 0; p < 3; ++p) {
            view.planes[p] = planes[p];
            view.strides[p] = strides[p];
        }
        return view;
    }
};

// Scales a picture to its cell and converts it to the screen's form. Packed 4:2:2 (the live
// pictures) goes in one pass of the surface's own unless it is enlarged to more than twice its
// area; the other forms, and those, take two steps of libswscale:
// the scaling into planar 4:2:0 at the cell's size, then the conversion to colour, which the
// library does with its fast unscaled code (one library step from the picture's form straight to
// scaled colour costs about twice as much).
class Scaler {
public:
    Scaler() = default;
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;
    ~Scaler() {
        sws_freeContext(m_toPlanar[0]);
        sws_freeContext(m_toPlanar[1]);
        sws_freeContext(m_toScreen);
        sws_freeContext(m_again);
    }

    // Scales src into mid (planar at out's size), then converts mid into out. A picture scaled
    // again uses a context of its own, so the stream's context is not made anew after it.
    bool Convert(const PictureView& src, Planar& mid, Frame& out, bool again, StageTimes& times) {
        const FormatInfo* f = Info(src.format);
        const int w = out.image.width(), h = out.image.height();
        if (!f || !mid.Ensure(w, h))
            return false;
        SwsContext*& toPlanar = m_toPlanar[again ? 1 : 0];
        toPlanar = sws_getCachedContext(toPlanar, src.width, src.height, f->avFormat, w, h,
                                        AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        // The colour step takes an even number of rows: the last row of an odd picture is
        // repeated into the spare row below it, and the image shows only the picture's rows.
        const int rows = EvenRows(h);
        m_toScreen = sws_getCachedContext(m_toScreen, w, rows, AV_PIX_FMT_YUV420P, w, rows, AV_PIX_FMT_BGRA,
                                          SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!toPlanar || !m_toScreen)
            return false;
        const uint8_t* in[4] = {nullptr, nullptr, nullptr, nullptr};
        int inStrides[4] = {0, 0, 0, 0};
        for (int p = 0; p < f->planes; ++p) {
            in[p] = src.planes[p];
            inStrides[p] = src.strides[p];
        }
        const uint64_t t0 = plat::ThreadCpuNs();
        if (sws_scale(toPlanar, in, inStrides, 0, src.height, mid.planes, mid.strides) <= 0)
            return false;
        const uint64_t t1 = plat::ThreadCpuNs();
        times.scale.fetch_add(t1 - t0, std::memory_order_relaxed);
        if (rows != h)
            std::memcpy(mid.planes[0] + static_cast<size_t>(h) * mid.strides[0],
                        mid.planes[0] + static_cast<size_t>(h - 1) * mid.strides[0], static_cast<size_t>(w));
        const uint8_t* planar[4] = {mid.planes[0], mid.planes[1], mid.planes[2], nullptr};
        uint8_t* screen[4] = {out.data.get(), nullptr, nullptr, nullptr};
        const int screenStrides[4] = {out.stride, 0, 0, 0};
        const bool done = sws_scale(m_toScreen, planar, mid.strides, 0, rows, screen, screenStrides) > 0;
        times.colour.fetch_add(plat::ThreadCpuNs() - t1, std::memory_order_relaxed);
        return done;
    }

    // Room for the planar step of a picture that is not kept.
    Planar& Scratch() { return m_scratch; }

    // Whether a picture goes to a cell of that size in one pass of the surface's own: packed
    // 4:2:2 (the live pictures) shrunk or enlarged up to twice its area. Its cost follows the
    // cell's pixels, so a picture enlarged further is cheaper in the library's two steps.
    static bool OnePass(const PictureView& src, QSize target) {
        return src.format == PictureFormat::Yuy2 && static_cast<int64_t>(target.width()) * target.height() <=
                                                        2 * static_cast<int64_t>(src.width) * src.height;
    }

    // Scales and converts packed 4:2:2 into out in one pass of the surface's own.
    bool ConvertPacked(const PictureView& src, Frame& out, StageTimes& times) {
        const uint64_t t0 = plat::ThreadCpuNs();
        const bool done = m_packed.Convert(src.planes[0], src.strides[0], src.width, src.height,
                                           out.data.get(), out.stride, out.image.width(), out.image.height());
        times.scale.fetch_add(plat::ThreadCpuNs() - t0, std::memory_order_relaxed);
        return done;
    }

    // Scales a converted picture into out (a cell that changed size while its picture was kept
    // only in colour).
    bool Rescale(const Frame& from, Frame& out, StageTimes& times) {
        const QSize in = from.image.size(), to = out.image.size();
        m_again =
            sws_getCachedContext(m_again, in.width(), in.height(), AV_PIX_FMT_BGRA, to.width(), to.height(),
                                 AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_again || !from.data)
            return false;
        const uint64_t t0 = plat::ThreadCpuNs();
        const uint8_t* src[4] = {from.data.get(), nullptr, nullptr, nullptr};
        const int srcStrides[4] = {from.stride, 0, 0, 0};
        uint8_t* dst[4] = {out.data.get(), nullptr, nullptr, nullptr};
        const int dstStrides[4] = {out.stride, 0, 0, 0};
        const bool done = sws_scale(m_again, src, srcStrides, 0, in.height(), dst, dstStrides) > 0;
        times.scale.fetch_add(plat::ThreadCpuNs() - t0, std::memory_order_relaxed);
        return done;
    }

private:
    SwsContext* m_toPlanar[2] = {nullptr, nullptr};
    SwsContext* m_toScreen = nullptr;
    SwsContext* m_again = nullptr;
    Planar m_scratch;
    Yuy2Scaler m_packed;
};

} // namespace

// One cell's slot. The cell keeps its newest picture, so it can be scaled again when the cell
// changes size or is shown: a picture converted as it was handed over is kept at the size of the
// cell then, as the converted picture itself (converted in one pass) or in the planar form of
// the library's first step (the copy that conversion makes anyway); a
// picture enlarged from it is softer until the next one comes, as on a surface that holds its
// pictures at cell size. A picture that could not be converted at once (its cell hidden, or
// handed over on the UI thread) is kept as it came. The thread that converts (the producer, or
// the worker) scales into `spare` and swaps that with `ready`, which the UI thread paints.
// Converting is serialised per cell by `convert`; `lock` is held only for the swaps and the
// bookkeeping, so a conversion never holds up a paint.
struct VideoSurface::Core {
    // Screen: the ready picture, which only a holder of `convert` replaces.
    enum class Kept { None, AsHanded, Planar, Screen };

    struct Cell {
        std::mutex convert; // guards the kept picture, spare and scaler
        Kept kept = Kept::None;
        Source asHanded;
        Planar planar;
        Frame spare;
        Scaler scaler;

        std::mutex lock;
        Frame ready;
        bool hasReady = false;
        uint64_t pendingSerial = 0;  // the newest picture while it is not yet in ready
        uint32_t keptGeneration = 0; // generation the kept picture was handed over in
        CRect rect;                  // where the cell lies
        CRect place;                 // the part of it the picture fills; empty: all of it
        uint32_t generation = 0;     // moves on with every clearing, so a late conversion is dropped

        // Where the picture goes, and so the size it is scaled to; the caller holds `lock`.
        CRect Target() const {
            if (place.IsRectEmpty())
                return rect;
            CRect r;
            r.IntersectRect(place, rect);
            return r;
        }
    };

    Cell cells[kMaxCells];
    HWND hwnd = nullptr; // UI thread only
    std::weak_ptr<Core> self;

    // Cells with a picture not yet asked to be painted, and whether the pacing ticks run (or
    // their start is on its way to the UI thread).
    std::atomic<uint32_t> marked{0};
    std::atomic<bool> pacing{false};

    std::mutex workLock;
    std::condition_variable workCv;
    uint32_t workMask = 0; // cells the worker has to look at
    bool stop = false;
    plat::Event idle{true, true}; // set while nothing is queued or being converted

    std::atomic<uint64_t> nextSerial{1};
    std::atomic<uint64_t> handed{0};
    std::atomic<uint64_t> painted{0};
    std::atomic<uint64_t> replaced{0};
    std::atomic<uint64_t> copied{0};
    StageTimes times;

    std::thread worker;

    Core() = default;
    ~Core() {
        {
            std::lock_guard g(workLock);
            stop = true;
        }
        workCv.notify_all();
        if (worker.joinable())
            worker.join();
    }

    void Queue(int cell) {
        {
            std::lock_guard g(workLock);
            workMask |= 1u << cell;
            idle.Reset();
        }
        workCv.notify_one();
    }

    void Run() {
        int last = kMaxCells - 1;
        for (;;) {
            int cell = 0;
            {
                std::unique_lock g(workLock);
                workCv.wait(g, [&] { return stop || workMask != 0; });
                if (stop)
                    return;
                // Round the cells in turn, so a busy cell cannot keep the others waiting.
                const uint32_t after = workMask & ~((2u << last) - 1);
                cell = __builtin_ctz(after ? after : workMask);
                workMask &= ~(1u << cell);
                last = cell;
            }
            {
                std::lock_guard g(cells[cell].convert);
                Update(cell, nullptr, 0);
            }
            std::lock_guard g(workLock);
            if (workMask == 0)
                idle.Set();
        }
    }

    // Counts a picture handed over and makes it the cell's newest; the caller holds the cell's
    // convert lock. Answers its serial number.
    uint64_t Hand(int index) {
        Cell& c = cells[index];
        const uint64_t serial = nextSerial.fetch_add(1);
        std::lock_guard g(c.lock);
        if (c.pendingSerial != 0)
            replaced.fetch_add(1); // handed over on the UI thread and not yet converted
        c.pendingSerial = serial;
        c.keptGeneration = c.generation;
        handed.fetch_add(1);
        return serial;
    }

    // Keeps the picture as it came, for the worker to convert; the caller holds the convert lock.
    void KeepAsHanded(int index, const FormatInfo& f, const PictureView& picture, uint64_t serial) {
        Cell& c = cells[index];
        const uint64_t t0 = plat::ThreadCpuNs();
        c.asHanded.CopyFrom(f, picture, serial);
        times.copy.fetch_add(plat::ThreadCpuNs() - t0, std::memory_order_relaxed);
        copied.fetch_add(1, std::memory_order_relaxed);
        c.kept = Kept::AsHanded;
    }

    // Brings the cell's ready picture up to date: converts a fresh picture (the producer's, still
    // in its hands), or, with none, the kept one again when the cell has come to a size it was
    // not scaled to. The caller holds the cell's convert lock.
    void Update(int index, const PictureView* fresh, uint64_t freshSerial) {
        Cell& c = cells[index];
        PictureView src;
        uint64_t serial = 0;
        if (fresh) {
            src = *fresh;
            serial = freshSerial;
        } else if (c.kept == Kept::AsHanded) {
            src = c.asHanded.View();
            serial = c.asHanded.serial;
        } else if (c.kept == Kept::Planar) {
            src = c.planar.View();
            serial = c.planar.serial;
        } else if (c.kept == Kept::Screen) {
            serial = c.ready.serial;
        } else {
            return;
        }
        QSize target;
        uint32_t generation = 0;
        {
            std::lock_guard g(c.lock);
            generation = c.generation;
            if (c.keptGeneration != generation)
                return; // cleared since
            const CRect r = c.Target();
            target = QSize(r.Width(), r.Height());
            const bool current = c.hasReady && c.ready.serial == serial &&
                                 (target.isEmpty() || c.ready.image.size() == target);
            if (current && !fresh)
                return;
        }
        bool converted = false;
        if (fresh && target.isEmpty()) {
            // Nothing to scale to: the picture is kept as it came, for when the cell is shown.
            if (const FormatInfo* f = Info(src.format))
                KeepAsHanded(index, *f, src, serial);
        } else if (fresh && Scaler::OnePass(src, target)) {
            // The converted picture, once ready, is the kept one.
            c.kept = Kept::None;
            converted = c.spare.Ensure(target) && c.scaler.ConvertPacked(src, c.spare, times);
            if (converted)
                c.kept = Kept::Screen;
        } else if (fresh) {
            // The planar step's result stays as the kept picture.
            c.kept = Kept::None;
            converted = c.spare.Ensure(target) && c.scaler.Convert(src, c.planar, c.spare, false, times);
            if (converted) {
                c.planar.serial = serial;
                c.kept = Kept::Planar;
            }
        } else if (c.kept == Kept::Screen) {
            converted = c.spare.Ensure(target) && c.scaler.Rescale(c.ready, c.spare, times);
            if (!converted)
                c.kept = Kept::None;
        } else if (Scaler::OnePass(src, target)) {
            converted = c.spare.Ensure(target) && c.scaler.ConvertPacked(src, c.spare, times);
        } else {
            converted =
                c.spare.Ensure(target) && c.scaler.Convert(src, c.scaler.Scratch(), c.spare, true, times);
        }
        {
            std::lock_guard g(c.lock);
            if (c.generation != generation)
                return; // cleared while it was being converted; the clearing counted it
            if (c.pendingSerial == serial)
                c.pendingSerial = 0;
            if (c.hasReady && !c.ready.painted && c.ready.serial != serial)
                replaced.fetch_add(1);
            const bool wasPainted = c.hasReady && c.ready.serial == serial && c.ready.painted;
            if (converted) {
                std::swap(c.spare, c.ready);
            } else {
                c.ready.image = QImage(); // nothing to show, but the picture is still the cell's
                c.ready.data.reset();
            }
            c.ready.serial = serial;
            c.ready.painted = wasPainted;
            c.hasReady = true;
        }
        if (converted)
            Mark(index);
    }

    // Marks the cell for the next tick and starts the ticks when they are not running.
    void Mark(int index) {
        marked.fetch_or(1u << index);
        if (pacing.exchange(true))
            return;
        PostToUiThread([weak = self] {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core)
                return;
            if (auto* wnd = static_cast<VideoSurface*>(CWnd::FromHandle(core->hwnd)))
                wnd->StartPacing();
            else
                core->pacing = false; // the window's creation starts them
        });
    }
};

PictureView PackedPicture(PictureFormat format, const void* bits, size_t bytes, int width, int height) {
    const FormatInfo* f = Info(format);
    if (!f || !bits || !IsValidSize(*f, width, height))
        return {};
    PictureView view;
    view.format = format;
    view.width = width;
    view.height = height;
    size_t offset = 0;
    for (int p = 0; p < f->planes; ++p) {
        view.planes[p] = static_cast<const uint8_t*>(bits) + offset;
        view.strides[p] = PlaneRowBytes(*f, p, width);
        offset += static_cast<size_t>(view.strides[p]) * PlaneRows(p, height);
    }
    if (offset > bytes)
        return {};
    return view;
}

VideoSurface::VideoSurface() : m_core(std::make_shared<Core>()) {
    m_core->self = m_core;
    m_core->worker = std::thread([core = m_core.get()] {
        pthread_setname_np(pthread_self(), kWorkerName);
        core->Run();
    });
}

VideoSurface::~VideoSurface() {
    DestroyWindow();
}

BOOL VideoSurface::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create("VideoSurface", "", style, rect, parent, id))
        return FALSE;
    m_core->hwnd = m_hWnd;
    // The surface covers every pixel it paints, so what lies under it is never painted first.
    if (QWidget* w = GetWidget())
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    Relayout();
    // Pictures handed over before the window existed start the ticks now.
    if (m_core->marked.load() != 0 && !m_core->pacing.exchange(true))
        StartPacing();
    return TRUE;
}

namespace {
// Grid side of each division the windows lay out.
struct DivisionSide {
    int division;
    int side;
};
constexpr DivisionSide kDivisions[] = {{1, 1}, {4, 2}, {6, 4}, {9, 3}, {10, 4}, {13, 4}, {16, 4}};
} // namespace

BOOL VideoSurface::SetDivision(int division, WORD cellMask) {
    return OnUiThread([&]() -> BOOL {
        const auto it = std::find_if(std::begin(kDivisions), std::end(kDivisions),
                                     [&](const DivisionSide& d) { return d.division == division; });
        if (it == std::end(kDivisions))
            return FALSE;
        m_division = division;
        m_mask = cellMask;
        m_followGrid = true;
        Relayout();
        return TRUE;
    });
}

BOOL VideoSurface::SetCellRect(int cell, LPCRECT rect) {
    if (cell < 0 || cell >= kMaxCells)
        return FALSE;
    return OnUiThread([&]() -> BOOL {
        CRect rects[kMaxCells];
        std::copy(std::begin(m_cells), std::end(m_cells), rects);
        rects[cell] = rect ? CRect(rect) : CRect();
        rects[cell].NormalizeRect();
        m_followGrid = false;
        ApplyCellRects(rects);
        return TRUE;
    });
}

BOOL VideoSurface::SetCellPictureRect(int cell, LPCRECT rect) {
    if (cell < 0 || cell >= kMaxCells)
        return FALSE;
    CRect place = rect ? CRect(rect) : CRect();
    place.NormalizeRect();
    Core::Cell& c = m_core->cells[cell];
    bool rescale = false;
    {
        std::lock_guard g(c.lock);
        if (place == c.place)
            return TRUE;
        const CRect before = c.Target();
        c.place = place;
        const CRect after = c.Target();
        rescale = (c.hasReady || c.pendingSerial != 0) &&
                  (before.Width() != after.Width() || before.Height() != after.Height());
    }
    if (rescale)
        m_core->Queue(cell);
    else
        m_core->Mark(cell);
    return TRUE;
}

CRect VideoSurface::GetCellRect(int cell) const {
    if (cell < 0 || cell >= kMaxCells)
        return CRect();
    return OnUiThread([&] { return m_cells[cell]; });
}

void VideoSurface::SetBackgroundColor(COLORREF color) {
    OnUiThread([&] {
        m_background = color;
        Invalidate(FALSE);
    });
}

// The grid of the division over the client area: cells of (width / side) x (height / side).
void VideoSurface::Relayout() {
    if (!m_followGrid)
        return;
    int side = 1;
    for (const DivisionSide& d : kDivisions)
        if (d.division == m_division)
            side = d.side;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const int w = client.Width() / side, h = client.Height() / side;
    CRect rects[kMaxCells];
    int position = 0;
    for (int cell = 0; cell < kMaxCells; ++cell) {
        if (!(m_mask & (1u << cell)))
            continue;
        if (position < side * side && w > 0 && h > 0) {
            const int left = (position % side) * w, top = (position / side) * h;
            rects[cell] = CRect(left, top, left + w, top + h);
        }
        ++position;
    }
    ApplyCellRects(rects);
}

void VideoSurface::ApplyCellRects(const CRect (&rects)[kMaxCells]) {
    bool changed = false;
    for (int i = 0; i < kMaxCells; ++i) {
        if (rects[i] == m_cells[i])
            continue;
        changed = true;
        m_cells[i] = rects[i];
        Core::Cell& c = m_core->cells[i];
        bool rescale = false;
        {
            std::lock_guard g(c.lock);
            c.rect = rects[i];
            rescale = c.hasReady || c.pendingSerial != 0;
        }
        if (rescale)
            m_core->Queue(i);
    }
    if (changed && m_hWnd)
        Invalidate(FALSE);
}

BOOL VideoSurface::SetPicture(int cell, const PictureView& picture) {
    const FormatInfo* f = Info(picture.format);
    if (cell < 0 || cell >= kMaxCells || !f || !IsValidSize(*f, picture.width, picture.height))
        return FALSE;
    for (int p = 0; p < f->planes; ++p)
        if (!picture.planes[p] || picture.strides[p] < PlaneRowBytes(*f, p, picture.width))
            return FALSE;
    Core& core = *m_core;
    std::unique_lock convert(core.cells[cell].convert);
    const uint64_t serial = core.Hand(cell);
    if (IsUiThread()) {
        // The UI thread does not convert: the worker does, from a copy.
        core.KeepAsHanded(cell, *f, picture, serial);
        convert.unlock();
        core.Queue(cell);
        return TRUE;
    }
    // The producer converts at once, while the picture it has just made is in its caches.
    core.Update(cell, &picture, serial);
    return TRUE;
}

BOOL VideoSurface::SetPicture(int cell, PictureFormat format, const void* bits, size_t bytes, int width,
                              int height) {
    const PictureView view = PackedPicture(format, bits, bytes, width, height);
    if (!view.planes[0])
        return FALSE;
    return SetPicture(cell, view);
}

void VideoSurface::ClearCell(int cell) {
    if (cell < 0 || cell >= kMaxCells)
        return;
    Core::Cell& c = m_core->cells[cell];
    CRect rect;
    {
        std::lock_guard g(c.lock);
        uint64_t dropped = c.pendingSerial != 0 ? 1 : 0;
        if (c.hasReady && !c.ready.painted)
            ++dropped;
        m_core->replaced.fetch_add(dropped);
        c.pendingSerial = 0;
        c.hasReady = false;
        c.ready.painted = false;
        ++c.generation;
        rect = c.rect;
    }
    if (m_hWnd && !rect.IsRectEmpty())
        InvalidateRect(&rect, FALSE);
}

BOOL VideoSurface::WaitConverted(uint32_t ms) {
    plat::Event& idle = m_core->idle;
    const uint32_t r = IsUiThread() ? WaitPumping(idle, ms) : idle.Wait(ms);
    return r == plat::kWaitObject0 ? TRUE : FALSE;
}

VideoSurfaceStats VideoSurface::GetStats() const {
    const StageTimes& t = m_core->times;
    VideoSurfaceStats stats;
    stats.handed = m_core->handed.load();
    stats.painted = m_core->painted.load();
    stats.replaced = m_core->replaced.load();
    stats.copied = m_core->copied.load();
    stats.copyNs = t.copy.load();
    stats.scaleNs = t.scale.load();
    stats.colourNs = t.colour.load();
    stats.drawNs = t.draw.load();
    stats.captionNs = t.caption.load();
    return stats;
}

void VideoSurface::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL VideoSurface::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL VideoSurface::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers every pixel
}

void VideoSurface::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Relayout();
}

bool VideoSurface::RepaintMarked() {
    const uint32_t marked = m_core->marked.exchange(0);
    for (int i = 0; i < kMaxCells; ++i)
        if ((marked & (1u << i)) && !m_cells[i].IsRectEmpty())
            InvalidateRect(&m_cells[i], FALSE);
    return marked != 0;
}

void VideoSurface::StartPacing() {
    // A lone picture (a still, a step of paused playback) is shown without waiting for a tick.
    RepaintMarked();
    if (!m_hWnd || !SetTimer(kPaintTimerId, kPaintPeriodMs))
        m_core->pacing = false;
}

void VideoSurface::OnTimer(UINT_PTR id) {
    if (id != kPaintTimerId) {
        CWnd::OnTimer(id);
        return;
    }
    if (RepaintMarked())
        return;
    // A quiet tick ends the ticks. A picture marked after the look above either found them
    // running and left the start to this check, or found them stopped and started them itself.
    KillTimer(kPaintTimerId);
    m_core->pacing = false;
    if (m_core->marked.load() != 0 && !m_core->pacing.exchange(true))
        StartPacing();
}

void VideoSurface::OnPaint() {
    CPaintDC dc(this);
    QPainter* painter = dc.Painter();
    if (!painter)
        return;
    const uint64_t t0 = plat::ThreadCpuNs();
    const CRect area(dc.m_ps.rcPaint);
    // The area being painted: several cells' repaints come in one paint, and the cells between
    // them are neither drawn nor captioned again.
    QRegion region(area.left, area.top, area.Width(), area.Height());
    if (const WindowData* d = Data(); d && !d->eventStack.empty()) {
        const QtEventContext& ctx = d->eventStack.back();
        if (ctx.message == WM_PAINT && ctx.event && ctx.event->type() == QEvent::Paint)
            region = static_cast<QPaintEvent*>(ctx.event)->region();
    }
    const QColor background(GetRValue(m_background), GetGValue(m_background), GetBValue(m_background));
    QRegion uncovered = region;
    bool shows[kMaxCells] = {};
    bool any[kMaxCells] = {};
    for (int i = 0; i < kMaxCells; ++i) {
        const CRect& r = m_cells[i];
        if (r.IsRectEmpty() || !region.intersects(QRect(r.left, r.top, r.Width(), r.Height())))
            continue;
        any[i] = true;
        const QRect target(r.left, r.top, r.Width(), r.Height());
        uncovered -= QRegion(target);
        Core::Cell& c = m_core->cells[i];
        // Clipped to the cell alone, the picture is copied to the screen row by row on this
        // thread; under the clip of a paint that covers several cells, Qt would cut it into spans
        // and hand those to its thread pool, which costs more than the copy.
        painter->save();
        painter->setClipRect(target, Qt::IntersectClip);
        {
            // Pictures are swapped under this lock, so the one drawn stays whole while it is drawn.
            std::lock_guard g(c.lock);
            if (c.hasReady && !c.ready.image.isNull()) {
                const CRect p = c.Target();
                const QRect place(p.left, p.top, p.Width(), p.Height());
                if (place != target) {
                    // The part of the cell the picture leaves shows the background.
                    for (const QRect& r : QRegion(target) - QRegion(place))
                        painter->fillRect(r, background);
                }
                painter->drawImage(place, c.ready.image);
                shows[i] = true;
                plat::StartupMarkOnce("first live or played picture painted");
                if (!c.ready.painted) {
                    c.ready.painted = true;
                    m_core->painted.fetch_add(1);
                }
            } else {
                painter->fillRect(target, background);
            }
        }
        painter->restore();
    }
    for (const QRect& r : uncovered)
        painter->fillRect(r, background);
    const uint64_t t1 = plat::ThreadCpuNs();
    m_core->times.draw.fetch_add(t1 - t0, std::memory_order_relaxed);
    CWnd* parent = GetParent();
    for (int i = 0; i < kMaxCells; ++i) {
        if (!any[i])
            continue;
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&m_cells[i]);
        DRAWITEMSTRUCT dis{ODT_STATIC,
                           static_cast<UINT>(GetDlgCtrlID()),
                           static_cast<UINT>(i),
                           ODA_DRAWENTIRE,
                           0,
                           m_hWnd,
                           &dc,
                           m_cells[i],
                           shows[i] ? 1u : 0u};
        if (parent)
            parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        else
            DrawItem(&dis);
        dc.RestoreDC(saved);
    }
    m_core->times.caption.fetch_add(plat::ThreadCpuNs() - t1, std::memory_order_relaxed);
}

} // namespace ui
