/*
 * Encodes camera pictures into frames and queues them for a reader. SetFrame finds the camera's
 * encode manager, lets it encode and offers the result to the queue; GetFrame takes the oldest
 * frame out, which the caller then owns.
 */
#include "libs/engine/ControllerNowScreen2.h"

#include "libs/engine/BufferCodes.h"
#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/VFrame2.h"

CControllerNowScreen2::CControllerNowScreen2() = default;

CControllerNowScreen2::~CControllerNowScreen2() {
    CControllerNowScreen2::Destroy();
}

long CControllerNowScreen2::Create(CConstitutionData2* boxList) {
    if (CWriteController2::Create(boxList) != WR_OK)
        return WR_ERR_CONTROLLER;
    m_Queue.Create(kQueueFrames);
    return WR_OK;
}

long CControllerNowScreen2::Destroy() {
    m_Queue.Destroy();
    return CWriteController2::Destroy();
}

long CControllerNowScreen2::SetFrame(tagWriteControllerFrame* f) {
    if (!f)
        return WR_ERR_BAD_ARGUMENT;
    CWriteEncodeManager2* manager = GetEncodeManager(f->lCamera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    // These fields are overwritten in the caller's own record.
    f->dwSensor = 0;
    f->dwMotion = 0;
    f->dwUser1 = 0;
    f->dwUser2 = 0;
    f->lRecord = 0;
    f->lMakeFrame = 1;
    if (manager->SetFrame(f) != WR_OK)
        return WR_ERR_ENCODE;
    // Only one side may own the frame. If the queue refuses it, the manager clears it and SetFrame
    // still returns WR_OK.
    if (m_Queue.Insert(manager->GetCompressedKFrameData()) == BUF_OK)
        manager->DetachKFrame(); // the queue owns it now
    else
        manager->ClearKFrame();
    return WR_OK;
}

long CControllerNowScreen2::GetFrame(CVFrame2** out) {
    if (!out)
        return BUF_ERR_NULL;
    *out = nullptr; // an empty queue hands out nothing, never a stale pointer
    // The queue's result is not passed on; an empty queue shows only as a null pointer.
    m_Queue.Delete(out);
    return WR_OK;
}
