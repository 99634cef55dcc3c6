// Result codes of the AVI layer. 0 is success.
#pragma once

namespace plat::media {

inline constexpr long kMediaOk = 0;
inline constexpr long kMediaNoCompressor = 4101;      // no compressor of that name, or no encoder for it here
inline constexpr long kMediaCompressorRefused = 4102; // the encoder does not take pictures of that size
inline constexpr long kMediaFileNotCreated = 4103;    // the AVI file could not be created
inline constexpr long kMediaWriteFailed = 4104;       // a picture or block could not be compressed or written
inline constexpr long kMediaBadArgument = 4105;       // no source, or a size outside the layer's limits
inline constexpr long kMediaNotRunning = 4106;        // run or stop without a built graph

// Pictures go through the layer as 24-bit rows of blue, green, red, top-down, without padding;
// larger sizes than this are refused.
inline constexpr int kMaxPictureWidth = 768;
inline constexpr int kMaxPictureHeight = 576;

} // namespace plat::media
