// Reads the headers and the last frame's index of a first-generation box without changing it
// (LoadBox mode 2), as the writer does before it reuses a box.
#pragma once

#include "platform/videodb/BoxManagerBase.h"

class CBoxManagerLocalWriteReader : public CBoxManagerBase {
public:
    // mode must be 2.
    long LoadBox(const char* path, long mode);
    // The index header of the box's last sound frame; 2405 when the box holds none.
    long GetLastIndex(tagBOX_INDEX* index);
};
