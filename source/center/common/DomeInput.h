// The dome-controller input as the live view's windows feed it: mouse PTZ in the display window and
// in the popup viewer frame sends its dome packets here one byte at a time. The main window hands
// both windows the same input (the dome receiver once it has one); a test records the bytes.
#pragma once

#include "platform/base/WinTypes.h"

class IDomeInput {
public:
    virtual ~IDomeInput() = default;
    // flag: 1 for bytes of a mouse PTZ packet.
    virtual void OnDomeByte(BYTE value, int flag) = 0;
};
