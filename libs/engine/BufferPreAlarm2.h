// The pre-alarm buffer of second-generation frames; each slot holds a small holder record that
// carries the frame pointer. Insert puts the newest frame, Remove takes the oldest.
#pragma once

#include "libs/engine/BufferBase.h"

class CVFrame2;
class CVTime;

// One held frame.
struct tagPREALARM_ITEM2 {
    CVFrame2* pFrame;
};

class CBufferPreAlarm2 : public CBufferBase {
public:
    ~CBufferPreAlarm2() override;

    virtual long Create(long maximum, unsigned long itemSize);

    long Insert(CVFrame2* frame);
    long Remove(CVFrame2** frame);
    // Drops, oldest first, every frame whose time is at or before limit; removed (when given)
    // receives their number. Always 0.
    long RemoveTime(CVTime& limit, long* removed);

    // Destroys the held frame and frees its holder.
    static void DeleteItem(void* item);
};
