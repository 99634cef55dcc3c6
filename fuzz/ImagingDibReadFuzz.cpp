// A BMP file as the image folder or a peer may hold it: a file that is taken must give a picture
// within the limits whose every row can be walked; a refused one must leave the bitmap as it was.
#include "platform/imaging/BmpReader.h"
#include "platform/imaging/Dib.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so that a read past the file meets the sanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    CDib dib;
    const int result = dib.ReadFromMemory(bytes.data(), bytes.size());
    const SIZE dims = dib.GetDimensions();
    if (result != plat::kBmpOk) {
        if (dims.cx != 0 || dims.cy != 0 || dib.GetBits())
            std::abort();
        return 0;
    }
    if (dims.cx <= 0 || dims.cy <= 0 || dims.cx > plat::kBmpMaxSide || dims.cy > plat::kBmpMaxSide ||
        dib.GetStride() < 3 * dims.cx || dib.GetStride() % 4 != 0)
        std::abort();
    uint32_t sum = 0;
    for (int y = 0; y < dims.cy; ++y)
        for (int x = 0; x < dims.cx; ++x)
            sum += dib.GetPixel(x, y);
    const BYTE* last = dib.GetBits() + static_cast<size_t>(dib.GetStride()) * dims.cy - 1;
    sum += *last;
    return sum == 0xFFFFFFFF ? 1 : 0;
}
