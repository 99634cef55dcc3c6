/*
 * Codes planar YCbCr pictures as JPEG data and decodes them again through libjpeg's raw-data
 * calls, which take and give planes already subsampled. To encode, a caller allocates the planes,
 * fills them through Target, pads them with ReplicateEdges and then calls KJpegEncode; KJpegDecode
 * allocates the planes itself. Both directions walk the picture one MCU row at a time, with
 * FillRows pointing libjpeg straight into the planes. A libjpeg error jumps back into CompressRaw
 * or DecompressRaw, which release the codec state and return false, while the vectors stay in the
 * outer functions.
 */
#include "platform/codec/KJpeg.h"

#include "platform/codec/CodecTypes.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace plat::codec {

namespace {

constexpr int kMcuWidth = 16; // luma columns of one MCU: horizontal sampling 2 x 8

// pub has to stay the first member: libjpeg hands the callbacks a jpeg_error_mgr pointer, and they
// cast it back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings;
};

// libjpeg requires that error_exit does not return. The value 1 makes setjmp in the calling
// function answer non-zero and take its cleanup branch.
extern "C" void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (corrupt data that libjpeg would paper over) are counted, never printed: a damaged
// picture is refused rather than shown half grey.
extern "C" void OnJpegMessage(j_common_ptr info, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, so trace output doesn't
    // count as damage.
    if (level < 0)
        ++reinterpret_cast<ErrorManager*>(info->err)->warnings;
}

extern "C" void OnJpegOutput(j_common_ptr) {}

// jpeg_std_error fills in the handler table, so the replacements must come after it. The jump
// target is not set here: the caller must run setjmp before a libjpeg call that can fail.
void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.pub.output_message = OnJpegOutput;
    err.warnings = 0;
}

// Row pointers for one MCU row starting at picture row base (luma) of planes whose padding
// covers every row the MCU row touches.
void FillRows(const KPlanes& p, int base, JSAMPROW* y, JSAMPROW* u, JSAMPROW* v) {
    // 8 luma rows for 4:2:2, 16 for 4:2:0. With 8, the upper half of the caller's y array stays
    // unset, which is fine because the same count is passed to libjpeg as the number of rows.
    const int lumaRows = 8 << p.chromaShift;
    for (int i = 0; i < lumaRows; ++i)
        y[i] = const_cast<JSAMPROW>(p.y.data() + static_cast<size_t>(base + i) * p.yStride);
    // base is a multiple of lumaRows, so the shift is exact: luma row 32 goes with chroma row 16
    // in 4:2:0 and with row 32 in 4:2:2.
    const int cbase = base >> p.chromaShift;
    for (int i = 0; i < 8; ++i) {
        u[i] = const_cast<JSAMPROW>(p.u.data() + static_cast<size_t>(cbase + i) * p.cStride);
        v[i] = const_cast<JSAMPROW>(p.v.data() + static_cast<size_t>(cbase + i) * p.cStride);
    }
}

// Nothing with a destructor lives here: libjpeg leaves by a long jump on errors.
bool CompressRaw(const KPlanes* p, int quality, unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    ErrorManager err;
    InitErrors(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // The caller passes a null buffer and size 0, so libjpeg allocates the memory and enlarges it
    // as needed. jpeg_finish_compress stores the final pointer and length.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(p->width);
    info.image_height = static_cast<JDIMENSION>(p->height);
    info.input_components = 3;
    info.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&info);
    // Setting the colour space also resets the sampling factors, so the assignments to comp_info
    // have to follow it.
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.raw_data_in = TRUE;
    info.dct_method = JDCT_ISLOW;
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 1 << p->chromaShift;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_set_quality(&info, quality, TRUE);
    // TRUE writes the quantisation and Huffman tables too, so the stream can be decoded without
    // any other.
    jpeg_start_compress(&info, TRUE);
    JSAMPROW yRows[16], uRows[8], vRows[8];
    JSAMPARRAY planes[3] = {yRows, uRows, vRows};
    const JDIMENSION step = static_cast<JDIMENSION>(8 << p->chromaShift);
    // next_scanline advances by step. A 4:2:0 picture 242 rows high starts its last pass at row
    // 240 and reads up to row 255, which lies in the padding.
    while (info.next_scanline < info.image_height) {
        FillRows(*p, static_cast<int>(info.next_scanline), yRows, uRows, vRows);
        if (jpeg_write_raw_data(&info, planes, step) == 0)
            std::longjmp(err.jump, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool DecompressRaw(const uint8_t* jpeg, size_t length, KPlanes* p) {
    jpeg_decompress_struct info;
    ErrorManager err;
    InitErrors(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        std::longjmp(err.jump, 1);
    // Expected vertical luma factor, 1 or 2. The comparison below also protects memory: libjpeg
    // writes whole MCU rows into planes that were sized from p, not from the JPEG header.
    const int vs = 1 << p->chromaShift;
    // Only what our encoder makes is accepted: that bounds the work a hostile record can cause.
    if (info.image_width != static_cast<JDIMENSION>(p->width) ||
        info.image_height != static_cast<JDIMENSION>(p->height) || info.num_components != 3 ||
        info.jpeg_color_space != JCS_YCbCr || info.progressive_mode || info.arith_code ||
        info.comp_info[0].h_samp_factor != 2 || info.comp_info[0].v_samp_factor != vs ||
        info.comp_info[1].h_samp_factor != 1 || info.comp_info[1].v_samp_factor != 1 ||
        info.comp_info[2].h_samp_factor != 1 || info.comp_info[2].v_samp_factor != 1)
        std::longjmp(err.jump, 1);
    // jpeg_read_header sets the decompression defaults, so these choices must come after it.
    info.raw_data_out = TRUE;
    info.out_color_space = JCS_YCbCr;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    JSAMPROW yRows[16], uRows[8], vRows[8];
    JSAMPARRAY planes[3] = {yRows, uRows, vRows};
    const JDIMENSION step = static_cast<JDIMENSION>(8 << p->chromaShift);
    while (info.output_scanline < info.output_height) {
        FillRows(*p, static_cast<int>(info.output_scanline), yRows, uRows, vRows);
        if (jpeg_read_raw_data(&info, planes, step) == 0)
            std::longjmp(err.jump, 1);
    }
    jpeg_finish_decompress(&info);
    // Read after jpeg_finish_decompress, which can still raise warnings while it reads to the end
    // of the data.
    const bool clean = err.warnings == 0;
    jpeg_destroy_decompress(&info);
    return clean;
}

} // namespace

bool KPlanes::Allocate(int w, int h, int shift) {
    if (!IsCodecPictureSize(w, h) || shift < 0 || shift > 1)
        return false;
    width = w;
    height = h;
    chromaShift = shift;
    const int mcuRows = 8 << shift;
    // Rounds up to whole MCUs. For 642 x 242 in 4:2:0 the luma plane becomes 656 x 256 and each
    // chroma plane 328 x 128; in 4:2:2 the luma rows would be 248.
    yStride = (w + kMcuWidth - 1) / kMcuWidth * kMcuWidth;
    yRows = (h + mcuRows - 1) / mcuRows * mcuRows;
    cStride = yStride / 2;
    cRows = yRows >> shift;
    y.assign(static_cast<size_t>(yStride) * yRows, 0);
    u.assign(static_cast<size_t>(cStride) * cRows, 128);
    v.assign(static_cast<size_t>(cStride) * cRows, 128);
    return true;
}

// The view borrows the vectors' memory, so a later Allocate can leave its pointers dangling.
PlanarView KPlanes::View() const {
    return PlanarView{y.data(), u.data(), v.data(), yStride, cStride, cStride, chromaShift};
}

PlanarTarget KPlanes::Target() {
    return PlanarTarget{y.data(), u.data(), v.data(), yStride, cStride, cStride, chromaShift};
}

void KPlanes::ReplicateEdges() {
    auto pad = [](std::vector<uint8_t>& plane, int stride, int rows, int usedCols, int usedRows) {
        for (int r = 0; r < usedRows; ++r) {
            uint8_t* row = plane.data() + static_cast<size_t>(r) * stride;
            std::memset(row + usedCols, row[usedCols - 1], static_cast<size_t>(stride - usedCols));
        }
        // Runs after the columns are padded, so the copied row already carries its right-hand
        // padding and the corner is filled too.
        const uint8_t* last = plane.data() + static_cast<size_t>(usedRows - 1) * stride;
        for (int r = usedRows; r < rows; ++r)
            std::memcpy(plane.data() + static_cast<size_t>(r) * stride, last, static_cast<size_t>(stride));
    };
    pad(y, yStride, yRows, width, height);
    const int cRowsUsed = chromaShift ? (height + 1) / 2 : height;
    pad(u, cStride, cRows, width / 2, cRowsUsed);
    pad(v, cStride, cRows, width / 2, cRowsUsed);
}

bool KJpegEncode(const KPlanes& planes, int quality, std::vector<uint8_t>& out) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressRaw(&planes, quality, &buffer, &size);
    if (ok && buffer)
        out.insert(out.end(), buffer, buffer + size);
    // Released with free because libjpeg's memory destination allocates with malloc; the bytes
    // have already been copied to out.
    std::free(buffer);
    return ok && size > 0;
}

bool KJpegDecode(const uint8_t* jpeg, size_t length, int width, int height, int chromaShift,
                 KPlanes& planes) {
    // Allocating first rejects bad sizes before libjpeg runs. It also overwrites planes, so after
    // a failed decode they hold no usable picture.
    if (!jpeg || length == 0 || !planes.Allocate(width, height, chromaShift))
        return false;
    return DecompressRaw(jpeg, length, &planes);
}

} // namespace plat::codec
