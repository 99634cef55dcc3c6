// The box list of a first-generation store (Box.lst in the store folder); what both generations
// share is in ConstitutionCommon.h.
#pragma once

#include "platform/videodb/ConstitutionCommon.h"

class CTotalIndexManager;

class CConstitutionData : public vdb::ConstitutionCommon {
public:
    CConstitutionData() = default;

    // Opens the list of folder. mode 2 (a store that grows box by box) makes the list from the
    // folder's box files when it is missing or damaged, an empty one when there are none; any
    // other mode needs the list. The two texts and the last two
    // numbers are reserved. When boxes are deleted their records leave index (may be null).
    virtual long Open(const GUID* site, const char* name, const char* text, const char* folder,
                      CTotalIndexManager* index, long mode, long reserved1, long reserved2);
    ~CConstitutionData() override;
};
