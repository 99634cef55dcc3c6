// Named parameters of a service-channel text part: each key, a blank and its value in double
// quotes, pairs separated by single blanks. Blanks, quotes, line feeds and the backtick itself are
// escaped with a backtick so that keys and values may hold any byte. Not locked: one thread uses an
// instance at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTextParams {
public:
    // Replaces the value of an existing key in its place, else appends the pair; 1.
    int SetValue(std::string_view key, std::string_view value);
    // SetValue with the number written as "%u".
    int SetUInt(std::string_view key, uint32_t value);
    // True and the value when the key is present (keys compare exactly, byte by byte).
    bool GetValue(std::string_view key, std::string& value) const;
    // True and the value read as a decimal integer (leading blanks, an optional sign, the digits
    // that follow; 0 when there are none; clamped to the 32-bit range) when the key is present.
    bool GetInt(std::string_view key, int32_t& value) const;
    void RemoveAll() { m_pairs.clear(); }
    int GetCount() const { return static_cast<int>(m_pairs.size()); }

    // Writes the text form; 1. An empty collection gives an empty text.
    int ToText(std::string& text) const;
    // Replaces the contents with the pairs read from the text; 1, or 0 with the collection left
    // empty when the text is empty or not of the form ToText writes.
    int FromText(std::string_view text);

    static std::string Escape(std::string_view text);
    static std::string Unescape(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> m_pairs; // in insertion order
};
