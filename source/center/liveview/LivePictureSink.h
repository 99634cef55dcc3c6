// Where the live decode thread hands its pictures: the popup viewer manager, which passes each to
// the display window or to the cell holder of its cell. The decode thread calls ShowFrame on its
// own thread, so an implementation only copies the picture into state of its own under its lock
// and posts the repaint (or any relayout the picture calls for) to the user-interface thread; it
// never touches a widget there and never waits for the user-interface thread, since the thread's
// owner waits for the decode thread to end on that thread.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

class CVFrame2;

// One decoded live picture as the decode thread hands it on.
struct CLivePicture {
    const BYTE* pixels = nullptr; // the decoder's picture: valid only during the call
    long size = 0;                // bytes at pixels
    // When set, the buffer that holds pixels (size bytes at its start): a sink that keeps the
    // picture may swap it with a buffer of its own instead of copying it; the decoder then
    // decodes into the buffer it got back, whatever its size.
    std::vector<BYTE>* buffer = nullptr;
    long width = 0;
    long height = 0;
    long outputType = 0;             // 201 or 202: packed YUV 4:2:2 (YUY2), top-down rows
    const CVFrame2* frame = nullptr; // the frame it was decoded from (camera, time, flags)
    SYSTEMTIME localTime{};          // the frame's time on the site's wall clock
};

class ILivePictureSink {
public:
    virtual ~ILivePictureSink() = default;
    // key: site slot x 100 + mosaic cell slot (0..15).
    virtual void ShowFrame(int key, const CLivePicture& picture) = 0;
};
