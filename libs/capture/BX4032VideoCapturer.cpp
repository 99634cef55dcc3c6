/*
 * Owns the board's video object and passes capture requests on to it. The four-argument Initiate
 * has to succeed first; before that, and after Release, there is no video object, and the calls
 * below give fixed answers instead of reaching the board.
 */
#include "libs/capture/BX4032VideoCapturer.h"

#include <new>

BX4032VideoCapturer::BX4032VideoCapturer() = default;

BX4032VideoCapturer::~BX4032VideoCapturer() {
    Release();
}

bool BX4032VideoCapturer::Initiate(ULONG card, ULONG, BYTE*, BYTE*) {
    // Once open, a repeat call returns true without looking at card.
    if (m_initiated)
        return true;
    if (!CDecoderVideoCapturer1::Initiate(card))
        return false;
    if (!m_video) {
        m_video.reset(new (std::nothrow) BX4032Video);
        if (!m_video) {
            m_initiated = 0;
            return false;
        }
    }
    if (m_video->Initiate(card)) {
        m_initiated = 1;
        return true;
    }
    // Deletes the video object and releases the base as well, so a later Initiate starts afresh.
    Release();
    m_initiated = 0;
    return false;
}

void BX4032VideoCapturer::Release() {
    if (m_video) {
        m_video->Release();
        m_video.reset();
    }
    m_initiated = 0;
    CDecoderVideoCapturer1::Release();
}

bool BX4032VideoCapturer::StartCapture(ULONG kind) {
    if (kind != kCaptureKind)
        return true;
    // Without a video object nothing can start, and the caller is told so.
    return m_video && m_video->StartCapture(kCaptureKind, false);
}

void BX4032VideoCapturer::StopCapture(ULONG kind) {
    if (kind == kCaptureKind && m_video)
        m_video->StopCapture(kCaptureKind);
}

bool BX4032VideoCapturer::IsVideoPresent(ULONG camera) {
    return m_video && m_video->IsVideoPresentNow(camera);
}

bool BX4032VideoCapturer::GetSizeCaptured(ULONG camera, SIZE* size) {
    if (!size)
        return false;
    if (m_video)
        m_video->get_channel_resolution(camera, size);
    else
        *size = SIZE{0, 0};
    return true;
}

void BX4032VideoCapturer::MeasureTimeChannel(ULONG, ULONG, bool* done) {
    if (done)
        *done = true;
}

// Without a video object the result is still true but the buffer is null, so callers must test the
// pointer too.
bool BX4032VideoCapturer::GetBuffer(ULONG camera, LONG*, void** buffer) {
    if (!buffer)
        return false;
    *buffer = m_video ? m_video->GetBufferRegister(camera) : nullptr;
    return true;
}
