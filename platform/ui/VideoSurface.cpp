#include "platform/ui/VideoSurface.h"

#include "platform/base/Event.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WindowData.h"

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
};

struct AvFree {
    void operator()(uint8_t* p) const { av_free(p); }
};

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
        data.reset(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(stride) * size.height())));
        if (!data)
            return false;
        image = QImage(data.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
        return true;
    }
};

// Scales a picture to its cell and converts it to the screen's form, in two steps of libswscale:
// the scaling into planar 4:2:0 at the cell's size, then the conversion to colour, which the
// library does with its fast unscaled code. One step from the picture's form straight to scaled
// colour costs about twice as much.
class Scaler {
public:
    Scaler() = default;
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;
    ~Scaler() {
        sws_freeContext(m_toPlanar);
        sws_freeContext(m_toScreen);
    }

    bool Convert(const Source& src, Frame& out) {
        const FormatInfo* f = Info(src.format);
        const int w = out.image.width(), h = out.image.height();
        if (!f || !Ensure(w, h))
            return false;
        m_toPlanar = sws_getCachedContext(m_toPlanar, src.width, src.height, f->avFormat, w, h,
                                          AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        m_toScreen = sws_getCachedContext(m_toScreen, w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA,
                                          SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_toPlanar || !m_toScreen)
            return false;
        const uint8_t* in[4] = {nullptr, nullptr, nullptr, nullptr};
        int inStrides[4] = {0, 0, 0, 0};
        for (int p = 0; p < f->planes; ++p) {
            in[p] = src.bytes.data() + src.offsets[p];
            inStrides[p] = src.strides[p];
        }
        uint8_t* planar[4] = {m_planes[0], m_planes[1], m_planes[2], nullptr};
        if (sws_scale(m_toPlanar, in, inStrides, 0, src.height, planar, m_strides) <= 0)
            return false;
        const uint8_t* mid[4] = {m_planes[0], m_planes[1], m_planes[2], nullptr};
        uint8_t* screen[4] = {out.data.get(), nullptr, nullptr, nullptr};
        const int screenStrides[4] = {out.stride, 0, 0, 0};
        return sws_scale(m_toScreen, mid, m_strides, 0, h, screen, screenStrides) > 0;
    }

private:
    // The planar picture between the two steps, at the cell's size.
    bool Ensure(int w, int h) {
        if (m_buffer && m_width == w && m_height == h)
            return true;
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        m_strides[0] = (w + kRowAlign - 1) / kRowAlign * kRowAlign;
        m_strides[1] = m_strides[2] = (cw + kRowAlign - 1) / kRowAlign * kRowAlign;
        const size_t luma = static_cast<size_t>(m_strides[0]) * h;
        const size_t chroma = static_cast<size_t>(m_strides[1]) * ch;
        m_buffer.reset(static_cast<uint8_t*>(av_malloc(luma + 2 * chroma)));
        if (!m_buffer)
            return false;
        m_planes[0] = m_buffer.get();
        m_planes[1] = m_planes[0] + luma;
        m_planes[2] = m_planes[1] + chroma;
        m_width = w;
        m_height = h;
        return true;
    }

    SwsContext* m_toPlanar = nullptr;
    SwsContext* m_toScreen = nullptr;
    std::unique_ptr<uint8_t, AvFree> m_buffer;
    uint8_t* m_planes[3] = {nullptr, nullptr, nullptr};
    int m_strides[4] = {0, 0, 0, 0};
    int m_width = 0;
    int m_height = 0;
};

} // namespace

// One cell's slot. The producer writes `pending`; the worker moves it to `working`, converts it
// into `spare` and swaps that with `ready`, which the UI thread paints; `retained` keeps the
// source of `ready` so the picture can be scaled again when the cell changes size.
struct VideoSurface::Core {
    struct Cell {
        std::mutex lock;
        Source pending;
        bool hasPending = false;
        Source working; // the worker's own
        Source retained;
        bool hasRetained = false;
        Frame ready;
        bool hasReady = false;
        Frame spare;
        CRect rect; // where the cell lies; its size is what pictures are scaled to
        bool repaintPosted = false;
        uint32_t generation = 0; // moves on with every clearing, so a late conversion is dropped
        Scaler scaler;           // the worker's own
    };

    Cell cells[kMaxCells];
    HWND hwnd = nullptr; // UI thread only
    std::weak_ptr<Core> self;

    std::mutex workLock;
    std::condition_variable workCv;
    uint32_t workMask = 0; // cells the worker has to look at
    bool busy = false;
    bool stop = false;
    plat::Event idle{true, true}; // set while nothing is queued or being converted

    std::atomic<uint64_t> nextSerial{1};
    std::atomic<uint64_t> handed{0};
    std::atomic<uint64_t> painted{0};
    std::atomic<uint64_t> replaced{0};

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
                busy = true;
            }
            Render(cell);
            std::lock_guard g(workLock);
            busy = false;
            if (workMask == 0)
                idle.Set();
        }
    }

    // Converts the cell's newest picture, or scales its last one again for a new cell size.
    void Render(int index) {
        Cell& c = cells[index];
        QSize target;
        uint32_t generation = 0;
        bool fresh = false;
        {
            std::lock_guard g(c.lock);
            generation = c.generation;
            target = QSize(c.rect.Width(), c.rect.Height());
            if (c.hasPending) {
                std::swap(c.pending, c.working);
                c.hasPending = false;
                fresh = true;
            } else {
                // The last picture again, when the cell has come to a size it was not scaled to.
                // The worker alone writes the retained source, so it is read without the lock.
                const bool stale = c.ready.image.isNull() || c.ready.image.size() != target;
                if (!c.hasRetained || !c.hasReady || target.isEmpty() || !stale)
                    return;
            }
        }
        const Source& src = fresh ? c.working : c.retained;
        const bool shown = !target.isEmpty();
        const bool converted = shown && c.spare.Ensure(target) && c.scaler.Convert(src, c.spare);
        bool post = false;
        {
            std::lock_guard g(c.lock);
            if (c.generation != generation) {
                if (fresh)
                    replaced.fetch_add(1); // cleared while it was being converted
                return;
            }
            const uint64_t serial = src.serial;
            if (fresh) {
                if (c.hasReady && !c.ready.painted && c.ready.serial != serial)
                    replaced.fetch_add(1);
                std::swap(c.working, c.retained);
                c.hasRetained = true;
            }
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
            if (converted && !c.repaintPosted) {
                c.repaintPosted = true;
                post = true;
            }
        }
        if (post)
            PostRepaint(index);
    }

    void PostRepaint(int index) {
        PostToUiThread([weak = self, index] {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core)
                return;
            Cell& c = core->cells[index];
            CRect rect;
            {
                std::lock_guard g(c.lock);
                c.repaintPosted = false;
                rect = c.rect;
            }
            if (CWnd* wnd = CWnd::FromHandle(core->hwnd); wnd && !rect.IsRectEmpty())
                wnd->InvalidateRect(&rect, FALSE);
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
            rescale = c.hasPending || c.hasRetained;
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
    Core::Cell& c = core.cells[cell];
    {
        std::lock_guard g(c.lock);
        if (c.hasPending)
            core.replaced.fetch_add(1);
        c.pending.CopyFrom(*f, picture, core.nextSerial.fetch_add(1));
        c.hasPending = true;
        core.handed.fetch_add(1);
    }
    core.Queue(cell);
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
        uint64_t dropped = c.hasPending ? 1 : 0;
        if (c.hasReady && !c.ready.painted)
            ++dropped;
        m_core->replaced.fetch_add(dropped);
        c.hasPending = false;
        c.hasRetained = false;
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
    return {m_core->handed.load(), m_core->painted.load(), m_core->replaced.load()};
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

void VideoSurface::OnPaint() {
    CPaintDC dc(this);
    QPainter* painter = dc.Painter();
    if (!painter)
        return;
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
        // The worker swaps pictures under this lock, so the one drawn stays whole while it is drawn.
        std::lock_guard g(c.lock);
        if (c.hasReady && !c.ready.image.isNull()) {
            painter->drawImage(target, c.ready.image);
            shows[i] = true;
            if (!c.ready.painted) {
                c.ready.painted = true;
                m_core->painted.fetch_add(1);
            }
        } else {
            painter->fillRect(target, background);
        }
    }
    for (const QRect& r : uncovered)
        painter->fillRect(r, background);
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
}

} // namespace ui
