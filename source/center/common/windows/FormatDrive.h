// Formatting of a drive through the system's format dialog, steered without the user. The
// dialog and its steering existed for the Windows families 1 (98), 2 (2000) and 3 (XP) only;
// this station reports none of them (COSV answers the unknown system), so nothing is formatted
// and the call answers 0.
#pragma once

class CFormatDrive {
public:
    // 1 once the format dialog has closed; 0 when the system family has no format dialog.
    static int FormatDrive(const char* drive, int formatType);

private:
    static int s_bStarted;
    static int s_nFormatType;
};
