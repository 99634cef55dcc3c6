// Test support: the live view's mosaic state as a test sets it through its operations, back at its
// program-start state (mosaic off, no cells, no search layout, live overlay, no popup frame, no
// dropped camera, no pending zoom, no search cell text) before every test of a program that
// includes this header and after it, and within a test when a guard is made and again when it
// goes.
#pragma once

#include "source/center/liveview/MosaicState.h"
#include "testing/ProgramState.h"

namespace testing_liveview {

inline const bool kMosaicStateResetBetweenTests =
    testing_support::ResetBetweenTests([] { g_MosaicState.Reset(); });

class ScopedMosaicState {
public:
    ScopedMosaicState() { g_MosaicState.Reset(); }
    ~ScopedMosaicState() { g_MosaicState.Reset(); }
    ScopedMosaicState(const ScopedMosaicState&) = delete;
    ScopedMosaicState& operator=(const ScopedMosaicState&) = delete;
};

} // namespace testing_liveview
