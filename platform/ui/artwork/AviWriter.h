// Writes a silent clip as an AVI file of uncompressed 24-bit frames, the form the animation
// control plays: the busy clips and other animations of the artwork are made with it.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace artwork {

// The bytes of an AVI file holding the frames (all of the first frame's size) at frameMs each.
std::vector<uint8_t> MakeAviClip(const std::vector<QImage>& frames, uint32_t frameMs);

} // namespace artwork
