/*
 * Queues blocks as decoded samples, feeds them to the sink and gives each block back when the
 * sink's count of pending frames shows it was heard. Write decodes and queues, Service runs Feed
 * and then TakeHeard, and Return runs the callbacks. m_lock guards the queue and the state, and is
 * released before callbacks so that they can call Write. m_service is held across a whole Service
 * or Reset and is taken before m_lock. Positions are sample frames counted from the last Open or
 * Reset.
 */
#include "platform/audio/WaveOut.h"

#include <algorithm>
#include <exception>

namespace plat::audio {

WaveOut::WaveOut(std::unique_ptr<AudioSink> sink) : m_sink(sink ? std::move(sink) : CreateSystemSink()) {}

WaveOut::~WaveOut() {
    // The service thread ends first, so no callback runs on it once the owner is going away.
    m_thread.RequestExit();
    m_wake.Set();
    m_thread.Join();
    Reset();
    // A callback may have written its block again during Reset: the output closes all the same,
    // and such blocks come back once more with nothing left to take them.
    std::vector<WaveBlock*> left;
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return;
        for (Entry& e : m_queue)
            left.push_back(e.block);
        m_queue.clear();
        m_open = false;
        m_sink->Close();
        m_decoder.Close();
    }
    // m_open is false by now, so a callback's Write answers kWaveErrHandle and the block stays
    // with its owner.
    Return(left);
}

uint32_t WaveOut::Open(const WaveFormat& format, DoneCallback done, bool serviceThread) {
    {
        std::lock_guard guard(m_lock);
        if (m_open)
            return kWaveErrOpen;
        if (!IsPlayableFormat(format) || !m_decoder.Open(format))
            return kWaveErrFormat;
        if (!m_sink->Open(format.samplesPerSec, format.channels)) {
            m_decoder.Close();
            return kWaveErrNoDevice;
        }
        m_format = format;
        m_done = std::move(done);
        m_open = true;
        m_paused = false;
        m_streamEnd = m_fed = 0;
    }
    if (serviceThread) {
        m_thread.Start([this] {
            while (!m_thread.ExitRequested()) {
                m_wake.Wait(kServiceMs);
                Service();
            }
        });
    }
    return kWaveOk;
}

uint32_t WaveOut::Write(WaveBlock* block) {
    if (!block || !block->data)
        return kWaveErrParam;
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return kWaveErrHandle;
        if (block->flags & kBlockQueued)
            return kWaveErrParam;
        Entry e{block, {}, 0, 0};
        try {
            m_decoder.Decode(block->data, block->length, e.pcm);
        } catch (const std::exception&) {
            return kWaveErrParam; // no memory for the samples: the block stays the owner's
        }
        // Three GSM blocks of 320 frames end at 320, 640 and 960. A block too short to decode adds
        // nothing and shares the end of the one before.
        m_streamEnd += e.pcm.size() / m_format.channels;
        e.end = m_streamEnd;
        block->flags = (block->flags & ~kBlockDone) | kBlockQueued;
        m_queue.push_back(std::move(e));
    }
    m_wake.Set();
    return kWaveOk;
}

uint32_t WaveOut::Pause() {
    std::lock_guard guard(m_lock);
    if (!m_open)
        return kWaveErrHandle;
    m_paused = true;
    m_sink->SetPaused(true);
    return kWaveOk;
}

uint32_t WaveOut::Restart() {
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return kWaveErrHandle;
        m_paused = false;
        m_sink->SetPaused(false);
    }
    m_wake.Set();
    return kWaveOk;
}

uint32_t WaveOut::Reset() {
    // Waits for a Service that is still returning blocks, so its callbacks come before these.
    // Being recursive, the mutex lets a callback call Reset on the same thread.
    std::lock_guard order(m_service);
    std::vector<WaveBlock*> blocks;
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return kWaveErrHandle;
        m_sink->Drop();
        for (Entry& e : m_queue)
            blocks.push_back(e.block);
        m_queue.clear();
        // Both counts restart together, since TakeHeard compares ends taken from one with progress
        // taken from the other.
        m_streamEnd = m_fed = 0;
    }
    Return(blocks);
    return kWaveOk;
}

uint32_t WaveOut::Close() {
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return kWaveErrHandle;
        if (!m_queue.empty())
            return kWaveErrPlaying;
        m_open = false;
    }
    // Joined without m_lock, because Service needs that lock to finish; with m_open false it then
    // returns early.
    m_thread.RequestExit();
    m_wake.Set();
    m_thread.Join();
    std::lock_guard guard(m_lock);
    m_sink->Close();
    m_decoder.Close();
    m_done = nullptr;
    return kWaveOk;
}

void WaveOut::Feed() {
    if (m_paused)
        return;
    for (Entry& e : m_queue) {
        const size_t frames = e.pcm.size() / m_format.channels;
        if (e.fed < frames) {
            const size_t want = frames - e.fed;
            const size_t took = m_sink->Write(e.pcm.data() + e.fed * m_format.channels, want);
            e.fed += took;
            m_fed += took;
            if (took < want)
                return; // the device is full; the rest follows at the next service
        }
    }
}

std::vector<WaveBlock*> WaveOut::TakeHeard() {
    std::vector<WaveBlock*> heard;
    const size_t pending = m_sink->Pending();
    // Frames taken less frames still waiting: 960 fed with 640 pending means 320 heard, so a block
    // ending at 320 comes back. The min keeps the difference from going below zero.
    const uint64_t played = m_fed - std::min<uint64_t>(pending, m_fed);
    while (!m_queue.empty()) {
        const Entry& e = m_queue.front();
        if (e.fed * m_format.channels < e.pcm.size() || e.end > played)
            break;
        heard.push_back(e.block);
        m_queue.pop_front();
    }
    return heard;
}

void WaveOut::Service() {
    std::lock_guard order(m_service);
    std::vector<WaveBlock*> heard;
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return;
        Feed();
        heard = TakeHeard();
    }
    Return(heard);
}

void WaveOut::Return(const std::vector<WaveBlock*>& blocks) {
    DoneCallback done;
    {
        std::lock_guard guard(m_lock);
        // Copied under the lock and called outside it; m_lock is not recursive, so a callback's
        // Write would otherwise deadlock.
        done = m_done;
    }
    for (WaveBlock* b : blocks) {
        // The queued flag goes before the callback, as Write refuses a block that still carries
        // it.
        b->flags = (b->flags & ~kBlockQueued) | kBlockDone;
        if (done)
            done(b);
    }
}

bool WaveOut::IsOpen() const {
    std::lock_guard guard(m_lock);
    return m_open;
}

bool WaveOut::IsPaused() const {
    std::lock_guard guard(m_lock);
    return m_paused;
}

size_t WaveOut::QueuedBlocks() const {
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

} // namespace plat::audio
