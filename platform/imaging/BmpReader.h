// Reading of BMP files into 24-bit pictures. Every field of the file header and the info header is
// checked, against the others and against the file's length, before a pixel is touched: a file
// that fails any check is refused as a whole with the reason, and nothing of it is kept.
//
// Taken: info headers of 40, 52, 56, 108 and 124 bytes; 1, 4 and 8 bits through a palette; 16 bits
// as 5-5-5 or through bit masks; 24 bits; 32 bits as blue, green, red and a spare byte or through
// bit masks; rows bottom-up or (negative height) top-down. Refused: run-length and embedded
// JPEG or PNG pictures, the 12-byte header of the oldest files, and any picture larger than the
// limits below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace plat {

// Why a BMP file was refused; kBmpOk for a file that was read.
enum BmpResult : int {
    kBmpOk = 0,
    kBmpCannotOpen = 1,      // the file is missing or cannot be read
    kBmpTooShort = 2,        // shorter than its headers, masks or palette
    kBmpBadType = 3,         // does not start with "BM"
    kBmpBadFileSize = 4,     // the size in the file header is below the headers or beyond the file
    kBmpBadReserved = 5,     // a reserved field is not zero
    kBmpBadHeaderSize = 6,   // an info header of a size not taken
    kBmpBadDimensions = 7,   // width not positive, height zero, or beyond the limits
    kBmpBadPlanes = 8,       // planes other than 1
    kBmpBadBitCount = 9,     // bits per pixel other than 1, 4, 8, 16, 24, 32
    kBmpBadCompression = 10, // anything but plain rows, or bit masks with 16 or 32 bits
    kBmpBadMasks = 11,       // a colour mask empty, broken, overlapping or wider than the pixel
    kBmpBadImageSize = 12,   // the image size field is below the rows' size or beyond the file
    kBmpBadResolution = 13,  // negative pixels per metre
    kBmpBadPalette = 14,     // more colours used or important than the bit count allows
    kBmpBadOffset = 15,      // pixels start inside the headers or palette, or beyond the file
    kBmpTruncated = 16,      // the rows end beyond the file
    kBmpBadProfile = 17,     // a colour profile that lies outside the file
    kBmpBadPixel = 18,       // a pixel names a colour beyond the palette
    kBmpTooLarge = 19,       // a file longer than any picture taken could need
};

// The largest picture taken: no side over 16384 pixels and no more than 32 M pixels (96 MB once
// read), whatever the file claims.
inline constexpr int kBmpMaxSide = 16384;
inline constexpr int64_t kBmpMaxPixels = 32LL * 1024 * 1024;
inline constexpr uintmax_t kBmpMaxFileBytes = 256ULL * 1024 * 1024;

// A picture as read: 24 bits per pixel, blue first, rows bottom-up and padded to 4 bytes.
struct BmpPicture {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    std::vector<uint8_t> bits;
};

// Reads a BMP file held in memory. On any refusal out is left as it was.
int ReadBmp(const uint8_t* data, size_t size, BmpPicture& out);
// Reads a BMP file from disk (the path as given; the caller resolves it).
int ReadBmpFile(const std::filesystem::path& path, BmpPicture& out);

} // namespace plat
