/*
 * Writes first-generation frames, whole or in parts, through the shared writer base; a box must be
 * loaded before Write.
 */
#include "platform/videodb/BoxManagerWriter.h"

#include "platform/storerecords/VFrame.h"

long CBoxManagerWriter::LoadBox(const char* path, long indexSize, long dataSize, long mode,
                                tagBOX_FILE_INDEXHDR* index, tagBOX_FILE_FRAMEHDR* frame) {
    if (mode != vdb::kLoadNew && mode != vdb::kLoadContinue)
        return VDB_ERR_BAD_ARGUMENT;
    return LoadCore(path, indexSize, dataSize, mode, index, frame);
}

long CBoxManagerWriter::Write(CVFrame* frame) {
    return WriteWhole(frame);
}

long CBoxManagerWriter::Write(tagFRAMEGROUP* group) {
    return WriteGroup(group);
}

long CBoxManagerWriter::Recovery(long* lastFrame) {
    uint32_t seconds = 0, hundredths = 0;
    const long repaired = RecoverBox(seconds, hundredths);
    // Only the first time word goes out; it is 0 when the box holds no sound frame.
    if (lastFrame)
        *lastFrame = static_cast<long>(seconds);
    // Also 0 when the recovery itself failed, so 0 does not prove the box sound.
    return repaired;
}
