// CVTools, the Tools library's small helpers that the programs call; here only the registry
// write, carried by the settings store.
#pragma once

#include "platform/base/Settings.h"

#include <string_view>

class CVTools {
public:
    // Writes a string value under root\path, creating the key (and its parents) when missing.
    // Answers the store's status (plat::kRegOk on success, a registry error code otherwise).
    static long SetRegValue(plat::Hive root, std::string_view path, std::string_view valueName,
                            std::string_view text);
};
