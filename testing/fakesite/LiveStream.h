// The live video a fake site sends on one video link: one code-103 frame per camera of the mask
// at the chosen rate, paced by the clock, until stopped or the link ends. The mask can change
// while it runs.
#pragma once

#include "testing/fakesite/LivePictures.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace fakesite {

class SiteConnection;

// Tells the hook of each live frame just before a live stream sends it: its camera, time and
// sequence number (what its stored-frame header carries), on the stream's thread. For a benchmark
// that times the frames from their send; set before any stream starts (none: nothing is told).
void SetLiveFrameSendingHook(std::function<void(int camera, const CVTime& time, int sequence)> hook);

class LiveStream {
public:
    struct Settings {
        uint16_t mask = 0;
        uint32_t framesPerSecond = 30; // per camera
        bool firstGeneration = false;
        std::shared_ptr<const PictureCycle> pictures;
        // A camera with a cycle of its own here sends that instead of the shared one.
        std::array<std::shared_ptr<const PictureCycle>, 16> cameraPictures;
    };

    LiveStream(std::shared_ptr<SiteConnection> link, const Settings& settings);
    ~LiveStream();
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    void SetMask(uint16_t mask);
    uint16_t Mask() const { return m_mask.load(); }
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    uint64_t FramesSent() const { return m_sent.load(); }

private:
    void Run();

    std::shared_ptr<SiteConnection> m_link;
    const Settings m_settings;
    std::atomic<uint16_t> m_mask;
    std::atomic<bool> m_running{true};
    std::atomic<uint64_t> m_sent{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace fakesite
