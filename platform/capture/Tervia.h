// Tervia, the capture board's library of common functions, imported by ordinal; named here by
// role with the ordinal each answers to.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace tervia {

enum Ordinal : uint8_t {
    kOrdCopySupported = 4,
    kOrdCopy = 5,
    kOrdSetup = 6,
};

// 1 when Copy may be used.
int IsCopySupported();
// Copies like a memory copy (the regions must not overlap).
void Copy(void* destination, const void* source, DWORD bytes);
// Tells the library where the first two chips' picture areas lie.
void Setup(BYTE* chipBase0, BYTE* chipBase1, DWORD value);

} // namespace tervia
