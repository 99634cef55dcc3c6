// Test support: the live view's mosaic state as a test sets it through its operations, back at its
// program-start state (mosaic off, no cells, no search layout, live overlay, no popup frame, no
// dropped camera, no pending zoom, no search cell text) when the guard is made and again when it
// goes, so no case sees another's.
#pragma once

#include "source/center/liveview/MosaicState.h"

namespace testing_liveview {

class ScopedMosaicState {
public:
    ScopedMosaicState() { g_MosaicState.Reset(); }
    ~ScopedMosaicState() { g_MosaicState.Reset(); }
    ScopedMosaicState(const ScopedMosaicState&) = delete;
    ScopedMosaicState& operator=(const ScopedMosaicState&) = delete;
};

} // namespace testing_liveview
