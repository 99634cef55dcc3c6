/*
 * Widens a time-index entry, turning its camera bytes into bit words; a null source leaves the
 * entry untouched.
 */
#include "platform/storerecords/SITimeIndex.h"

#include <cstring>

long CSITimeIndex::Convert(const tagTimeIndex* source, const CVIFManager* site) {
    if (!source)
        return 0;
    dwBoxID = source->dwBoxID;
    dwLead = source->dwLead;
    FrameID.Convert(&source->FrameID, site);
    // A non-zero byte 5 gives word 5 the value 32.
    for (int n = 0; n < 16; ++n)
        dwCamera[n] = source->byCamera[n] != 0 ? (1u << n) : 0u;
    std::memset(byReserved, 0, sizeof(byReserved));
    return 0;
}
