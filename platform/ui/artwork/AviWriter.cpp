/*
 * Builds an AVI file in memory by appending to one byte vector. Chunks nest: BeginChunk leaves
 * room for a size and EndChunk fills it in once the contents are there, so the calls must pair up
 * like brackets, the innermost chunk ending first. MakeAviClip lays down the headers, then the
 * frames, noting where each starts, and last the index made from those notes. The headers repeat
 * sizes worked out from the first frame, so the frame data must match them exactly.
 */
#include "platform/ui/artwork/AviWriter.h"

#include <string>

namespace artwork {
namespace {

// Low byte first, as RIFF wants it whatever the host's byte order: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies four bytes without the terminator, so a shorter code is filled up with a space, as in
// "DIB ".
void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}
// Starts a chunk and answers where its size goes; EndChunk fills it in and pads to a word.
size_t BeginChunk(std::vector<uint8_t>& out, const char* id, const char* listType = nullptr) {
    PutId(out, id);
    // An index and not a pointer, since the vector may move its bytes as it grows.
    const size_t at = out.size();
    Put32(out, 0);
    if (listType)
        PutId(out, listType);
    return at;
}
void EndChunk(std::vector<uint8_t>& out, size_t at) {
    // Counts what follows the size field, a list's type included. The pad byte comes after the
    // count: 5 bytes of contents store a size of 5 and take up 6, and the enclosing chunk counts
    // the 6.
    const uint32_t size = static_cast<uint32_t>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    if (size & 1)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> MakeAviClip(const std::vector<QImage>& frames, uint32_t frameMs) {
    std::vector<uint8_t> out;
    // The sizes below come from the first frame, so without one the answer is an empty vector and
    // no headers.
    if (frames.empty() || frames[0].isNull())
        return out;
    const int w = frames[0].width(), h = frames[0].height();
    // Rows are padded to a multiple of four bytes: 37 pixels need 111 bytes and get a stride of
    // 112.
    const uint32_t stride = static_cast<uint32_t>(((w * 24 + 31) / 32) * 4);
    const uint32_t frameBytes = stride * static_cast<uint32_t>(h);
    const size_t riff = BeginChunk(out, "RIFF", "AVI ");
    const size_t hdrl = BeginChunk(out, "LIST", "hdrl");
    const size_t avih = BeginChunk(out, "avih");
    Put32(out, frameMs * 1000);                                     // microseconds per frame
    Put32(out, frameBytes * 1000 / std::max<uint32_t>(frameMs, 1)); // bytes per second
    Put32(out, 0);                                                  // padding granularity
    Put32(out, 0x10);                                               // has index
    Put32(out, static_cast<uint32_t>(frames.size()));
    Put32(out, 0);          // initial frames
    Put32(out, 1);          // streams
    Put32(out, frameBytes); // suggested buffer
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    EndChunk(out, avih);
    const size_t strl = BeginChunk(out, "LIST", "strl");
    const size_t strh = BeginChunk(out, "strh");
    PutId(out, "vids");
    PutId(out, "DIB ");
    Put32(out, 0);       // flags
    Put16(out, 0);       // priority
    Put16(out, 0);       // language
    Put32(out, 0);       // initial frames
    // Rate over scale gives the frames per second: 1000 / 100 is 10 for frames of 100 ms.
    Put32(out, frameMs); // scale
    Put32(out, 1000);    // rate: frames per (rate / scale) second
    Put32(out, 0);       // start
    Put32(out, static_cast<uint32_t>(frames.size()));
    Put32(out, frameBytes);
    Put32(out, 0xFFFFFFFF); // quality
    Put32(out, 0);          // sample size
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(w));
    Put16(out, static_cast<uint16_t>(h));
    EndChunk(out, strh);
    const size_t strf = BeginChunk(out, "strf");
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h)); // bottom-up rows
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // uncompressed
    Put32(out, frameBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    EndChunk(out, strf);
    EndChunk(out, strl);
    EndChunk(out, hdrl);
    const size_t movi = BeginChunk(out, "LIST", "movi");
    std::vector<uint32_t> offsets;
    for (const QImage& frame : frames) {
        const QImage f = frame.convertToFormat(QImage::Format_RGB32).scaled(w, h);
        // Counted from the list type "movi", which stands right after the size field, so the first
        // frame's offset is 4.
        offsets.push_back(static_cast<uint32_t>(out.size() - movi - 4));
        const size_t chunk = BeginChunk(out, "00db");
        // The positive height in the format header promises the bottom row first; the other order
        // would show the picture upside down.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = f.pixel(x, y);
                out.push_back(static_cast<uint8_t>(qBlue(c)));
                out.push_back(static_cast<uint8_t>(qGreen(c)));
                out.push_back(static_cast<uint8_t>(qRed(c)));
            }
            for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad)
                out.push_back(0);
        }
        EndChunk(out, chunk);
    }
    EndChunk(out, movi);
    const size_t idx1 = BeginChunk(out, "idx1");
    for (uint32_t offset : offsets) {
        PutId(out, "00db");
        Put32(out, 0x10); // key frame
        Put32(out, offset);
        // Equals the size stored in the frame's chunk: the stride is a multiple of four, so
        // EndChunk adds no pad byte there.
        Put32(out, frameBytes);
    }
    EndChunk(out, idx1);
    EndChunk(out, riff);
    return out;
}

} // namespace artwork
