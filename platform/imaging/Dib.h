// The client's device-independent bitmap: one picture of 24 bits per pixel, blue first, rows
// bottom-up and padded to 4 bytes, as a BMP file holds it. It only holds pixels; the window layer
// draws it (CDC::StretchDib, CDC::DrawDib), so the class stays usable without a window.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {
struct BmpPicture;
}

class CDib {
public:
    CDib();
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Width and height in pixels; both 0 while the bitmap holds no picture.
    SIZE GetDimensions() const;
    bool IsEmpty() const { return m_width == 0; }
    // The pixel rows (bottom row first) and the bytes from one row to the next; null when empty.
    const BYTE* GetBits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    BYTE* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    int GetStride() const { return m_stride; }
    int GetBitCount() const { return 24; }
    // The colour at (x, y), y counted from the top, as 0x00BBGGRR; 0 outside the picture.
    DWORD GetPixel(int x, int y) const;

    // Takes the BMP file held in memory; a refused file leaves the picture as it was. Answers
    // plat::kBmpOk or the reason of the refusal (platform/imaging/BmpReader.h).
    int ReadFromMemory(const void* data, size_t size);
    // Drops the picture.
    void Empty();

protected:
    // Takes a picture of packed rows (3 bytes a pixel, bottom row first, no padding); false, with
    // the picture held before kept, for a size that is not positive or too large.
    bool TakePacked(const BYTE* rows, int width, int height);

    // Takes the pixels of a picture that was read.
    void TakePicture(plat::BmpPicture&& picture);

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<BYTE> m_bits;
};
