/*
 * Turns pixel rows into a JPEG held in a string. The two public functions differ only in row
 * stride, row filler and colour space; both go through Run, which checks the size and owns the row
 * buffer, and on to Compress, which feeds libjpeg one scanline at a time. A library error jumps
 * back into Compress and comes out as a false answer.
 */
#include "platform/imaging/JpegWrite.h"

#include "platform/imaging/JpegYuvInput.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace imaging {
namespace {

// pub must stay the first member: the library hands back only a pointer to it, which OnWriteError
// casts to the whole struct to reach jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void OnWriteError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Replaces the library's default, which prints messages to stderr.
extern "C" void OnWriteOutput(j_common_ptr) {}

using RowFill = void (*)(const BYTE* src, int width, BYTE* row);

void CopyRgbRow(const BYTE* src, int width, BYTE* row) {
    std::copy(src, src + 3 * static_cast<size_t>(width), row);
}

// Nothing with a destructor is made between setjmp and the end: the library leaves by a long
// jump on errors. The caller owns the row buffer.
bool Compress(const BYTE* pixels, size_t srcRow, RowFill fill, J_COLOR_SPACE space, int width, int height,
              int quality, BYTE* row, unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnWriteError;
    err.pub.output_message = OnWriteOutput;
    // Armed before jpeg_create_compress, since creating the compressor can already raise an error.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = space;
    // Chooses its defaults from in_color_space, so that must be set first, and would overwrite a
    // quality set earlier.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(pixels + srcRow * cinfo.next_scanline, width, row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool Run(const BYTE* pixels, size_t srcRow, RowFill fill, J_COLOR_SPACE space, int width, int height,
         int quality, std::string& out) {
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    std::vector<BYTE> row(3 * static_cast<size_t>(width));
    // Given a null buffer, jpeg_mem_dest allocates its own with malloc, and destroying the
    // compressor does not release it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(pixels, srcRow, fill, space, width, height, quality, row.data(), &buffer, &size);
    // out is assigned only on success; a failed call leaves its earlier content.
    if (ok && buffer)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return ok && !out.empty();
}

} // namespace

bool CompressRgbJpeg(const BYTE* rgb, int width, int height, int quality, std::string& out) {
    return Run(rgb, 3 * static_cast<size_t>(width), CopyRgbRow, JCS_RGB, width, height, quality, out);
}

// The byte order switch is read again for each row, so it must not change during a compression.
bool CompressPackedYuvJpeg(const BYTE* yuv, int width, int height, int quality, std::string& out) {
    // A packed row of an odd width still takes whole pairs' room.
    const size_t srcRow = 2 * static_cast<size_t>(width);
    return Run(yuv, srcRow, PackedRowToYCbCr, JCS_YCbCr, width, height, quality, out);
}

} // namespace imaging
