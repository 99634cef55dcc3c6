#include "platform/imaging/YUVBrightness.h"

#include <algorithm>
#include <array>
#include <cstring>

bool AdjustYuvBrightness(const BYTE* src, BYTE* dst, int width, int height, int level) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (level == 0) {
        if (src != dst)
            std::memmove(dst, src, pixels * 2);
        return true;
    }
    // One table per call: the luma of every pixel goes through it, the chroma byte beside it
    // is copied.
    std::array<BYTE, 256> luma{};
    const long delta = 40L * level;
    for (int v = 0; v < 256; ++v)
        luma[static_cast<size_t>(v)] = static_cast<BYTE>(std::clamp<long>(v + delta, 0, 255));
    for (size_t i = 0; i < pixels; ++i) {
        dst[2 * i] = luma[src[2 * i]];
        dst[2 * i + 1] = src[2 * i + 1];
    }
    return true;
}
