// The byte forms in which the class library's archive stores counts and strings, so that values
// stored as archived containers (registry binary values) keep their layout. All numbers are
// little-endian.
//
// Count of a container: a 16-bit count below 0xFFFF; from 0xFFFF on, the 16-bit escape 0xFFFF
// followed by the 32-bit count.
// String: its byte length, then its bytes (no terminator). A length below 0xFF is one byte; a
// longer one is the byte 0xFF followed by a 16-bit length below 0xFFFE; a longer one still is 0xFF,
// the 16-bit escape 0xFFFF and a 32-bit length. The 16-bit value 0xFFFE is never a length: readers
// of this format take it as the mark of a wide-character string, which this client never writes,
// and a string carrying it is refused on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArchiveBytes {
public:
    // An archive for storing into an empty buffer.
    CArchiveBytes() = default;
    // An archive for loading from bytes (copied).
    CArchiveBytes(const void* data, size_t size);

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDWord(uint32_t value);
    void WriteBytes(const void* data, size_t size);
    void WriteCount(uint32_t count);
    void WriteString(std::string_view text);

    // Each reader answers false, and consumes nothing, when the bytes left are too few or hold a
    // form that is not valid.
    bool ReadByte(uint8_t& value);
    bool ReadWord(uint16_t& value);
    bool ReadDWord(uint32_t& value);
    bool ReadBytes(void* data, size_t size);
    bool ReadCount(uint32_t& count);
    bool ReadString(std::string& text);

    const std::vector<uint8_t>& GetData() const { return m_data; }
    size_t GetRemaining() const { return m_data.size() - m_pos; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
    bool m_storing = true;
};
