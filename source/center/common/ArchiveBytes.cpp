/*
 * Builds and parses a byte buffer of little-endian numbers, counts and length-prefixed strings.
 * Writers append to the end of the buffer, the wider ones passing through the narrower ones down
 * to single bytes. Readers all end in ReadBytes, which checks the bytes left and moves the read
 * position. Values carry no type tags, so they must be read in the order in which they were
 * written.
 */
#include "source/center/common/ArchiveBytes.h"

#include "platform/base/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint16_t kCountEscape = 0xFFFF;
constexpr uint8_t kShortLengthEscape = 0xFF;
constexpr uint16_t kWideStringMark = 0xFFFE;
constexpr uint16_t kLengthEscape = 0xFFFF;

} // namespace

CArchiveBytes::CArchiveBytes(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), m_storing(false) {}

void CArchiveBytes::WriteByte(uint8_t value) {
    m_data.push_back(value);
}

void CArchiveBytes::WriteWord(uint16_t value) {
    WriteByte(static_cast<uint8_t>(value));
    WriteByte(static_cast<uint8_t>(value >> 8));
}

// Low word first, and WriteWord puts its low byte first: 0x12345678 is stored as 78 56 34 12.
void CArchiveBytes::WriteDWord(uint32_t value) {
    WriteWord(static_cast<uint16_t>(value));
    WriteWord(static_cast<uint16_t>(value >> 16));
}

void CArchiveBytes::WriteBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
}

void CArchiveBytes::WriteCount(uint32_t count) {
    // The escape value itself must take the long form: 65534 is stored as FE FF, but 65535 as FF
    // FF FF FF 00 00.
    if (count < kCountEscape) {
        WriteWord(static_cast<uint16_t>(count));
    } else {
        WriteWord(kCountEscape);
        WriteDWord(count);
    }
}

void CArchiveBytes::WriteString(std::string_view text) {
    const size_t length = text.size();
    if (length < kShortLengthEscape) {
        WriteByte(static_cast<uint8_t>(length));
    } else if (length < kWideStringMark) {
        // A text of 300 bytes starts with FF 2C 01.
        WriteByte(kShortLengthEscape);
        WriteWord(static_cast<uint16_t>(length));
    } else {
        WriteByte(kShortLengthEscape);
        WriteWord(kLengthEscape);
        WriteDWord(static_cast<uint32_t>(length));
    }
    WriteBytes(text.data(), length);
}

bool CArchiveBytes::ReadBytes(void* data, size_t size) {
    // Comparing with the bytes left, rather than adding size to the position, cannot overflow on a
    // huge size.
    if (GetRemaining() < size)
        return false;
    if (size != 0)
        std::memcpy(data, m_data.data() + m_pos, size);
    m_pos += size;
    return true;
}

bool CArchiveBytes::ReadByte(uint8_t& value) {
    return ReadBytes(&value, 1);
}

bool CArchiveBytes::ReadWord(uint16_t& value) {
    uint8_t bytes[2];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    value = plat::ReadLe16(bytes);
    return true;
}

bool CArchiveBytes::ReadDWord(uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    value = plat::ReadLe32(bytes);
    return true;
}

bool CArchiveBytes::ReadCount(uint32_t& count) {
    // The escape may be read before the 32-bit count proves cut short; going back to start then
    // leaves nothing consumed.
    const size_t start = m_pos;
    uint16_t shortCount = 0;
    if (!ReadWord(shortCount))
        return false;
    if (shortCount != kCountEscape) {
        count = shortCount;
        return true;
    }
    if (!ReadDWord(count)) {
        m_pos = start;
        return false;
    }
    return true;
}

bool CArchiveBytes::ReadString(std::string& text) {
    const size_t start = m_pos;
    uint32_t length = 0;
    uint8_t shortLength = 0;
    bool ok = ReadByte(shortLength);
    if (ok && shortLength < kShortLengthEscape) {
        length = shortLength;
    } else if (ok) {
        uint16_t wordLength = 0;
        ok = ReadWord(wordLength);
        if (ok && wordLength == kLengthEscape)
            ok = ReadDWord(length);
        else if (ok && wordLength == kWideStringMark)
            ok = false;
        else
            length = wordLength;
    }
    // The length is checked before the text is assigned, so a damaged length neither reads past
    // the buffer nor changes text.
    if (!ok || GetRemaining() < length) {
        m_pos = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), length);
    m_pos += length;
    return true;
}
