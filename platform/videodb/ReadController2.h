// The base of the second-generation read controllers: moves through the frames of a store (or a
// folder of boxes) by time, by frame id or frame by frame, over the cameras selected, and hands
// out each frame as a new CVFrame2 the caller owns.
//
// MoveFrame's command word is built from these bits:
//   0x10      key frames only
//   0x10000   position by the time given
//   0x20000   forward (the default)          0x40000  backward
//   0x80000   only the camera given (0-15), whatever the camera selection
//   0x100000  position at the frame whose id is given: its camera and time, exactly; after a
//             frame was handed out, the one of that frame's run (from it in the direction given)
//   0x200000  position anew at the time given (with or without 0x10000)
//   0x400000  read the frame (every move reads it)
//   0x800000  the time stands for its whole minute: a backward search from it takes in the
//             minute's last hundredth
// Without 0x10000, 0x200000 and 0x100000 a move steps from the last frame handed out. Answers:
// 0 with a frame; 2405 nothing where a position was asked for; 2404 no further frame; 2501 no
// camera selected; 3101 a search ended by SearchStop(1) (until SearchStop(0)); 1003 a missing
// argument; 1004 before Create.
#pragma once

#include "platform/videodb/BoxSet.h"

#include <atomic>
#include <memory>
#include <string>

class CConstitutionData2;
class CSIBoxFrameID;
class CTotalIndexManager2;
class CVFrame2;
class CVIFManager;
class CVTime;

inline constexpr long RC_KEY_ONLY = 0x10;
inline constexpr long RC_BY_TIME = 0x10000;
inline constexpr long RC_FORWARD = 0x20000;
inline constexpr long RC_BACKWARD = 0x40000;
inline constexpr long RC_ONE_CAMERA = 0x80000;
inline constexpr long RC_FROM_ID = 0x100000;
inline constexpr long RC_SEARCH = 0x200000;
inline constexpr long RC_READ = 0x400000;
inline constexpr long RC_WHOLE_MINUTE = 0x800000;

class CReadController2 {
public:
    CReadController2();
    CReadController2(const CReadController2&) = delete;
    CReadController2& operator=(const CReadController2&) = delete;
    virtual ~CReadController2();

    // Lets go of the store; the controller then answers 1004 until created again.
    virtual long Destroy();

    long MoveFrame(long flags, CVTime& time, long camera, CSIBoxFrameID* id, CVFrame2** frame);
    // 1 ends a search in progress and refuses moves (3101); 0 allows them again.
    long SearchStop(int stop);
    // Bit n: camera n. Later moves return only those cameras.
    long SetCameraSelect(long mask);
    long GetConstitutionData(CConstitutionData2** data);
    long GetIndexManager(CTotalIndexManager2** index);
    // Bit d - 1 of mask for every day d of day's local month (the site's zone) with frames.
    long GetMonthInDay(CVTime& day, int* mask);
    // The first and last frame times; boxes and frames receive how many boxes hold frames and
    // how many frames there are. 0, or 2405 when there is nothing.
    long GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames);
    // The cameras of the frames from a time on, whatever the camera selection: bit n for camera
    // n. At most frames frames are looked at, so a long store answers in bounded time, and no
    // frame's data is read. 0, 2405 when no frame lies at or after the time, 3101 after
    // SearchStop(1), 1004 before Create.
    long GetRecordedCameras(CVTime& from, long frames, long* mask);

    bool IsCreated() const { return m_bCreated; }

protected:
    // Over a store whose objects the caller keeps.
    long CreateOnStore(CConstitutionData2* data, CTotalIndexManager2* index, CVIFManager* site);
    // Over a folder: a store with Box.lst (and its index files, when present) when useList is
    // set and the folder has one, else every box file found in the folder.
    long CreateOnFolder(const char* folder, const GUID* site, CVIFManager* siteInfo, bool useList);

private:
    long ReadCurrent(CVFrame2** frame);

    bool m_bCreated = false;
    CConstitutionData2* m_pData = nullptr;
    CTotalIndexManager2* m_pIndex = nullptr;
    std::unique_ptr<CConstitutionData2> m_ownData;
    std::unique_ptr<CTotalIndexManager2> m_ownIndex;
    CVIFManager* m_pSite = nullptr;
    vdb::BoxSet m_boxes;
    vdb::BoxSet::Position m_position;
    bool m_bPositioned = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<uint32_t> m_nCameraMask{0xFFFF};
};
