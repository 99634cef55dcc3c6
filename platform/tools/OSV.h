// Operating-system version as the programs ask for it. They branch on the Windows family
// (1 Windows 98, 2 Windows 2000, 3 Windows XP); this system answers a value outside that set,
// so every caller takes its "unknown system" path.
#pragma once

class COSV {
public:
    static constexpr int kUnknownSystem = 0;
    static int GetVersion() { return kUnknownSystem; }
};
