// The play queue of second-generation frames: first in, first out, counting the queued frames
// that carry audio. Its audio part counts as full once the audio limit given to Create is
// reached, and stays so (PutFrame answers 3207) until RemoveAll.
//
// Who owns a frame after PutFrame is told by the result alone: 0, 2402 and 3207 leave the
// frame with the queue (held, or released at once when the queue had no room left); any other
// result (1004, 1005, 3209) leaves it with the caller. A frame taken out with GetFrame is the
// caller's.
#pragma once

#include "libs/engine/BufferBase.h"
#include "libs/engine/PlayCodes.h"

class CVFrame2;

class CBufferPlay2 : public CBufferBase {
public:
    ~CBufferPlay2() override;

    // A queue of at most maximum frames whose audio part is full at audioLimit audio frames.
    virtual long Create(long maximum, unsigned long itemSize, int audioLimit);
    // audioExpected non-zero: the frame must carry audio (3209 otherwise). Without expected
    // audio the queue answers 2402 once it holds maximum - 1 frames or more after the add.
    // The third argument has no effect.
    long PutFrame(CVFrame2* frame, int audioExpected, int reserved);
    // The oldest frame. On an empty queue nothing is handed out (frame null, 2401, or 1004
    // before Create) and the counters are reset.
    long GetFrame(CVFrame2** frame);
    // Releases every frame and clears the audio count and the audio-full mark; the audio limit
    // stays what Create was given.
    long RemoveAll(long* unused) override;
    long RemoveAll() { return RemoveAll(nullptr); }
    long GetItemCount() const { return CBufferBase::GetItemCount(); }
    // 1 while the audio count is at or above the audio limit.
    int IsAudioBufferFull() const { return m_nAudioCount >= m_nAudioLimit ? 1 : 0; }
    // The capacity of the ring: maximum + 1.
    long GetMaxItemCount() const { return m_nCapacity; }
    int GetAudioCount() const { return m_nAudioCount; }
    int GetAudioLimit() const { return m_nAudioLimit; }

    // Destroys and deletes one queued frame.
    static void DeleteFrame(void* item);

private:
    int m_nAudioLimit = 1;
    int m_nAudioCount = 0;
    bool m_bAudioFull = false;
};
