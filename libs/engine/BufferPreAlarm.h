// The pre-alarm buffer of first-generation frames: the last seconds of encoded video of one
// camera, kept until an alarm asks for them. Insert puts the newest frame, Remove takes the
// oldest.
#pragma once

#include "libs/engine/BufferBase.h"

class CVFrame;

class CBufferPreAlarm : public CBufferBase {
public:
    ~CBufferPreAlarm() override;

    virtual long Create(long maximum, unsigned long itemSize);

    long Insert(CVFrame* frame);
    long Remove(CVFrame** frame);
    // Drops, oldest first, every frame whose frame-id time (GMT seconds) is at or before
    // limitSeconds; removed (when given) receives their number. Always 0.
    long RemoveTime(long limitSeconds, long* removed);
};
