// Where the live decode thread's workers hand their pictures: the popup viewer manager, which
// passes each to the display window or to the cell holder of its cell.
//
// ShowFrame runs on the decode workers' threads, not under the site context lock. The calls for
// one mosaic cell never overlap and come in the order of the cell's frame times, though two of
// them may come from different threads (the workers' lock orders them); the calls for different
// cells may run at the same time, so state the cells share needs a lock of its own. A site may
// close during a call: the sink reads no slot table (g_apSiteStore, g_apSiteSession,
// g_pCurSession) without holding SiteContextLock across the read and its use, and takes the
// site's masks from the picture. An implementation copies or swaps the picture into state of its
// own and posts the repaint (or any relayout the picture calls for) to the user-interface thread;
// it never touches a widget there and never waits for the user-interface thread, since the
// thread's owner waits for the decode thread to end on that thread. Every call has returned once
// the decode thread's Exit or Stop returns.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <vector>

class CVFrame2;

// One decoded live picture as the decode thread hands it on.
struct CLivePicture {
    const BYTE* pixels = nullptr; // the decoder's picture: valid only during the call
    long size = 0;                // bytes at pixels
    // When set, the cell's own buffer that holds pixels (size bytes at its start): a sink that
    // keeps the picture may swap it with a buffer of its own instead of copying it; the cell's
    // decoder then decodes into the buffer it got back, whatever its size.
    std::vector<BYTE>* buffer = nullptr;
    long width = 0;
    long height = 0;
    long outputType = 0;             // 201 or 202: packed YUV 4:2:2 (YUY2), top-down rows
    const CVFrame2* frame = nullptr; // the frame it was decoded from (camera, time, flags)
    SYSTEMTIME localTime{};          // the frame's time on the site's wall clock
    // The site's selected cameras and its mosaic cells (its setup store's masks) when the frame
    // was taken.
    uint16_t siteCameraMask = 0;
    uint16_t siteCellMask = 0;
};

class ILivePictureSink {
public:
    virtual ~ILivePictureSink() = default;
    // key: site slot x 100 + mosaic cell slot (0..15).
    virtual void ShowFrame(int key, const CLivePicture& picture) = 0;
};
