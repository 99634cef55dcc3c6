// Live latency: how long a picture takes from the site's send to the screen. A fake site (in a
// child process, so its work is not counted) sends CIF H.263 at 30 pictures per second on each of
// 16 sessions over loopback, session n camera n, which the mosaic shows in cell n (16 x 30 = 480
// pictures a second). The pictures go the client's own way: the video link's receive thread, the
// live frame queue, the live decode thread and its decode workers, then a sink that hands each
// decoded picture to a 16-cell video surface (converted and scaled on the worker, as the client's
// cells do), which the UI thread paints offscreen at the screen's pace.
//
// The stamps travel beside the pictures, never in them: the site notes the moment it sends each
// frame in a table shared with this process (keyed by camera, frame time and sequence number,
// which the frame's own header carries), and the surface's window notes the moment it paints each
// cell, after the picture the cell shows. The latency of a painted picture is the paint's moment
// less the send's, on the machine's monotonic clock; a picture replaced before it was painted never
// reached the screen and counts as later than any painted one. Prints how many were never painted
// (with, per cell, those and the pictures that came close behind the one before), the 50th and 99th
// percentiles and the maximum over the measured span (goal: p99 at most two frame times, 66 ms; no
// picture later than 200 ms, none never painted), and the pauses of the sites and the frames
// dropped meanwhile. --seconds=N measures N seconds (10 by
// default, 30 with --long).
#include "bench/BenchSupport.h"
#include "bench/ForkedSite.h"
#include "bench/LiveMainWindow.h"
#include "bench/StationHome.h"
#include "bench/UiLoop.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/ui/VideoSurface.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LiveStream.h"

#include <QApplication>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSessions = 16;
constexpr int kCells = 16;
constexpr uint32_t kRate = 30;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr auto kWarmUp = std::chrono::seconds(3);

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A frame as its header names it: camera, day, centisecond of the day, number within its second.
struct FrameKey {
    uint32_t camera = 0, day = 0, csec = 0, sequence = 0;
    bool operator==(const FrameKey&) const = default;
};

// The send moments, in memory shared with the site's process: per camera a ring of 64 seconds of
// up to 64 frames each. The site writes the key, then the moment; a reader takes the moment
// first and trusts it only when the key it then reads is the one it looks for.
struct SendStamps {
    struct Entry {
        FrameKey key;
        std::atomic<int64_t> ns{0};
    };
    static constexpr size_t kSeconds = 64, kPerSecond = 64;
    Entry entries[kCells * kSeconds * kPerSecond];

    static size_t Index(const FrameKey& k) {
        return (size_t(k.camera % kCells) * kSeconds + (k.csec / 100) % kSeconds) * kPerSecond +
               k.sequence % kPerSecond;
    }
    void Note(const FrameKey& k, int64_t ns) {
        Entry& e = entries[Index(k)];
        e.ns.store(0, std::memory_order_release);
        e.key = k;
        e.ns.store(ns, std::memory_order_release);
    }
    // The send moment of the frame, 0 when it is not known.
    int64_t Find(const FrameKey& k) const {
        const Entry& e = entries[Index(k)];
        const int64_t ns = e.ns.load(std::memory_order_acquire);
        return ns != 0 && e.key == k ? ns : 0;
    }
};

SendStamps* MakeSharedStamps() {
    void* m = mmap(nullptr, sizeof(SendStamps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        std::abort();
    return new (m) SendStamps();
}

// The window under the surface: each cell's paint is reported to it (WM_DRAWITEM), and it notes
// the latency of the picture the cell shows, once per picture.
class PaintClock : public CWnd {
public:
    explicit PaintClock(const SendStamps& stamps) : m_stamps(stamps) {}

    // A worker handed the cell's picture to the surface: it is the one the cell's next paint shows
    // (noted after the hand-over, so a paint that comes between them is put on the picture
    // before, which can only make the figures later than they are).
    void Handed(int cell, const FrameKey& key) {
        const int64_t now = MonotonicNs();
        std::lock_guard lock(m_lock);
        const size_t c = size_t(cell);
        if (measuring.load()) {
            // The picture the cell was to show next is replaced before a paint showed it.
            if (m_hasHanded[c] && !(m_hasPainted[c] && m_painted[c] == m_handed[c]))
                ++unpaintedByCell[c];
            // A picture close behind the one before it, for a camera that sends every 33 ms; and
            // whether the site already sent it so (else the client's own road bunched them).
            if (m_lastHandedNs[c] != 0 && now - m_lastHandedNs[c] < kCloseBehindNs) {
                ++closeBehindByCell[c];
                const int64_t sent = m_stamps.Find(key), sentBefore = m_stamps.Find(m_handed[c]);
                if (sent != 0 && sentBefore != 0 && sent - sentBefore < kCloseBehindNs)
                    ++sentCloseBehind;
            }
        }
        m_lastHandedNs[c] = now;
        m_handed[c] = key;
        m_hasHanded[c] = true;
    }

    // Per cell, while measuring: pictures replaced before a paint showed them, as the cell's paints
    // tell it, and pictures handed over within a third of a frame time of the one before.
    static constexpr int64_t kCloseBehindNs = 11000000;
    std::array<uint64_t, kCells> unpaintedByCell{};
    std::array<uint64_t, kCells> closeBehindByCell{};
    uint64_t sentCloseBehind = 0;

    std::atomic<bool> measuring{false};
    std::vector<double> latenciesMs; // the UI thread's own
    uint64_t unknown = 0;            // painted pictures whose send was not found

protected:
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
        const int64_t now = MonotonicNs();
        const size_t cell = dis->itemID;
        if (!dis->itemData || cell >= size_t(kCells))
            return;
        FrameKey key;
        {
            std::lock_guard lock(m_lock);
            if (!m_hasHanded[cell])
                return;
            key = m_handed[cell];
        }
        {
            // A cell painted again without a new picture says nothing new.
            std::lock_guard lock(m_lock);
            if (m_hasPainted[cell] && m_painted[cell] == key)
                return;
            m_painted[cell] = key;
            m_hasPainted[cell] = true;
        }
        if (!measuring)
            return;
        const int64_t sent = m_stamps.Find(key);
        if (sent == 0) {
            ++unknown;
            return;
        }
        latenciesMs.push_back(double(now - sent) * 1e-6);
    }

private:
    const SendStamps& m_stamps;
    std::mutex m_lock;
    std::array<FrameKey, kCells> m_handed{};
    std::array<bool, kCells> m_hasHanded{};
    std::array<FrameKey, kCells> m_painted{};
    std::array<bool, kCells> m_hasPainted{};
    std::array<int64_t, kCells> m_lastHandedNs{};
};

// The main window as the sessions and the live decode thread see it (the pause and resume of every
// site, the requested masks), with the picture sink, which hands each picture to the surface.
class LatencyMainWindow : public bench::LiveMainWindow, public ILivePictureSink {
public:
    LatencyMainWindow(ui::VideoSurface& surface, PaintClock& clock)
        : LiveMainWindow(RECT{0, 0, 1024, 768}), m_surface(surface), m_clock(clock) {
        sink = this;
        sessions = kSessions;
    }

    // --- ILivePictureSink (the decode workers) ---
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        const CSIBoxIndex* index = picture.frame ? picture.frame->GetIndex() : nullptr;
        if (!index || slot.cell < 0 || slot.cell >= kCells)
            return;
        if (!m_surface.SetPicture(slot.cell, ui::PictureFormat::Yuy2, picture.pixels, size_t(picture.size),
                                  int(picture.width), int(picture.height)))
            return;
        const CVTime time = index->GetFrameTime();
        m_clock.Handed(slot.cell, FrameKey{uint32_t(index->FrameID.GetCamera()), uint32_t(time.GetTotalDay()),
                                           uint32_t(time.GetCSecPDay()), index->bySequence});
    }

private:
    ui::VideoSurface& m_surface;
    PaintClock& m_clock;
};

// The p-th percentile of the painted pictures' latencies (sorted) together with the pictures that
// were never painted, which count as later than any painted one: infinity when it falls on one.
double Percentile(const std::vector<double>& sorted, uint64_t unpainted, double p) {
    const size_t all = sorted.size() + size_t(unpainted);
    if (all == 0)
        return 0;
    const size_t i = std::min(all - 1, size_t(p * double(all - 1) + 0.5));
    return i < sorted.size() ? sorted[i] : INFINITY;
}

std::string Ms(double ms) {
    if (std::isinf(ms))
        return "never painted";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    SendStamps* stamps = MakeSharedStamps();
    // The site is forked before this process starts any thread of its own; the hook, set before
    // the fork, notes each send in the shared table.
    fakesite::SetLiveFrameSendingHook([stamps](int camera, const CVTime& time, int sequence) {
        stamps->Note(FrameKey{uint32_t(camera), uint32_t(time.GetTotalDay()), uint32_t(time.GetCSecPDay()),
                              uint32_t(sequence)},
                     MonotonicNs());
    });
    uint16_t controlPort = 0, videoPort = 0;
    const pid_t site = bench::StartForkedSite(kRate, kWidth, kHeight, controlPort, videoPort);

    bench::Initialize(&argc, argv);
    int seconds = bench::Pick(10, 30);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(1, std::atoi(argv[i] + 10));

    bench::StationHome home("live-latency");
    QApplication app(argc, argv);
    bench::StationHome::SetSitePorts(controlPort, videoPort);

    PaintClock clock(*stamps);
    if (!clock.Create(nullptr, "live", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0))
        std::abort();
    ui::VideoSurface surface;
    if (!surface.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1024, 768), &clock, 100) ||
        !surface.SetDivision(16))
        std::abort();

    // Session n shows its camera n in cell n.
    LatencyMainWindow main(surface, clock);
    CFrameQueue queue;
    queue.SetFlowControl(&main);
    bool connected = true;
    bench::RunOffUiThread([&] {
        for (int i = 0; i < kSessions && connected; ++i) {
            if (!OpenSiteContext(&main)) {
                connected = false;
                break;
            }
            g_apSiteStore[i]->m_wCameraMask1 = uint16_t(1u << i);
            g_apSiteStore[i]->m_wCameraMask2 = uint16_t(1u << i);
            main.requested.Set(i, uint16_t(1u << i));
            connected =
                g_apSiteSession[i]->Connect("127.0.0.1", ("Site" + std::to_string(i)).c_str(), &queue) == 0 &&
                g_apSiteSession[i]->Login("code", "pw");
        }
    });
    if (!connected) {
        std::fprintf(stderr, "the sessions did not connect to the fake site\n");
        std::abort();
    }
    CLiveDecodeThread decodeThread(queue, GetLiveFrameEvent());
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetCurrentScreenMask(0xFFFF);
    if (decodeThread.Start(main.Road(), 0, "", RECT{0, 0, 1024, 768}) != 0)
        std::abort();
    bench::RunOffUiThread([&] {
        for (int i = 0; i < kSessions; ++i)
            g_apSiteSession[i]->StartLive(uint16_t(1u << i));
    });
    bench::RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp));

    const ui::VideoSurfaceStats before = surface.GetStats();
    const uint64_t pauses0 = main.pauses.load();
    uint64_t paused0 = 0, refused0 = 0;
    for (int i = 0; i < kSessions; ++i) {
        paused0 += g_apSiteSession[i]->GetLiveReceiver().GetPausedDropCount();
        refused0 += g_apSiteSession[i]->GetLiveReceiver().GetRefusedCount();
    }
    clock.measuring = true;
    rusage usage0{};
    getrusage(RUSAGE_SELF, &usage0);
    const double cpu0 = bench::ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    bench::RunLoopFor(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = bench::ProcessCpuSeconds() - cpu0;
    rusage usage1{};
    getrusage(RUSAGE_SELF, &usage1);
    clock.measuring = false;
    const ui::VideoSurfaceStats after = surface.GetStats();
    uint64_t paused = 0, refused = 0;
    for (int i = 0; i < kSessions; ++i) {
        paused += g_apSiteSession[i]->GetLiveReceiver().GetPausedDropCount();
        refused += g_apSiteSession[i]->GetLiveReceiver().GetRefusedCount();
    }
    const uint64_t pauses = main.pauses.load() - pauses0;

    bench::RunOffUiThread([&] {
        main.StopSessions();
        decodeThread.Stop();
        main.CloseSessions();
    });
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);

    std::vector<double> sorted = clock.latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    // A picture replaced before it was painted never reached the screen: it is as late as can be.
    const uint64_t unpainted = after.replaced - before.replaced;
    const double p50 = Percentile(sorted, unpainted, 0.50), p99 = Percentile(sorted, unpainted, 0.99);
    const double worst = unpainted > 0 ? INFINITY : sorted.empty() ? 0 : sorted.back();
    const double worstPainted = sorted.empty() ? 0 : sorted.back();
    std::printf(
        "\nLive latency, site send to painted: %d sessions, one camera each, %dx%d H.263 at %u pictures/s "
        "(%d pictures/s), through the receive threads, the live frame queue, the decode thread and its "
        "%d workers and a 16-cell video surface painted offscreen; %.1f s measured, %s\n",
        kSessions, kWidth, kHeight, kRate, kSessions * int(kRate), CLiveDecodeThread::WorkerCount(), wall,
        bench::LoadText().c_str());
    std::printf("pictures painted:                  %10.1f /s (offered %d /s)\n",
                double(after.painted - before.painted) / wall, kSessions * int(kRate));
    std::printf(
        "pictures never painted:            %10llu of %llu handed over (%.2f %%; replaced before a paint "
        "showed them, counted as late)\n",
        static_cast<unsigned long long>(unpainted),
        static_cast<unsigned long long>(after.handed - before.handed),
        after.handed > before.handed ? 100.0 * double(unpainted) / double(after.handed - before.handed)
                                     : 0.0);
    std::string cells;
    for (int c = 0; c < kCells; ++c)
        if (clock.unpaintedByCell[size_t(c)] != 0 || clock.closeBehindByCell[size_t(c)] != 0)
            cells += " " + std::to_string(c) + ":" + std::to_string(clock.unpaintedByCell[size_t(c)]) + "/" +
                     std::to_string(clock.closeBehindByCell[size_t(c)]);
    std::printf("by cell, never painted/handed over within %lld ms of the one before:%s\n",
                static_cast<long long>(PaintClock::kCloseBehindNs / 1000000),
                cells.empty() ? " none" : cells.c_str());
    // Threads of this process put off their processor before they were done: by the other
    // threads of the road, or by other programs that run on the same processors.
    std::printf("CPU of this process: %.2f processors; put off their processor: %.0f /s\n", cpu / wall,
                double(usage1.ru_nivcsw - usage0.ru_nivcsw) / wall);
    uint64_t closeBehind = 0;
    for (const uint64_t n : clock.closeBehindByCell)
        closeBehind += n;
    std::printf("handed over close behind the one before: %llu, of them sent so by the site: %llu; still to "
                "be painted at the end: %lld (at most one a cell)\n",
                static_cast<unsigned long long>(closeBehind),
                static_cast<unsigned long long>(clock.sentCloseBehind),
                static_cast<long long>(after.handed - after.painted - after.replaced));
    std::printf("painted pictures timed:            %10zu (send not found: %llu)\n", sorted.size(),
                static_cast<unsigned long long>(clock.unknown));
    std::printf(
        "pauses of all sites:               %10llu (dropped while paused %llu, refused by a full queue "
        "%llu)\n",
        static_cast<unsigned long long>(pauses), static_cast<unsigned long long>(paused - paused0),
        static_cast<unsigned long long>(refused - refused0));
    std::printf(
        "latency, ms, the pictures never painted among them: p50 %s  p99 %s  max %s (goal: p99 <= 66, "
        "max <= 200); of the painted alone: max %.1f\n",
        Ms(p50).c_str(), Ms(p99).c_str(), Ms(worst).c_str(), worstPainted);
    return sorted.empty() ? 1 : 0;
}
