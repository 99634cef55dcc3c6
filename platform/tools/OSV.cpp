#include "platform/tools/OSV.h"

// COSV answers inline; this unit keeps the class beside the library's other services.
static_assert(COSV::kUnknownSystem != 1 && COSV::kUnknownSystem != 2 && COSV::kUnknownSystem != 3);
