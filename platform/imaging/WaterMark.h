// The watermark of stored video frames and saved pictures: a 16-byte mark that proves the bytes
// it was made for unchanged. The mark is a keyed hash of the bytes (HMAC-SHA-256, its first 16
// bytes). The key is the station's, never a constant of the program: the binary value
// "WaterMarkKey" of HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\Halcyra in the settings store (binary, or a
// text). When the value is missing the first mark made draws 32 random bytes and stores them
// there, so every program of the station marks and checks with the same key; a checker elsewhere
// needs a copy of that value. A value that is there but empty is never replaced: nothing is
// marked until it is mended.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <vector>

class CWaterMark {
public:
    static constexpr long kMarkSize = 16;

    CWaterMark();
    CWaterMark(const CWaterMark&) = delete;
    CWaterMark& operator=(const CWaterMark&) = delete;
    virtual ~CWaterMark();

    // Makes the mark of length bytes of data: the object then holds it (GetMarkData) and, when
    // out is given, copies it there (16 bytes). The data is left as it is. FALSE, and the held
    // mark zeroed, for no data or when the station's key can be neither read nor made.
    BOOL MkWaterMark_Image(BYTE* data, long length, BYTE* out);
    // TRUE when mark (16 bytes) is the mark of length bytes of data under the station's key.
    BOOL ChkWaterMark_Image(const BYTE* data, long length, const BYTE* mark);
    // The 16 bytes of the last mark made.
    const BYTE* GetMarkData() const { return m_byMark; }
    BYTE* GetMarkData() { return m_byMark; }

    // Where the key lives in the settings store.
    static constexpr const char* kKeyPath = "SOFTWARE\\ZER4\\Halcyra";
    static constexpr const char* kKeyName = "WaterMarkKey";

private:
    bool LoadKey();
    bool MakeMark(const BYTE* data, long length, uint8_t* out);

    BYTE m_byMark[kMarkSize] = {}; // first, as the recorder's frame groups point at it
    std::vector<uint8_t> m_key;    // read from the settings store at the first mark
};
