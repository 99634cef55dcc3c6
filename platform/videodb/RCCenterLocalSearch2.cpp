/*
 * Opens a folder by its box files alone, ignoring any Box.lst.
 */
#include "platform/videodb/RCCenterLocalSearch2.h"

long CRCCenterLocalSearch2::Create(const char* folder, CVIFManager* siteInfo) {
    return CreateOnFolder(folder, nullptr, siteInfo, false);
}
