// Synthetic grey pictures for the detector tests: a flat level, small deterministic noise and
// bright squares, packed with one or more bytes per pixel.
#pragma once

#include <cstdint>
#include <vector>

struct SyntheticPicture {
    int width;
    int height;
    int bpp;
    std::vector<uint8_t> bytes;

    SyntheticPicture(int w, int h, int bytesPerPixel = 1, uint8_t level = 100)
        : width(w), height(h), bpp(bytesPerPixel), bytes(static_cast<size_t>(w) * h * bytesPerPixel, level) {}

    uint8_t& At(int x, int y) { return bytes[(static_cast<size_t>(y) * width + x) * bpp]; }
    const uint8_t* Data() const { return bytes.data(); }

    // Adds noise of -2..2 that depends on the position and the seed only.
    SyntheticPicture& Noise(int seed) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = static_cast<uint8_t>(At(x, y) + ((x * 7 + y * 13 + seed * 3) % 5) - 2);
        return *this;
    }
    SyntheticPicture& Square(int left, int top, int size, uint8_t level = 220) {
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x)
                At(x, y) = level;
        return *this;
    }
};
