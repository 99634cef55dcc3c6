/*
 * Runs one thread per stream that wakes once per frame period and sends a stored frame for each
 * camera in the mask. The constructor starts the thread and Stop, which the destructor calls, ends
 * and joins it. The mask and the counters are atomics and the settings are a constant copy, so the
 * lock guards only the stop flag.
 */
#include "testing/fakesite/LiveStream.h"

#include "source/center/session/ServiceCodes.h"
#include "testing/fakesite/SiteConnection.h"

#include <array>
#include <chrono>

namespace fakesite {
namespace {

std::function<void(int, const CVTime&, int)>& SendingHook() {
    static std::function<void(int, const CVTime&, int)> hook;
    return hook;
}

} // namespace

void SetLiveFrameSendingHook(std::function<void(int camera, const CVTime& time, int sequence)> hook) {
    // Streams read the hook without a lock, so it must not change while one runs.
    SendingHook() = std::move(hook);
}

LiveStream::LiveStream(std::shared_ptr<SiteConnection> link, const Settings& settings)
    : m_link(std::move(link)), m_settings(settings), m_mask(settings.mask) {
    m_thread = std::thread([this] { Run(); });
}

LiveStream::~LiveStream() {
    Stop();
}

void LiveStream::SetMask(uint16_t mask) {
    m_mask.store(mask);
}

void LiveStream::Stop() {
    {
        // Set under the lock so that the thread cannot miss the wake between testing the flag and
        // going to sleep.
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // A thread cannot join itself, and a second Stop finds nothing left to join.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    m_running.store(false);
}

void LiveStream::Run() {
    using Clock = std::chrono::steady_clock;
    const uint32_t rate = m_settings.framesPerSecond ? m_settings.framesPerSecond : 1;
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
    std::array<size_t, 16> picture{}; // position of each camera in the picture cycle
    std::array<int, 16> sequence{};   // frames of each camera within the current second
    auto next = Clock::now();
    int64_t lastSecond = -1;
    while (m_settings.pictures && m_link->IsOpen()) {
        {
            std::unique_lock lock(m_lock);
            if (m_wake.wait_until(lock, next, [&] { return m_stop; }))
                break;
        }
        const CVTime now = CVTime::GetTickCount();
        const int64_t second = int64_t(now.GetTotalDay()) * 86400 + now.GetCSecPDay() / 100;
        if (second != lastSecond) {
            // Numbers start again at 0 each second, so at 30 frames a second they normally run
            // from 0 to 29.
            sequence.fill(0);
            lastSecond = second;
        }
        const uint16_t mask = m_mask.load();
        for (int camera = 0; camera < 16; ++camera) {
            if (!(mask & (1u << camera)))
                continue;
            const auto& own = m_settings.cameraPictures[size_t(camera)];
            // The position advances only when the camera is sent, so one that returns to the mask
            // goes on where its cycle paused.
            const CodedPicture& coded = (own ? *own : *m_settings.pictures).At(picture[size_t(camera)]++);
            const int number = sequence[size_t(camera)]++;
            const std::vector<uint8_t> frame =
                MakeStoredFrame(coded, camera, now, number, m_settings.firstGeneration);
            if (const auto& hook = SendingHook())
                hook(camera, now, number);
            // Leaves only the camera loop; the outer loop ends once the link is no longer open.
            if (!m_link->Send(SVC_LIVE_FRAME, {}, frame))
                break;
            ++m_sent;
        }
        // A link that cannot take the frames as fast as they come slows the stream down instead of
        // making it burst to catch up.
        next += period;
        const auto late = Clock::now();
        // With a 33 ms period, a pass due at 0 that ends at 50 keeps the next due time of 33, but
        // one that ends at 70 moves it to 70.
        if (late > next + period)
            next = late;
    }
    m_running.store(false);
}

} // namespace fakesite
