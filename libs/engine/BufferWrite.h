// The write-order buffer of first-generation frames: a heap of at most heapMaximum frames is a
// reordering window; once it is full, each new frame pushes the earliest frame (by frame id)
// out into the second buffer, a plain first-in first-out ring from which the writer takes them.
// Without a second buffer (second maximum 0) the heap itself is the buffer.
#pragma once

#include "libs/engine/BufferHeapTree.h"

class CVFrame;

class CBufferWrite : public CBufferHeapTree {
public:
    CBufferWrite() = default;
    ~CBufferWrite() override;

    // Orders by frame id: the earlier frame counts as greater, so the heap's root is the
    // earliest frame.
    int CompareItem(void* a, void* b) override;
    // Releases the frames of both rings.
    virtual long RemoveAll();
    using CBufferBase::RemoveAll;

    long Create(long heapMaximum, long secondMaximum, long threshold);
    // moved = 1 when the insert pushed a frame into the second buffer; overThreshold = 1 when
    // the second buffer held more frames than the threshold before that move.
    long Insert(CVFrame* frame, int* moved, int* overThreshold);
    // The earliest frame pushed out (2401 until one was); without a second buffer the heap's root.
    long Remove(CVFrame** frame);
    // out = the second buffer's count once it holds more than 30 % of its capacity, else 0.
    long IsBufferFull(long* out);
    long GetSecondBufferStatus(long kind, long* value);
    long SetSecondBufStauts(long kind, long value);
    long Destroy();

private:
    CBufferBase m_SecondBuffer;
    long m_nThreshold = 0;
    int m_nSecondBuffer = 0; // 1 when the second buffer is in use
};
