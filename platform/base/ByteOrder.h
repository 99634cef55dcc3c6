// Little-endian numbers inside byte buffers: records, stored values and wire words keep the
// Windows byte order, whatever this machine's. Nothing here assumes alignment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

inline uint16_t ReadLe16(const void* at) {
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t ReadLe32(const void* at) {
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The four bytes of a value, lowest first.
inline std::array<uint8_t, 4> Le32Bytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

inline void WriteLe32(void* at, uint32_t value) {
    const auto bytes = Le32Bytes(value);
    auto* b = static_cast<uint8_t*>(at);
    for (size_t i = 0; i < bytes.size(); ++i)
        b[i] = bytes[i];
}

} // namespace plat
