// The capability record a site answers 830 with (831, 84 bytes): int32 fields, little-endian, the
// capture unit count at 4, the frames a second the units share at 8 and each unit's type code
// from 12 (the first unit's code is the site's capture unit code, 0x81002003 for the unit whose
// pictures are 360 pixels wide). The other fields are zero.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace fakesite {

inline constexpr size_t kCapabilitiesSize = 84;
inline constexpr uint32_t kUnit360Code = 0x81002003u;

struct CaptureUnitsRecord {
    int32_t units = 1;
    int32_t budget = 30;                           // 0: the site coordinates nothing; 1: not by hand
    std::initializer_list<uint32_t> types{0x2002}; // one code per unit, as many as fit
};

inline std::array<uint8_t, kCapabilitiesSize> SiteCapabilities(const CaptureUnitsRecord& record) {
    std::array<uint8_t, kCapabilitiesSize> bytes{};
    const auto put = [&](size_t at, uint32_t value) {
        if (at + 4 <= bytes.size())
            std::memcpy(bytes.data() + at, &value, 4);
    };
    put(4, static_cast<uint32_t>(record.units));
    put(8, static_cast<uint32_t>(record.budget));
    size_t at = 12;
    for (uint32_t type : record.types) {
        put(at, type);
        at += 4;
    }
    return bytes;
}

} // namespace fakesite
