// The names of the PTZ receiver models a site's hardware setup numbers per camera. The client
// never speaks their protocols; the hardware setup page only shows the name.
#pragma once

#include <string>

// Receiver numbers run 0..81; numbers without a name (1, 11, 69, 75, above 81) give "".
inline constexpr int kPtzReceiverCount = 82;

// The display name of a receiver number. Row 0 depends on the skin's variant number (the skin
// record's style: 100 for the default skin): 4 and 14 have receivers of their own.
void GetPtzReceiverName(int number, std::string& name, int skinVariant);
