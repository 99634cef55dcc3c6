// The JPEG work of the own codec (KCodecFormat.h), kept apart from the codec classes because
// libjpeg reports errors by a long jump: nothing with a destructor lives in the functions that
// call it.
#pragma once

#include "platform/codec/PictureConvert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::codec {

// Planes of a picture with the padding that JPEG's MCU rows need (rows and columns replicated
// from the picture's edge when encoding).
struct KPlanes {
    int width = 0;
    int height = 0;
    int chromaShift = 0; // 1 for 4:2:0
    int yStride = 0;
    int yRows = 0;
    int cStride = 0;
    int cRows = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;

    // Sizes the planes for a width x height picture; false for a size no codec takes.
    bool Allocate(int w, int h, int shift);
    PlanarView View() const;
    PlanarTarget Target();
    // Copies the picture's last column and row into the padding.
    void ReplicateEdges();
};

// Codes the planes into a JPEG; appends it to out. false when libjpeg refused.
bool KJpegEncode(const KPlanes& planes, int quality, std::vector<uint8_t>& out);
// Decodes a JPEG that must be exactly width x height with the sampling of chromaShift into
// planes (allocated here). false for any disagreement or damage.
bool KJpegDecode(const uint8_t* jpeg, size_t length, int width, int height, int chromaShift, KPlanes& planes);

} // namespace plat::codec
