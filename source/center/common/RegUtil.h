// Small registry helpers of the application shell, over the settings store.
#pragma once

#include "platform/base/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>

// The string value, read into a 255-byte buffer: empty when the key or value is missing or the
// value (with its terminator) does not fit. The value's type is not examined.
std::string RegReadString(plat::Hive root, std::string_view keyPath, std::string_view valueName);

// Writes text as a string value (with its terminator), creating the key when missing. Failures
// are ignored.
void RegWriteString(plat::Hive root, std::string_view keyPath, std::string_view valueName,
                    std::string_view text);

// True when the installed text-data manager is its enterprise edition: the value "QTX" of the
// classes-root key named by string 65096 reads exactly "TRUE".
bool IsQtxEnterprise();

// Stores the preset touring time (decimal) as "PresetTouring Time" of software\zer4\Settings.
void SavePresetTouringTime(int32_t time);

// Whether the system is of the Windows NT family. This station runs no Windows; it answers as the
// NT family, the newer of the two kinds its callers tell apart.
bool IsWindowsNT();
