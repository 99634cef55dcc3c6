/*
 * Stands in for the system's wave-output calls: the global waveOut functions at the end pass
 * straight to one shared SimWaveDevice. A block goes through Prepare and Write, which records its
 * bytes as played, and then comes back through Return, either at once or after ReleaseBlocks or
 * ResetQueue when blocks are held. One mutex guards the whole state. Callbacks are made after it
 * is released, because it is not recursive and a callback may call back into the device.
 */
#include "platform/capture/SimWaveDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

// Callers hold only a pointer to this; its address identifies the open device and its content is
// not read.
struct SimWaveOutHandle {
    int unused;
};

namespace plat::capture {
namespace {

SimWaveOutHandle g_handle{0};

} // namespace

SimWaveDevice& SimWaveDevice::Instance() {
    // Never destroyed: a driver may close its output while the process ends.
    static SimWaveDevice* device = new SimWaveDevice;
    return *device;
}

// Held headers would be forgotten here without being returned. Close refuses while blocks are
// queued, so on a closed device the queue is already empty.
void SimWaveDevice::Reset(const Config& config) {
    std::lock_guard guard(m_lock);
    m_config = config;
    m_open = false;
    m_format = {};
    m_callback = nullptr;
    m_instance = 0;
    m_volume = 0xFFFFFFFFu;
    m_queue.clear();
    m_played.clear();
    m_playedTotal = 0;
    m_queuedAtClose = 0;
}

SimWaveDevice::Config SimWaveDevice::Configuration() const {
    std::lock_guard guard(m_lock);
    return m_config;
}

bool SimWaveDevice::IsOpen() const {
    std::lock_guard guard(m_lock);
    return m_open;
}

WAVEFORMATEX SimWaveDevice::Format() const {
    std::lock_guard guard(m_lock);
    return m_format;
}

DWORD SimWaveDevice::Volume() const {
    std::lock_guard guard(m_lock);
    return m_volume;
}

size_t SimWaveDevice::PlayedBytes() const {
    std::lock_guard guard(m_lock);
    return m_playedTotal;
}

std::vector<BYTE> SimWaveDevice::Played() const {
    std::lock_guard guard(m_lock);
    return std::vector<BYTE>(m_played.begin(), m_played.end());
}

// The test uses the running total rather than the kept bytes, so it also works for amounts above
// kPlayedLimit. The lock is released while waiting, which lets Write make progress, and the answer
// is true at once if the total is already reached.
bool SimWaveDevice::WaitPlayed(size_t bytes, uint32_t ms) const {
    std::unique_lock guard(m_lock);
    return m_playedCv.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_playedTotal >= bytes; });
}

uint32_t SimWaveDevice::QueuedBlocks() const {
    std::lock_guard guard(m_lock);
    return static_cast<uint32_t>(m_queue.size());
}

uint32_t SimWaveDevice::QueuedAtClose() const {
    std::lock_guard guard(m_lock);
    return m_queuedAtClose;
}

// Blocks are taken off the queue under the lock but returned after it, since Return takes the same
// lock. Asking for 5 with 3 held returns 3.
uint32_t SimWaveDevice::ReleaseBlocks(uint32_t n) {
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard guard(m_lock);
        while (n > 0 && !m_queue.empty()) {
            done.push_back(m_queue.front());
            m_queue.pop_front();
            --n;
        }
    }
    Return(done);
    return static_cast<uint32_t>(done.size());
}

// The single handle object is the same for every opening, so m_open is what makes a handle invalid
// after a close.
bool SimWaveDevice::IsHandle(HWAVEOUT device) const {
    return m_open && device == &g_handle;
}

void SimWaveDevice::Play(const WAVEHDR& header) {
    const BYTE* data = reinterpret_cast<const BYTE*>(header.lpData);
    try {
        m_played.insert(m_played.end(), data, data + header.dwBufferLength);
    } catch (const std::exception&) {
        // Out of memory: the bytes play but are not kept.
    }
    // Drops the oldest bytes first: with 8388000 bytes kept, a block of 1000 pushes out 392 to
    // come back to 8388608.
    while (m_played.size() > kPlayedLimit)
        m_played.pop_front();
    // The total grows even when the bytes could not be kept, so waiters are still woken.
    m_playedTotal += header.dwBufferLength;
    m_playedCv.notify_all();
}

// The flags change before any callback runs, so the owner finds its header done and out of the
// queue and may write it again from there. The callback and its instance are copied under the lock
// for use outside it.
void SimWaveDevice::Return(const std::vector<WAVEHDR*>& headers) {
    WaveOutProc callback;
    DWORD_PTR instance;
    {
        std::lock_guard guard(m_lock);
        for (WAVEHDR* header : headers) {
            header->dwFlags &= ~WHDR_INQUEUE;
            header->dwFlags |= WHDR_DONE;
        }
        callback = m_callback;
        instance = m_instance;
    }
    // An owner that opened without a callback has to watch WHDR_DONE itself.
    if (!callback)
        return;
    for (WAVEHDR* header : headers)
        callback(&g_handle, WOM_DONE, instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

MMRESULT SimWaveDevice::GetCaps(UINT deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
    std::lock_guard guard(m_lock);
    if (!caps || capsSize < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId >= m_config.deviceCount)
        return MMSYSERR_BADDEVICEID;
    // Catches WAVE_MAPPER on a machine without devices, which the check above lets through.
    if (m_config.deviceCount == 0)
        return MMSYSERR_BADDEVICEID;
    if (m_config.failCaps)
        return MMSYSERR_ERROR;
    WAVEOUTCAPSA out{};
    // The structure starts zeroed and the last byte is not copied over, so the name stays
    // terminated.
    std::strncpy(out.szPname, "Simulated wave output", sizeof(out.szPname) - 1);
    out.dwFormats = 0xFFF;
    out.wChannels = 2;
    out.dwSupport = m_config.hasVolume ? WAVECAPS_VOLUME : 0;
    *caps = out;
    return MMSYSERR_NOERROR;
}

MMRESULT SimWaveDevice::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                             WaveOutProc callback, DWORD_PTR instance, DWORD flags) {
    {
        std::lock_guard guard(m_lock);
        if (!device || !format)
            return MMSYSERR_INVALPARAM;
        if (m_config.deviceCount == 0 || (deviceId != WAVE_MAPPER && deviceId >= m_config.deviceCount))
            return MMSYSERR_BADDEVICEID;
        if (m_config.failOpen)
            return MMSYSERR_ERROR;
        if (m_open)
            return MMSYSERR_ERROR; // one owner at a time
        if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->nBlockAlign == 0)
            return WAVERR_BADFORMAT;
        // A callback is required only when the flags ask for one; without the flag a given pointer
        // is ignored and stored as null.
        if ((flags & CALLBACK_FUNCTION) && !callback)
            return MMSYSERR_INVALPARAM;
        m_open = true;
        m_format = *format;
        m_callback = (flags & CALLBACK_FUNCTION) ? callback : nullptr;
        m_instance = instance;
        m_queuedAtClose = 0;
        *device = &g_handle;
    }
    // WOM_OPEN arrives on the calling thread before Open returns, with the handle already stored
    // for the caller.
    if (callback && (flags & CALLBACK_FUNCTION))
        callback(&g_handle, WOM_OPEN, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT SimWaveDevice::Prepare(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    std::lock_guard guard(m_lock);
    if (!IsHandle(device))
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    // Clears a done mark left from earlier use, so that it can only come from a later return.
    header->dwFlags &= ~WHDR_DONE;
    return MMSYSERR_NOERROR;
}

// Needs the open handle, so headers must be unprepared before Close; one still queued is refused.
MMRESULT SimWaveDevice::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    std::lock_guard guard(m_lock);
    if (!IsHandle(device))
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT SimWaveDevice::Write(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    bool returnNow = false;
    {
        std::lock_guard guard(m_lock);
        if (!IsHandle(device))
            return MMSYSERR_INVALHANDLE;
        if (!header || headerSize < sizeof(WAVEHDR))
            return MMSYSERR_INVALPARAM;
        if (!(header->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        header->dwFlags |= WHDR_INQUEUE;
        header->dwFlags &= ~WHDR_DONE;
        // The bytes count as played at the time of writing, even when the block is then held;
        // holding delays only its return.
        Play(*header);
        if (m_config.holdBlocks)
            m_queue.push_back(header);
        else
            returnNow = true;
    }
    // WOM_DONE is then delivered on the writing thread, before Write itself returns.
    if (returnNow)
        Return({header});
    return MMSYSERR_NOERROR;
}

// Returns every held block in the order written, which is what lets a following Close succeed.
MMRESULT SimWaveDevice::ResetQueue(HWAVEOUT device) {
    std::vector<WAVEHDR*> done;
    {
        std::lock_guard guard(m_lock);
        if (!IsHandle(device))
            return MMSYSERR_INVALHANDLE;
        done.assign(m_queue.begin(), m_queue.end());
        m_queue.clear();
    }
    Return(done);
    return MMSYSERR_NOERROR;
}

MMRESULT SimWaveDevice::Close(HWAVEOUT device) {
    WaveOutProc callback;
    DWORD_PTR instance;
    {
        std::lock_guard guard(m_lock);
        if (!IsHandle(device))
            return MMSYSERR_INVALHANDLE;
        // Noted before the refusal, so a close attempted with 3 blocks held leaves 3 here; a later
        // successful close sets it back to 0.
        m_queuedAtClose = static_cast<uint32_t>(m_queue.size());
        if (!m_queue.empty())
            return WAVERR_STILLPLAYING;
        m_open = false;
        // Copied out before the member is cleared, because WOM_CLOSE is sent after the lock is
        // released.
        callback = m_callback;
        instance = m_instance;
        m_callback = nullptr;
    }
    if (callback)
        callback(&g_handle, WOM_CLOSE, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT SimWaveDevice::SetVolume(HWAVEOUT device, DWORD volume) {
    std::lock_guard guard(m_lock);
    if (m_config.deviceCount == 0)
        return MMSYSERR_BADDEVICEID;
    // A null handle is accepted, so the volume can be set while the device is closed.
    if (device && !IsHandle(device))
        return MMSYSERR_INVALHANDLE;
    if (!m_config.hasVolume)
        return MMSYSERR_NOTSUPPORTED;
    m_volume = volume;
    return MMSYSERR_NOERROR;
}

} // namespace plat::capture

using plat::capture::SimWaveDevice;

UINT waveOutGetNumDevs() {
    return SimWaveDevice::Instance().Configuration().deviceCount;
}

MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
    return SimWaveDevice::Instance().GetCaps(deviceId, caps, capsSize);
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutProc callback,
                     DWORD_PTR instance, DWORD flags) {
    return SimWaveDevice::Instance().Open(device, deviceId, format, callback, instance, flags);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    return SimWaveDevice::Instance().Prepare(device, header, headerSize);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    return SimWaveDevice::Instance().Unprepare(device, header, headerSize);
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
    return SimWaveDevice::Instance().Write(device, header, headerSize);
}

MMRESULT waveOutReset(HWAVEOUT device) {
    return SimWaveDevice::Instance().ResetQueue(device);
}

MMRESULT waveOutClose(HWAVEOUT device) {
    return SimWaveDevice::Instance().Close(device);
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
    return SimWaveDevice::Instance().SetVolume(device, volume);
}
