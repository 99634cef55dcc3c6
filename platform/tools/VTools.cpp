#include "platform/tools/VTools.h"

#include <exception>

long CVTools::SetRegValue(plat::Hive root, std::string_view path, std::string_view valueName,
                          std::string_view text) {
    // SetString creates the key when missing and stores the text with its terminating zero, as
    // the registry keeps a string value. Nothing may be thrown across the library boundary.
    try {
        return plat::Settings::SetString(root, path, valueName, text);
    } catch (const std::exception&) {
        return plat::kRegAccessDenied;
    }
}
