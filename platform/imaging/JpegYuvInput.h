// Packed YUV 4:2:2 input for JPEG compression. Our libjpeg is the system's and cannot take packed
// rows itself, so each packed row (two pixels in four bytes sharing one Cb and one Cr) is expanded
// into a full-width Y Cb Cr row, which the library takes as YCbCr input and subsamples on its own.
// The byte order of the packed rows is a switch of the process, as it always was; so is the
// holder of a stored 622-byte JPEG header.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdio>

// The packed rows' byte order: true (the start) when the luma bytes sit at even positions
// (Y0 U Y1 V ...), false when at odd positions (U Y0 V Y1 ...).
void JC_YDataIsEvenIndex(bool evenIndex);
bool JC_IsYDataEvenIndex();

// Splits width pixels of one packed row into the three component rows (each width bytes): the
// pair's chroma repeated for both of its pixels. With an odd width the last pixel has only its two
// bytes: its luma and the chroma byte it carries, and the other chroma of the pair before it
// (neutral 128 in a one-pixel row).
void PackedRowToComponents(const BYTE* packed, int width, BYTE* y, BYTE* cb, BYTE* cr);
// The same into one interleaved Y Cb Cr row of 3 x width bytes, as YCbCr input is fed.
void PackedRowToYCbCr(const BYTE* packed, int width, BYTE* ycbcr);

// The stored header block.
inline constexpr size_t kJpegHeaderSize = 622;
// The block, null until allocated.
BYTE* JpegHeaderData();
// Allocates the block when it is not yet allocated (zeroed).
void JpegHeaderAlloc();
// Frees the block and clears the pointer; harmless when there is none.
void JpegHeaderFree();
// Allocates the block when needed and reads 622 bytes of the stream into it: true only when all
// 622 came. A short read leaves the block allocated.
bool JpegHeaderRead(FILE* stream);
