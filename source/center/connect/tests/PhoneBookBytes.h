// The phone book's bytes laid out by hand, as the dBase III format has them: the header of a
// CODE (7), PHONE (20), NAME (40), PASSWORD (numeric 5) table and its 73-byte records.
#pragma once

#include <cstdint>
#include <string>

namespace phone_book_bytes {

inline std::string Descriptor(const std::string& name, char type, int length) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(length);
    return d;
}

// Dated 2024-03-05.
inline std::string Header(uint32_t count, int codeWidth = 7) {
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124;
    h[2] = 3;
    h[3] = 5;
    h[4] = static_cast<char>(count & 0xFF);
    h[5] = static_cast<char>(count >> 8);
    h[8] = static_cast<char>(161);
    h[10] = static_cast<char>(66 + codeWidth);
    h += Descriptor("CODE", 'C', codeWidth) + Descriptor("PHONE", 'C', 20) + Descriptor("NAME", 'C', 40) +
         Descriptor("PASSWORD", 'N', 5);
    h.push_back('\x0D');
    return h;
}

inline std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

inline std::string Record(const std::string& code, const std::string& phone, const std::string& name,
                          const std::string& password, char flag = ' ', size_t codeWidth = 7) {
    return std::string(1, flag) + Padded(code, codeWidth) + Padded(phone, 20) + Padded(name, 40) +
           std::string(5 - password.size(), ' ') + password;
}

} // namespace phone_book_bytes
