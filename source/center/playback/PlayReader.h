// The reader of a local playback thread: one of the engine's read controllers behind the calls
// the thread makes, so the thread's logic is one implementation for every local source and tests
// can put a scripted reader in its place.
#pragma once

#include "platform/videodb/ReadController2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"

#include <memory>

class CSIBoxFrameID;
class CVFrame2;
class CVTime;

class IPlayReader {
public:
    virtual ~IPlayReader() = default;
    virtual long MoveFrame(long flags, CVTime& time, long camera, CSIBoxFrameID* id, CVFrame2** frame) = 0;
    virtual long SearchStop(int stop) = 0;
    virtual long SetCameraSelect(long mask) = 0;
    // The controller's month mask.
    virtual long GetMonthInDay(CVTime& day, int* mask) = 0;
    // The store's index manager's month mask of a kind; 1004 without an index manager.
    virtual long SearchMonthInDate(CVTime& day, long kind, int* mask) = 0;
    virtual long GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames) = 0;
    // The cameras of the frames from a time on, at most frames of them looked at.
    virtual long GetRecordedCameras(CVTime& from, long frames, long* mask) = 0;
    virtual long Destroy() = 0;
};

// A read controller of the engine as a reader; the controller is made and created by the caller.
template <typename Controller> class CControllerReader : public IPlayReader {
public:
    Controller& Get() { return m_controller; }

    long MoveFrame(long flags, CVTime& time, long camera, CSIBoxFrameID* id, CVFrame2** frame) override {
        return m_controller.MoveFrame(flags, time, camera, id, frame);
    }
    long SearchStop(int stop) override { return m_controller.SearchStop(stop); }
    long SetCameraSelect(long mask) override { return m_controller.SetCameraSelect(mask); }
    long GetMonthInDay(CVTime& day, int* mask) override { return m_controller.GetMonthInDay(day, mask); }
    long SearchMonthInDate(CVTime& day, long kind, int* mask) override {
        CTotalIndexManager2* index = nullptr;
        if (m_controller.GetIndexManager(&index) != VDB_OK || !index)
            return VDB_ERR_NOT_OPEN;
        return index->SearchMonthInDate(day, kind, mask);
    }
    long GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames) override {
        return m_controller.GetTimeZone(first, last, boxes, frames);
    }
    long GetRecordedCameras(CVTime& from, long frames, long* mask) override {
        return m_controller.GetRecordedCameras(from, frames, mask);
    }
    long Destroy() override { return m_controller.Destroy(); }

private:
    Controller m_controller;
};
