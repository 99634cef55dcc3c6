// Test pictures for the codec tests: smooth packed YUV 4:2:2 scenes with a moving block, and
// the peak signal-to-noise ratio between two pictures.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace codec_test {

// A w x h YUY2 picture: luma and chroma ramps, soft waves and a bright block moving with t.
inline std::vector<uint8_t> MakePicture(int w, int h, int t) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 2);
    const int bx = (t * 7) % (w > 32 ? w - 32 : 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 2) {
            uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 2];
            for (int k = 0; k < 2; ++k) {
                const int xx = x + k;
                double luma = 60 + 100.0 * xx / w + 30 * std::sin((xx + 3 * t) * 0.05) * std::cos(y * 0.07);
                if (xx >= bx && xx < bx + 32 && y >= h / 3 && y < h / 3 + 32)
                    luma = 220;
                px[2 * k] = static_cast<uint8_t>(std::lround(luma));
            }
            px[1] = static_cast<uint8_t>(96 + 64 * y / h);  // U
            px[3] = static_cast<uint8_t>(160 - 64 * x / w); // V
        }
    }
    return p;
}

// PSNR in dB over all bytes of two equal-sized pictures (99 for identical pictures).
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / sum);
}

} // namespace codec_test
