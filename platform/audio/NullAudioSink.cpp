/*
 * Simulates a playing device by arithmetic alone: Write adds frames to m_pending, and Advance
 * takes off as many as the sample rate allows for the ticks since the last call. No thread runs,
 * so the count moves only when Write, Pending or SetPaused is called.
 */
#include "platform/audio/NullAudioSink.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace plat::audio {

bool NullAudioSink::Open(uint32_t sampleRate, uint16_t channels) {
    std::lock_guard guard(m_lock);
    if (m_failOpen || sampleRate == 0 || channels == 0)
        return false;
    m_open = true;
    m_paused = false;
    m_rate = sampleRate;
    m_channels = channels;
    m_lastTick = plat::GetTickCount();
    m_remainderMs = 0;
    m_pending = 0;
    return true;
}

void NullAudioSink::Close() {
    std::lock_guard guard(m_lock);
    m_open = false;
    m_pending = 0;
}

void NullAudioSink::Advance() {
    const uint32_t now = plat::GetTickCount();
    const uint32_t elapsed = now - m_lastTick; // wraps with the tick count
    m_lastTick = now;
    if (!m_open || m_paused || m_pending == 0) {
        // Time spent idle or paused is not owed later, since m_lastTick has already moved on.
        m_remainderMs = 0;
        return;
    }
    // At 11025 Hz, 10 ms give 110250: 110 frames heard and 250 carried over. Without the carry,
    // frequent short calls would lose frames.
    const uint64_t scaled = static_cast<uint64_t>(elapsed) * m_rate + m_remainderMs;
    const uint64_t heard = scaled / 1000;
    m_remainderMs = scaled % 1000;
    m_pending -= static_cast<size_t>(std::min<uint64_t>(heard, m_pending));
}

size_t NullAudioSink::Write(const int16_t* samples, size_t frames) {
    std::lock_guard guard(m_lock);
    if (!m_open || !samples)
        return 0;
    Advance();
    // The inner minimum keeps the unsigned subtraction from wrapping.
    const size_t take = std::min(frames, kBufferFrames - std::min(kBufferFrames, m_pending));
    m_samples.insert(m_samples.end(), samples, samples + take * m_channels);
    if (m_samples.size() > kKeptLimit)
        m_samples.erase(m_samples.begin(),
                        m_samples.begin() + static_cast<long>(m_samples.size() - kKeptLimit));
    m_pending += take;
    m_taken += take;
    return take;
}

size_t NullAudioSink::Pending() {
    std::lock_guard guard(m_lock);
    Advance();
    return m_pending;
}

void NullAudioSink::SetPaused(bool paused) {
    std::lock_guard guard(m_lock);
    // Runs before the flag changes, so the time up to now counts under the old state.
    Advance();
    m_paused = paused;
}

void NullAudioSink::Drop() {
    std::lock_guard guard(m_lock);
    m_pending = 0;
    m_remainderMs = 0;
}

bool NullAudioSink::IsOpen() const {
    std::lock_guard guard(m_lock);
    return m_open;
}

bool NullAudioSink::IsPaused() const {
    std::lock_guard guard(m_lock);
    return m_paused;
}

uint64_t NullAudioSink::FramesTaken() const {
    std::lock_guard guard(m_lock);
    return m_taken;
}

std::vector<int16_t> NullAudioSink::Samples() const {
    std::lock_guard guard(m_lock);
    return m_samples;
}

} // namespace plat::audio
