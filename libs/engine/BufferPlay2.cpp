#include "libs/engine/BufferPlay2.h"

#include "platform/storerecords/VFrame2.h"

namespace {

// Audio bytes of the frame (0 when it has no audio part).
long AudioLength(CVFrame2* frame) {
    BYTE* data = nullptr;
    long length = 0;
    frame->GetAudioBuffer(&data, &length);
    return length;
}

bool HasAudioFlag(const CVFrame2* frame) {
    const CSIBoxIndex* h = frame->GetIndex();
    return h && (h->dwFlags & VF_FLAG_AUDIO);
}

} // namespace

CBufferPlay2::~CBufferPlay2() {
    Destroy();
}

void CBufferPlay2::DeleteFrame(void* item) {
    auto* frame = static_cast<CVFrame2*>(item);
    frame->Destroy();
    delete frame;
}

long CBufferPlay2::Create(long maximum, unsigned long itemSize, int audioLimit) {
    const long rc = CBufferBase::Create(maximum, itemSize, DeleteFrame);
    m_nAudioLimit = audioLimit;
    m_nAudioCount = 0;
    m_bAudioFull = false;
    return rc;
}

long CBufferPlay2::PutFrame(CVFrame2* frame, int audioExpected, int /*reserved*/) {
    if (!frame)
        return BUF_ERR_NULL;
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    const long length = AudioLength(frame);
    if (audioExpected && (!HasAudioFlag(frame) || length == 0))
        return PLAY_ERR_AUDIO_MISMATCH;

    long rc = AddFirst(frame);
    if (rc == BUF_OK) {
        if (length != 0 && ++m_nAudioCount >= m_nAudioLimit)
            m_bAudioFull = true;
        if (!audioExpected && GetItemCount() >= m_nCapacity - 2)
            rc = BUF_ERR_FULL;
    } else {
        // No room: the queue still takes the frame, and lets it go, so that 2402 and 3207
        // always mean the frame is no longer the caller's.
        DeleteFrame(frame);
        rc = BUF_ERR_FULL;
    }
    return m_bAudioFull ? PLAY_ERR_AUDIO_FULL : rc;
}

long CBufferPlay2::GetFrame(CVFrame2** frame) {
    if (!frame)
        return BUF_ERR_NULL;
    *frame = nullptr;
    void* item = nullptr;
    if (RemoveLast(&item) != BUF_OK) {
        // Nothing to hand out is a failure, not a success with no frame.
        const long rc = RemoveAll(nullptr);
        return rc != BUF_OK ? rc : BUF_ERR_EMPTY;
    }
    auto* f = static_cast<CVFrame2*>(item);
    if (AudioLength(f) != 0 && m_nAudioCount > 0)
        --m_nAudioCount;
    *frame = f;
    return BUF_OK;
}

long CBufferPlay2::RemoveAll(long* unused) {
    m_nAudioCount = 0;
    m_bAudioFull = false;
    return CBufferBase::RemoveAll(unused);
}
