// Packed YUV 4:2:2 (YUY2) scaled to any size and converted to 32-bit colour in one pass, for the
// video surface's live pictures: bilinear in both directions (the positions of pixel centres, as
// the surface's former two-step path placed them), the colour of BT.601 studio-range video, rows
// written as B, G, R, 255 (QImage::Format_RGB32 on this little-endian system). Vertical blending
// runs on the packed rows, so each output row needs one horizontal pass; chroma is interpolated at
// half the output width and shared by each pixel pair, as 4:2:2 and 4:2:0 video shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

class Yuy2Scaler {
public:
    // Scales the picture (srcWidth even, rows srcStride bytes apart) into dst (dstWidth x
    // dstHeight pixels, rows dstStride bytes apart). FALSE, with nothing written, for an empty or
    // odd-width source or an empty destination.
    bool Convert(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                 int dstWidth, int dstHeight);

private:
    // Taps of the output columns (or pixel pairs, or rows): the byte offset of the first source
    // sample in a packed row (for rows: the source row) and the next sample's weight in 1/256.
    struct Taps {
        std::vector<int32_t> offset;
        std::vector<int32_t> weight;
    };
    void Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
    void PrepareGroups();

    int m_srcWidth = 0, m_srcHeight = 0, m_dstWidth = 0, m_dstHeight = 0;
    Taps m_luma, m_chroma, m_rows;
    // The columns of whole blocks of eight output pixels in vector steps, when the processor has
    // them and each block's taps lie close enough together (a picture shrunk to no less than half
    // its width): per group of four luma columns and of two chroma pairs, the byte offset its
    // taps are read from, the byte picks that spread them into 16-bit samples, and their weights.
    struct Groups {
        std::vector<int32_t> offset;
        std::vector<uint8_t> picks;   // 16 a group
        std::vector<int16_t> weights; // 8 a group
    };
    // Fills groups of perGroup taps, each read at the byte offsets given (pairs of samples
    // weighed together); false when a group's taps do not fit one read.
    static bool FillGroups(const Taps& taps, size_t perGroup, std::span<const int> bytes, size_t groups,
                           Groups& out);

    bool m_vector = false;
    int m_blocks = 0;
    Groups m_lumaGroups, m_chromaGroups;
    // One output row's work: the blended packed row (padded so a tap at the right edge reads
    // inside it), then luma in 1/256 and the chroma terms of each pixel.
    std::vector<uint8_t> m_packed;
    std::vector<int32_t> m_y, m_r, m_g, m_b;
};

} // namespace ui
