// The current site as the main window and its parts read it: whether its session is connected,
// its model (and a model's cameras) and what its hardware setup installs. Plain reads of the
// current session and its store (SiteContext.h), on the window's thread.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

class CSiteSetupStore;

namespace currentsite {

bool IsSessionConnected();
// The site's model word; the store's initial model without a site.
int SiteModel();
// Cameras whose hardware byte has a low nibble (bit n: camera n + 1); of the store given, or of
// the current site's.
WORD PresentCameraMask();
WORD PresentCameraMask(const CSiteSetupStore* store);
bool IsSensorInstalled(int index); // 0-15
bool IsOutputInstalled(int index); // 0-15
bool HasSixteenOutputs();
bool HasSixteenOutputs(const CSiteSetupStore* store);
// The full camera mask of a site model (the All button latches at it).
uint16_t ModelCameraMask(int model);

} // namespace currentsite
