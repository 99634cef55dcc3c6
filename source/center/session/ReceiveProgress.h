// The process-wide receive state of the service channel, written by whichever link is reading a
// frame: whether the last frame read is complete, and how long the body of the frame being read is
// and how much of it has arrived. The main window's progress display and its connect and close
// commands read it.
#pragma once

#include "platform/base/Event.h"

#include <cstdint>

class CReceiveProgress {
public:
    // 1 at program start; 0 while a frame body is being read, 1 once a frame has been kept.
    static bool IsFrameComplete();
    // The expected length and the bytes read so far of the frame being read (header included in
    // the bytes read), taken together.
    static void GetProgress(int32_t& expected, int32_t& read);
    // Auto-reset; set when a frame begins and as each piece of its body arrives.
    static plat::Event& ProgressEvent();

    // Used by the frame reader.
    static void BeginFrame(int32_t bodyLength);
    static void AddBytes(int32_t count);
    static void EndFrame();
};
