/*
 * Owns the audio object between Initiate and Release and passes calls on to it. Before Initiate
 * and after Release there is no such object, and calls answer false, zero or a null buffer. The
 * chosen camera mask outlives the object and is given to the next one.
 */
#include "libs/capture/BX4032AudioCapturer.h"

#include <new>

BX4032AudioCapturer::BX4032AudioCapturer() = default;

BX4032AudioCapturer::~BX4032AudioCapturer() {
    Release();
}

bool BX4032AudioCapturer::Initiate(ULONG x) {
    if (!m_audio) {
        m_audio.reset(new (std::nothrow) BX4032Audio);
        if (!m_audio) {
            m_initiated = 0;
            return false;
        }
    }
    // Must come before Initiate, which passes the mask on to the board.
    m_audio->set_active_audio_ch(m_activeAudio);
    if (m_audio->Initiate(x)) {
        m_initiated = 1;
        return true;
    }
    // A failed attachment drops the object too, so the next Initiate starts with a new one.
    Release();
    m_initiated = 0;
    return false;
}

void BX4032AudioCapturer::Release() {
    if (m_audio) {
        m_audio->Release();
        m_audio.reset();
    }
    m_initiated = 0;
}

bool BX4032AudioCapturer::StartCapture(ULONG x) {
    // Without an audio object nothing can start, and the caller is told so.
    return m_audio && m_audio->StartCapture(x, false);
}

void BX4032AudioCapturer::StopCapture(ULONG x) {
    if (m_audio)
        m_audio->StopCapture(x);
}

bool BX4032AudioCapturer::IsCaptureStarted(ULONG x) {
    return m_audio && m_audio->IsCaptureStarted(x);
}

// True means only that buffer could be written; the pointer stored there is null when there is no
// audio object or no attached board.
bool BX4032AudioCapturer::GetBuffer(ULONG camera, LONG*, void** buffer) {
    if (!buffer)
        return false;
    *buffer = m_audio ? m_audio->GetBufferRegister(camera) : nullptr;
    return true;
}

void BX4032AudioCapturer::set_active_audio_ch(unsigned short mask) {
    m_activeAudio = mask;
    if (m_initiated && m_audio)
        m_audio->set_active_audio_ch(mask);
}

BYTE BX4032AudioCapturer::get_audio_packet_cnt(BYTE n) {
    return m_initiated && m_audio ? m_audio->get_audio_packet_cnt(n) : 0;
}
