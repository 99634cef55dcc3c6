/*
 * Binds the ring to a concrete frame type: Create hands it the frame's size and a matching release
 * function, and Delete turns the untyped item back into a frame.
 */
#include "libs/engine/BufferNowScreen.h"

#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"

namespace {

void DeleteFrame(CVFrame* frame) {
    delete frame;
}

void DeleteFrame(CVFrame2* frame) {
    frame->Destroy();
    delete frame;
}

// The overload chosen by Frame gives second-generation frames their Destroy before the delete.
template <typename Frame> void FreeItem(void* item) {
    DeleteFrame(static_cast<Frame*>(item));
}

} // namespace

template <typename Frame> long CBufferNowScreenOf<Frame>::Create(long maximum) {
    return CBufferBase::Create(maximum, sizeof(Frame), FreeItem<Frame>);
}

template <typename Frame> long CBufferNowScreenOf<Frame>::Delete(Frame** frame) {
    if (!IsCreated())
        return BUF_ERR_NOT_CREATED;
    if (!frame)
        return BUF_ERR_NULL;
    void* item = nullptr;
    const long rc = RemoveLast(&item);
    if (rc == BUF_OK)
        *frame = static_cast<Frame*>(item);
    return rc;
}

// The template bodies are visible only here, so each frame type used elsewhere must be
// instantiated here.
template class CBufferNowScreenOf<CVFrame>;
template class CBufferNowScreenOf<CVFrame2>;
