// A decoded picture on its way to the cell that shows it, and the sink that takes it: the live
// decode workers and the play threads hand their pictures to the same sink (the live view's
// viewers), so both roads end in the same cell state without a copy into another type. The
// sink's rules for threads and ownership are those of the live picture sink (LivePictureSink.h).
#pragma once

#include "platform/base/WinTypes.h"

#include <compare>
#include <cstdint>
#include <vector>

class CVFrame2;
struct LiveCameraTitles;

// Where a picture goes: the site slot it came from and its mosaic cell slot (0..15). A played
// picture has no site (-1) and its camera as the cell.
struct LiveCellSlot {
    int site = -1;
    int cell = 0;
    auto operator<=>(const LiveCellSlot&) const = default;
};

// What a played picture carries beside its pixels, as its play thread saw it when it showed the
// picture: its watermark state (0 proven, 1 broken, anything else none: not checked, or a live
// picture) and whether its camera's sound plays forward with it. The cells paint these marks from
// the picture (the watermark's only while the watermark option is on).
struct PlayedMarks {
    int watermark = -1;
    bool audioPlays = false;
};

// One decoded picture as the live decode thread or a play thread hands it on.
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
    // The site's camera titles when the frame was taken (valid during the call); null for a
    // picture that brings none (playback), whose sink asks the site's store.
    const LiveCameraTitles* titles = nullptr;
    PlayedMarks played;
};

class ILivePictureSink {
public:
    virtual ~ILivePictureSink() = default;
    virtual void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) = 0;
};
