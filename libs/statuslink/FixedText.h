// Texts in fixed fields of records: read with their bound (a full field has no terminating zero),
// written cut to the field and zero-filled behind.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace osprane {

template <size_t N> std::string ReadField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Cuts the text to the field; zero-fills the rest. With terminate, one byte is kept for the zero.
template <size_t N> void WriteField(char (&field)[N], std::string_view text, bool terminate = true) {
    const size_t room = terminate ? N - 1 : N;
    const size_t count = text.size() < room ? text.size() : room;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), count);
}

} // namespace osprane
