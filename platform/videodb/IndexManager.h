// Makes the four time-index files of a first-generation store (tagTimeIndex records).
#pragma once

#include "platform/base/WinTypes.h"

class CIndexManager {
public:
    static long Create(const char* folder, const GUID* site, long indexId, long timeIndexSize,
                       long otherIndexSize);
};
