// Writes second-generation frames into one box. LoadBox modes: 1 a new or reused box with the
// headers given (its old frames are cut off), 5 continue after the box's last sound frame.
// Frames go to the data file as they come; the index follows in small groups. SetFileHeader(.., 1)
// commits in the background, Flush and CloseBox at once. A power cut loses at most the frames
// since the last commit, and a process ending mid-write at most the frame in hand; Recovery finds
// the last sound frame either way. The calls both generations share are in BoxManagerCommon.h.
#pragma once

#include "platform/videodb/BoxManagerBase2.h"
#include "platform/videodb/FrameGroup.h"

class CVFrame2;
class CVIFManager;
class CVTime;

class CBoxManagerWriter2 : public vdb::BoxWriterCommon<CBoxManagerBase2> {
public:
    long LoadBox(const char* path, long indexSize, long dataSize, long mode, CSIhBoxFileIndex* index,
                 CSIhBoxFileFrame* frame, CVIFManager* site);
    // 0, or 1004 (no box), 2603 / 2604 (the box is full), 2609 (the frame fails its checks),
    // 2605 (the disk refused the write).
    long Write(CVFrame2* frame);
    long Write(tagFRAMEGROUP2* group);
    // After LoadBox mode 5: repairs a box that was not closed cleanly. Answers non-zero when it
    // repaired; lastFrame receives the last sound frame's time (day 0 when the box holds none).
    long Recovery(CVTime* lastFrame);
};
