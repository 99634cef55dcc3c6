/*
 * Keeps one ALSA playback stream behind a mutex and turns ALSA's results into plain answers: true
 * or false, and frame counts in which 0 stands for a full buffer, an error or a closed device
 * alike. Open stores the stream in m_pcm only once it is configured, and until then the other
 * calls do nothing. CreateSystemSink chooses between this sink and the silent one.
 */
#include "platform/audio/AlsaAudioSink.h"

#include "platform/audio/NullAudioSink.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace plat::audio {

namespace {

// ALSA prints its own complaints to standard error; the station reports through its codes.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

AlsaAudioSink::~AlsaAudioSink() {
    Close();
}

bool AlsaAudioSink::Open(uint32_t sampleRate, uint16_t channels) {
    std::lock_guard guard(m_lock);
    if (m_pcm || sampleRate == 0 || channels == 0)
        return false;
    snd_lib_error_set_handler(Quiet);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    // The 1 lets ALSA resample when the card lacks the requested rate.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, sampleRate, 1,
                           kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    m_canPause = false;
    if (snd_pcm_hw_params_malloc(&hw) == 0) {
        if (snd_pcm_hw_params_current(pcm, hw) == 0)
            m_canPause = snd_pcm_hw_params_can_pause(hw) != 0;
        snd_pcm_hw_params_free(hw);
    }
    m_pcm = pcm;
    m_channels = channels;
    m_paused = false;
    return true;
}

void AlsaAudioSink::Close() {
    std::lock_guard guard(m_lock);
    if (!m_pcm)
        return;
    // Drop discards what is still queued, so Close does not wait for half a second of sound to
    // play out.
    snd_pcm_drop(m_pcm);
    snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

void AlsaAudioSink::Recover(int error) {
    // An underrun (-EPIPE) or a suspended device is made ready again; what was queued is gone.
    snd_pcm_recover(m_pcm, error, 1);
}

size_t AlsaAudioSink::Write(const int16_t* samples, size_t frames) {
    std::lock_guard guard(m_lock);
    if (!m_pcm || !samples || m_paused)
        return 0;
    snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, samples, frames);
    if (n == -EAGAIN)
        return 0;
    if (n < 0) {
        // One recovery and one more attempt; if that fails too, the caller sees 0 and may try
        // again later.
        Recover(static_cast<int>(n));
        n = snd_pcm_writei(m_pcm, samples, frames);
        if (n < 0)
            return 0;
    }
    return static_cast<size_t>(n);
}

size_t AlsaAudioSink::Pending() {
    std::lock_guard guard(m_lock);
    if (!m_pcm)
        return 0;
    snd_pcm_sframes_t delay = 0;
    // The delay can be negative after an underrun, and a cast to size_t would turn that into a
    // huge count.
    if (snd_pcm_delay(m_pcm, &delay) < 0 || delay < 0)
        return 0;
    return static_cast<size_t>(delay);
}

void AlsaAudioSink::SetPaused(bool paused) {
    std::lock_guard guard(m_lock);
    if (!m_pcm || paused == m_paused)
        return;
    // A device that cannot pause keeps what it holds and plays it out; Write refuses while
    // paused, so nothing further reaches it.
    if (m_canPause)
        snd_pcm_pause(m_pcm, paused ? 1 : 0);
    m_paused = paused;
}

void AlsaAudioSink::Drop() {
    std::lock_guard guard(m_lock);
    if (!m_pcm)
        return;
    snd_pcm_drop(m_pcm);
    // After a drop the stream accepts no frames until it is prepared again.
    snd_pcm_prepare(m_pcm);
    m_paused = false;
}

std::unique_ptr<AudioSink> CreateSystemSink() {
    const char* choice = std::getenv("DZ_AUDIO_SINK");
    if (choice && std::strcmp(choice, "null") == 0)
        return std::make_unique<NullAudioSink>();
    return std::make_unique<AlsaAudioSink>();
}

} // namespace plat::audio
