#include "source/center/shell/StationFlags.h"

#include "platform/base/Settings.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Opens the key for reading and, when it is missing, makes it (an empty key), as the installer
// would have; then reads the value as a 32-bit number. Nothing when the value is missing or is
// not four bytes long.
std::optional<uint32_t> ReadFlag(const char* name) {
    if (!plat::Settings::KeyExists(plat::Hive::LocalMachine, kStationFlagsKey))
        plat::Settings::CreateKey(plat::Hive::LocalMachine, kStationFlagsKey);
    plat::RegValue value;
    if (plat::Settings::QueryValue(plat::Hive::LocalMachine, kStationFlagsKey, name, value) != plat::kRegOk)
        return std::nullopt;
    if (value.data.size() != sizeof(uint32_t))
        return std::nullopt;
    uint32_t number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    return number;
}

constexpr std::array kOemCodes{OEM_201, OEM_202, OEM_203, OEM_204};

} // namespace

int GetOemType() {
    const auto value = ReadFlag("COemType");
    if (!value)
        return OEM_DEFAULT;
    const auto code = static_cast<int32_t>(*value);
    for (int known : kOemCodes)
        if (code == known)
            return code;
    return OEM_DEFAULT;
}

int IsLiteType() {
    const auto value = ReadFlag("CLiteType");
    return value && *value != 0 ? 1 : 0;
}

int IsCentralStation() {
    const auto value = ReadFlag("CentralStation");
    return value && *value == 1 ? 1 : 0;
}
