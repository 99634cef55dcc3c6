#include "source/center/common/UnknownSoundFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace unknownsound {

std::string FileBytes(const Setting& setting) {
    std::string bytes(kFileBytes, '\0');
    std::memcpy(bytes.data(), setting.path.data(), std::min(setting.path.size(), kPathBytes - 1));
    bytes[kPathBytes] = static_cast<char>(std::clamp(setting.seconds, 0, 255));
    return bytes;
}

bool Read(const std::filesystem::path& file, Setting& setting) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // The earlier path's field, which the file's bytes overwrite from its start.
    char field[kPathBytes] = {};
    std::memcpy(field, setting.path.data(), std::min(setting.path.size(), kPathBytes - 1));
    char bytes[kFileBytes] = {};
    in.read(bytes, sizeof bytes);
    const auto got = static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
    std::memcpy(field, bytes, std::min(got, kPathBytes));
    // The field ends in its NUL: a damaged field without one gives no more of the path than the
    // writer puts there, so the path shown is the path written back.
    setting.path.assign(field, strnlen(field, kPathBytes - 1));
    if (got == kFileBytes)
        setting.seconds = static_cast<unsigned char>(bytes[kPathBytes]);
    return true;
}

} // namespace unknownsound
