/*
 * Copies the eight header words; a null source leaves them unchanged.
 */
#include "platform/storerecords/SIhBoxFileFrame.h"

#include <cstring>

long CSIhBoxFileFrame::Convert(const tagBOX_FILE_FRAMEHDR* source) {
    if (source)
        std::memcpy(dwWords, source->dwWords, sizeof(dwWords));
    return 0;
}
