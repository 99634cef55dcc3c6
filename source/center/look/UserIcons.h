// The icon the users page shows beside each user: one file per OEM variant, drawn at build time
// into the artwork folder (the client's working folder), where the page loads it by name.
#pragma once

#include <array>

struct USER_ICON_FILE {
    int oemCode;
    const char* fileName;
};
inline constexpr std::array<USER_ICON_FILE, 5> kUserIconFiles{{
    {0, "dizude.ico"},
    {201, "dizude-TORVEL.ico"},
    {202, "dizude-yelta.ico"},
    {203, "ZEQ-dizude.ico"},
    {204, "dizude-SV.ico"},
}};

// The icon file of a variant; the default variant's for a code the table lacks.
inline const char* UserIconFileName(int oemCode) {
    for (const USER_ICON_FILE& file : kUserIconFiles)
        if (file.oemCode == oemCode)
            return file.fileName;
    return kUserIconFiles[0].fileName;
}
