// Codec types, picture formats and frame types of the codec layer.
//
// Codec types (the codec byte of every stored frame header):
//   101  the system's own codec, first kind: each picture is one baseline JPEG of the packed
//        YUV 4:2:2 picture with its chroma kept at 4:2:2 (full horizontal chroma pairs).
//   121  the system's own codec, second kind: the same, with the chroma halved vertically as
//        well (4:2:0 inside the JPEG), about a quarter smaller at the same quality; meant for
//        the low-bandwidth now-screen stores. The decoder gives 4:2:2 pictures in both cases.
//   151  H.263 through libavcodec ("h263" for the standard sizes, "h263p" for all others).
// Every frame of codec 101 and 121 is a key frame (frame type 1) and decodes on its own; H.263
// gives key frames (1) and dependent frames (3) that need the pictures before them.
//
// Picture formats handed to and given by the codecs (output types of the decoders):
//   201, 202  packed YUV 4:2:2 in YUY2 byte order (Y0 U Y1 V for each pixel pair), top-down rows
//             of 2 x width bytes without padding, ITU-R BT.601 studio range. 202 is what every
//             stored-video consumer asks for; 201 is the form the live overlay path and the AVI
//             maker ask for, and both read it as packed YUV 4:2:2, so it is the same picture.
//   203       24-bit colour, bytes blue, green, red per pixel, top-down rows of 3 x width bytes
//             without padding (BT.601 conversion).
// Encoders take packed YUV 4:2:2 (YUY2) pictures of the size they were initialised for.
#pragma once

#include <cstdint>

namespace plat::codec {

inline constexpr long kCodecOwnFirst = 101;  // own codec, 4:2:2 JPEG pictures
inline constexpr long kCodecOwnSecond = 121; // own codec, 4:2:0 JPEG pictures
inline constexpr long kCodecH263 = 151;      // H.263

inline constexpr long kOutputYuy2Overlay = 201; // packed YUV 4:2:2, as 202
inline constexpr long kOutputYuy2 = 202;        // packed YUV 4:2:2 (the default)
inline constexpr long kOutputBgr24 = 203;       // 24-bit blue, green, red

inline constexpr int kFrameKey = 1;       // a picture that decodes on its own
inline constexpr int kFrameDependent = 3; // a picture that needs the pictures before it

inline constexpr int kEncodeKey = 1;    // encode mode: make a key frame
inline constexpr int kEncodeChoice = 2; // encode mode: the encoder chooses (dependent when it can)

inline constexpr int kInputYuy2 = 1; // the one input form of the encoders: packed YUV 4:2:2

inline constexpr long kScanProgressive = 1001; // scan setting: whole frames
inline constexpr long kScanInterlaced = 1002;  // scan setting: frames woven from two fields

// Picture limits of every codec here: even widths (pixel pairs), sizes up to 4096 x 4096.
inline constexpr int kMaxPictureSide = 4096;

// Bytes of a picture of the output type, or 0 for a type that is not one of the three.
inline long PictureBytes(long outputType, int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    if (outputType == kOutputYuy2 || outputType == kOutputYuy2Overlay)
        return static_cast<long>(width) * height * 2;
    if (outputType == kOutputBgr24)
        return static_cast<long>(width) * height * 3;
    return 0;
}

// True for a size that every codec here accepts.
inline bool IsCodecPictureSize(int width, int height) {
    return width >= 2 && height >= 2 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           (width % 2) == 0;
}

} // namespace plat::codec
