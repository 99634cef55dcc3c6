/*
 * Answers the library's support query and setup call from the simulated board, and does the
 * copying itself with memcpy.
 */
#include "platform/capture/Tervia.h"

#include "platform/capture/SimBoard.h"

#include <cstring>

namespace tervia {

int IsCopySupported() {
    return plat::capture::SimBoard::Instance().TerviaCopySupported();
}

void Copy(void* destination, const void* source, DWORD bytes) {
    // Null pointers or a zero length make the call do nothing.
    if (!destination || !source || bytes == 0)
        return;
    std::memcpy(destination, source, bytes);
}

void Setup(BYTE* chipBase0, BYTE* chipBase1, DWORD value) {
    plat::capture::SimBoard::Instance().TerviaSetupCall(chipBase0, chipBase1, value);
}

} // namespace tervia
