// Helpers of the video store tests: hex fixtures, a record's bytes, a scoped TZ.
#pragma once

#include "testing/ScopedEnv.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace store_test {

using Bytes = std::vector<uint8_t>;

// Hex digits with any spaces between them.
inline Bytes Hex(std::string_view text) {
    Bytes out;
    // The first digit of a pair waits here, and -1 means none is waiting. For "2A", high becomes 2
    // and the next digit gives 2 * 16 + 10 = 42.
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ')
            continue;
        else
            throw std::invalid_argument("not a hex digit");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

// Copies the memory as it lies, padding included, so a record must have its unused bytes cleared
// to compare equal to a fixture.
template <class T> Bytes BytesOf(const T& record) {
    Bytes out(sizeof(T));
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}

template <class T> T RecordOf(const Bytes& bytes) {
    T record;
    // Checked before the copy, which would otherwise read past the fixture or leave part of the
    // record unfilled.
    if (bytes.size() != sizeof(T))
        throw std::invalid_argument("fixture size differs from the record");
    std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof(T));
    return record;
}

// Writes in the machine's byte order; the caller keeps offset + 4 within the size of bytes.
inline void PutWord(Bytes& bytes, size_t offset, uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

// This machine's zone for the life of the object.
using testing_support::ScopedTimeZone;

inline constexpr const char* kZoneUTC = "UTC0";
// POSIX zone strings count hours west of UTC, so CET-1 is UTC+1. M3.5.0 is the last Sunday of
// March, and /3 sets the change at 03:00.
inline constexpr const char* kZoneCET = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kZoneJST = "JST-9";
inline constexpr const char* kZoneEST = "EST5EDT,M3.2.0,M11.1.0";

} // namespace store_test
