// The main window and its viewers as the live view's Qt-free classes reach them. The main window
// implements ILiveViewOwner: what the live view reads of the client options and the skin, on the
// user-interface thread. The popup viewer manager implements ILiveMosaicViewers (and
// ILivePictureSink); the multi-site control implements ILiveFlowControl (LiveFlowControl.h of the
// session), through which the decode thread and the sessions pause and resume the sites. The mosaic's state
// is the live view's own (MosaicState.h).
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/session/LiveFlowControl.h"

#include <cstdint>

class CRequestedLiveMasks;

// The cameras of the mosaic as the viewers show them (user-interface thread only).
class ILiveMosaicViewers {
public:
    virtual ~ILiveMosaicViewers() = default;
    // cellMask: bit k = mosaic cell k is in use.
    virtual void SetCameras(uint16_t cellMask) = 0;
    // A camera (0..15) of the current site joined or left the mosaic.
    virtual void AddCamera(int camera) = 0;
    virtual void RemoveCamera(int camera) = 0;
    // Shows one cell alone in the rectangle (main-window client coordinates).
    virtual void ShowOneCamera(int cell, const RECT& rect) = 0;
};

class ILiveViewOwner {
public:
    virtual ~ILiveViewOwner() = default;

    // Per site slot the cameras last asked of that site (the live view part's).
    virtual CRequestedLiveMasks& GetRequestedLiveMasks() = 0;
    // The client options' display mode: 1 makes the decoders give output type 201, else 202. Read
    // when the decode thread starts.
    virtual long GetDisplayMode() const = 0;

    // The client options choose popup viewers (16 cell holders in one frame) over one display window.
    virtual bool IsPopupViewerMode() const = 0;
    // The skin's video area (left, top, right, bottom in main-window client coordinates).
    virtual RECT GetVideoArea() const = 0;

    virtual ILiveMosaicViewers* GetMosaicViewers() = 0;
};
