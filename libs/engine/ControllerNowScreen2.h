// The live picture of a site: raw pictures are encoded through the encode managers and the
// frames kept in a latest-frame queue (240 frames), from which a viewer takes them oldest first.
// A full queue drops the new frame. One thread drives the controller; it has no lock.
#pragma once

#include "libs/engine/BufferNowScreen.h"
#include "libs/engine/WriteController2.h"

class CVFrame2;

class CControllerNowScreen2 : public CWriteController2 {
public:
    static constexpr long kQueueFrames = 240;

    CControllerNowScreen2();
    ~CControllerNowScreen2() override;

    // 0, or 2201 when the encode managers cannot be made. The box list is not used.
    long Create(CConstitutionData2* boxList) override;
    // Releases the queued frames, then the encode managers. 0.
    long Destroy() override;
    // The picture's record is cleared of its sensor and motion masks, its two recorder words and
    // its record word, and is built as a frame. 0, 1802 (no manager for the camera), 1803
    // (encoding failed). A frame the full queue refuses is dropped without error.
    long SetFrame(tagWriteControllerFrame* frame);
    // Hands out the oldest queued frame, which then belongs to the caller; null when none. 0, or
    // 1005 without an out-pointer.
    long GetFrame(CVFrame2** out);

private:
    CBufferNowScreen2 m_Queue;
};
