/*
 * Holds one 24-bit picture and replaces it only as a whole. Both ways of filling it build the new
 * picture in a local buffer and move it into the fields last, so a refusal leaves the old one in
 * place. Width, height, stride and pixels must change together, because the pixel lookup computes
 * its address from them.
 */
#include "platform/imaging/Dib.h"

#include "platform/imaging/BmpReader.h"

#include <cstring>
#include <utility>

CDib::CDib() = default;

CDib::~CDib() = default;

SIZE CDib::GetDimensions() const {
    return {m_width, m_height};
}

DWORD CDib::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Rows are stored bottom first: with a height of 10, y = 0 reads stored row 9.
    const BYTE* p =
        m_bits.data() + static_cast<size_t>(m_stride) * (m_height - 1 - y) + 3 * static_cast<size_t>(x);
    return static_cast<DWORD>(p[2]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[0]) << 16;
}

int CDib::ReadFromMemory(const void* data, size_t size) {
    plat::BmpPicture picture;
    const int result = plat::ReadBmp(static_cast<const uint8_t*>(data), size, picture);
    if (result == plat::kBmpOk)
        TakePicture(std::move(picture));
    return result;
}

void CDib::TakePicture(plat::BmpPicture&& picture) {
    m_width = picture.width;
    m_height = picture.height;
    m_stride = picture.stride;
    m_bits = std::move(picture.bits);
}

void CDib::Empty() {
    m_width = m_height = m_stride = 0;
    m_bits.clear();
    // Clearing alone would keep the allocation.
    m_bits.shrink_to_fit();
}

bool CDib::TakePacked(const BYTE* rows, int width, int height) {
    if (!rows || width <= 0 || height <= 0 || width > plat::kBmpMaxSide || height > plat::kBmpMaxSide ||
        static_cast<int64_t>(width) * height > plat::kBmpMaxPixels)
        return false;
    const size_t packed = static_cast<size_t>(width) * 3;
    // Rounded up to a multiple of 4: a width of 5 gives 15 packed bytes and a stride of 16.
    const size_t stride = (packed + 3) & ~size_t{3};
    std::vector<BYTE> bits(stride * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(bits.data() + stride * row, rows + packed * row, packed);
    m_width = width;
    m_height = height;
    m_stride = static_cast<int>(stride);
    m_bits = std::move(bits);
    return true;
}
