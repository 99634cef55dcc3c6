// Where a play thread's results go, each straight to the part that owns it: the pictures to the
// live view's cells (the same sink the live decode workers feed), the time of the shown frame and
// the pause between frames to the playback part, and what only the window shows (its buttons, the
// search panel's progress, posted messages) to the window. Whoever wires the parts sets them up
// once; each may be null, and a thread then does without it.
#pragma once

#include "platform/tools/VTime.h"

#include <cstdint>

class CDizudeDlgPlayback;
class ILivePictureSink;

// The play time and the pause between frames as a play thread reports and reads them, on its own
// thread. The playback part answers it.
class CPlayTiming {
public:
    virtual ~CPlayTiming() = default;
    // The time of the frame being shown (mode 0; 1 and 2: past the day's end or before its start,
    // shown as 23:59 and 00:00). 1 when taken, 0 when the time lies on another local day of the
    // site (nothing is then shown).
    virtual int ReportFrameTime(const CVTime& time, int mode) = 0;
    // The pause between played frames in ms (the delay setting), read before every paced frame.
    virtual uint32_t DelayMs() const = 0;
};

struct PlayOutlets {
    CDizudeDlgPlayback* window = nullptr;
    ILivePictureSink* pictures = nullptr;
    CPlayTiming* timing = nullptr;
};
