// The latest-frame queues of the now-screen controllers: Insert puts the newest frame, Delete
// takes the oldest (which then belongs to the caller). CBufferNowScreen holds first-generation
// frames, CBufferNowScreen2 second-generation ones; both share one body.
#pragma once

#include "libs/engine/BufferBase.h"

class CVFrame;
class CVFrame2;

template <typename Frame> class CBufferNowScreenOf : public CBufferBase {
public:
    ~CBufferNowScreenOf() override { Destroy(); }

    long Create(long maximum);
    long Insert(Frame* frame) { return AddFirst(frame); }
    long Delete(Frame** frame);
};

class CBufferNowScreen : public CBufferNowScreenOf<CVFrame> {};
class CBufferNowScreen2 : public CBufferNowScreenOf<CVFrame2> {};

extern template class CBufferNowScreenOf<CVFrame>;
extern template class CBufferNowScreenOf<CVFrame2>;
