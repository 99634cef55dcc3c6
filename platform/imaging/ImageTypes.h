// Picture sizes and rectangles as the imaging library and its callers pass them: the station's one
// SIZE and RECT (8 and 16 bytes, right and bottom edges excluded) under the names the callers use.
#pragma once

#include "platform/base/WinTypes.h"

using IMGSIZE = SIZE;
using IMGRECT = RECT;
