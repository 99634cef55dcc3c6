/*
 * Writes second-generation frames through the shared writer base, which adds the image block when
 * a group comes in parts.
 */
#include "platform/videodb/BoxManagerWriter2.h"

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"

long CBoxManagerWriter2::LoadBox(const char* path, long indexSize, long dataSize, long mode,
                                 CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame, CVIFManager* /*site*/) {
    // Reading is refused here: a writer either starts the box anew or continues it.
    if (mode != vdb::kLoadNew && mode != vdb::kLoadContinue)
        return VDB_ERR_BAD_ARGUMENT;
    return LoadCore(path, indexSize, dataSize, mode, index, frame);
}

long CBoxManagerWriter2::Write(CVFrame2* frame) {
    return WriteWhole(frame);
}

long CBoxManagerWriter2::Write(tagFRAMEGROUP2* group) {
    return WriteGroup(group);
}

long CBoxManagerWriter2::Recovery(CVTime* lastFrame) {
    uint32_t day = 0, cspd = 0;
    const long repaired = RecoverBox(day, cspd);
    // Both time words go into the result, which is set even when nothing was repaired.
    if (lastFrame)
        *lastFrame = CVTime(static_cast<int32_t>(day), static_cast<int32_t>(cspd));
    return repaired;
}
