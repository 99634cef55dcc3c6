// A binary heap on the ring's slot array (root in slot 0): items leave greatest first by the
// derived class's CompareItem. Only the first end of the ring is used, so the heap occupies
// slots 0 .. count - 1.
#pragma once

#include "libs/engine/BufferBase.h"

class CBufferHeapTree : public CBufferBase {
public:
    // Positive when a counts as greater than b.
    virtual int CompareItem(void* a, void* b) = 0;
    virtual long RemoveHeap(void** item);
    virtual long AddHeap(void* item);

    static long GetParent(long i) { return (i + 1) / 2 - 1; }
    // The first child of slot i.
    static long GetTopWindow(long i) { return 2 * i + 1; }
    void ExchangeItem(long i, long j);
};
