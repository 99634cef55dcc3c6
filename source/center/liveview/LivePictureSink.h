// Where the live decode thread's workers hand their pictures: the popup viewer manager, which
// puts each straight into the cell that shows it (the display window's cell in single-window mode,
// the cell holder of the popup frame), whose state feeds the video surface's cell.
//
// ShowFrame runs on the decode workers' threads, not under the site context lock. The calls for
// one mosaic cell never overlap and come in the order of the cell's frame times, though two of
// them may come from different threads (the workers' lock orders them); the calls for different
// cells may run at the same time, so state the cells share needs a lock of its own. A site may
// close during a call: the sink reads no slot table (g_apSiteStore, g_apSiteSession,
// g_pCurSession) without holding SiteContextLock across the read and its use, and takes the
// site's masks and camera titles from the picture. An implementation copies or swaps the picture
// into state of its own and posts the repaint (or any relayout the picture calls for) to the
// user-interface thread; it never touches a widget there and never waits for the user-interface
// thread, since the thread's owner waits for the decode thread to end on that thread. Every call
// has returned once the decode thread's Exit or Stop returns.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/common/CellPicture.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

class CSiteSetupStore;

// The camera titles and kind bytes of a site's hardware setup as its store held them when the
// frame was taken, so that a sink reads no setup store per picture.
struct LiveCameraTitles {
    static constexpr int kCameras = 16;
    static constexpr size_t kNameSize = 14; // a title: 14 bytes, up to the first NUL
    bool loaded = false;                    // the site's hardware setup was loaded
    std::array<char, kCameras * kNameSize> names{};
    std::array<BYTE, kCameras> kinds{};

    // A copy of the store's titles (loaded false when it has no hardware setup).
    static LiveCameraTitles From(const CSiteSetupStore& store);
    // The camera's (0..15) title and kind byte; false when none is loaded or the camera is outside.
    bool Get(int camera, std::string& title, BYTE& kind) const;
};
