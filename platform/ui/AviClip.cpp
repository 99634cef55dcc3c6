/*
 * Turns the bytes of an AVI file into a list of ready RGB32 pictures. Load reads the whole file
 * and hands it to Parse, which checks the RIFF header, lets Walk collect the format and the frame
 * chunks, and only then decodes the frames in file order. The collected frames are pointers into
 * the caller's bytes, which must stay in place while Parse runs. Run-length frames build on the
 * picture before them, so they cannot be decoded out of order. A failure leaves the clip empty.
 */
#include "platform/ui/AviClip.h"

#include <cstring>
#include <fstream>
#include <optional>

namespace ui {
namespace {

// Reads the lowest byte first, whatever the alignment or the machine's byte order: 10 02 00 00
// gives 0x210, which is 528.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
bool Is(const uint8_t* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

struct Format {
    int width = 0;
    int height = 0; // negative: rows top-down
    int bits = 0;
    uint32_t compression = 0;
    std::vector<QRgb> palette;
};

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;

// The pieces of the file the reader needs, found by walking its chunks within their bounds.
struct Found {
    std::optional<uint32_t> microSecPerFrame;
    std::optional<Format> format;
    std::vector<std::pair<const uint8_t*, size_t>> frames;
};

// Reads the bitmap header and, for 8 bits, the palette after it. The first 40 bytes must be there
// before a field is touched; the header's own size may be larger and tells where the palette
// starts.
bool ReadFormat(const uint8_t* p, size_t n, Format& f, std::string& error) {
    if (n < 40) {
        error = "stream format too short";
        return false;
    }
    const uint32_t headerSize = U32(p);
    f.width = static_cast<int32_t>(U32(p + 4));
    f.height = static_cast<int32_t>(U32(p + 8));
    f.bits = U16(p + 14);
    f.compression = U32(p + 16);
    uint32_t colours = U32(p + 32);
    if (headerSize < 40 || headerSize > n) {
        error = "bad bitmap header size";
        return false;
    }
    // Parse divides by width times height and takes the height's absolute value, so zero is
    // refused here, and the lower bound keeps out the one negative int that has no positive
    // counterpart.
    if (f.width <= 0 || f.width > AviClip::kMaxSide || f.height == 0 || f.height < -AviClip::kMaxSide ||
        f.height > AviClip::kMaxSide) {
        error = "bad frame size";
        return false;
    }
    const bool rgb = f.compression == kRgb && (f.bits == 8 || f.bits == 24 || f.bits == 32);
    const bool rle = f.compression == kRle8 && f.bits == 8;
    if (!rgb && !rle) {
        error = "frames are neither uncompressed nor RLE8";
        return false;
    }
    if (f.bits == 8) {
        if (colours == 0 || colours > 256)
            colours = 256;
        // The palette gets 256 entries because a pixel byte can name any of them; those the file
        // does not hold stay black. A 72-byte chunk with a 40-byte header yields 8 colours, even
        // if 256 are claimed.
        const size_t available = (n - headerSize) / 4;
        f.palette.assign(256, qRgb(0, 0, 0));
        for (size_t i = 0; i < colours && i < available; ++i) {
            const uint8_t* c = p + headerSize + i * 4;
            f.palette[i] = qRgb(c[2], c[1], c[0]);
        }
    }
    return true;
}

// Goes through the chunks of one list and calls itself for the lists inside it; all levels fill
// the same Found. Chunks it does not know are stepped over.
bool Walk(const uint8_t* p, size_t n, Found& found, int depth, std::string& error) {
    if (depth > 8) {
        error = "lists nested too deeply";
        return false;
    }
    size_t at = 0;
    while (at + 8 <= n) {
        const uint8_t* id = p + at;
        const uint32_t size = U32(p + at + 4);
        if (size > n - at - 8) {
            error = "chunk runs past its list";
            return false;
        }
        const uint8_t* body = p + at + 8;
        if (Is(id, "LIST") || Is(id, "RIFF")) {
            if (size < 4) {
                error = "list without a type";
                return false;
            }
            if (!Walk(body + 4, size - 4, found, depth + 1, error))
                return false;
        } else if (Is(id, "avih")) {
            if (size >= 40)
                found.microSecPerFrame = U32(body);
        } else if (Is(id, "strf") && !found.format) {
            // Only the first format chunk is read; later ones, such as a sound stream's, are
            // stepped over.
            Format f;
            if (!ReadFormat(body, size, f, error))
                return false;
            found.format = f;
        } else if (id[0] == '0' && id[1] == '0' && id[2] == 'd' && (id[3] == 'b' || id[3] == 'c')) {
            if (static_cast<int>(found.frames.size()) >= AviClip::kMaxFrames) {
                error = "too many frames";
                return false;
            }
            found.frames.emplace_back(body, size);
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte: a size of
        // 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return true;
}

// Decodes run-length coded rows onto the 8-bit picture of the frame before.
bool DecodeRle8(const uint8_t* p, size_t n, std::vector<uint8_t>& pixels, int width, int height) {
    int x = 0, y = 0; // y counts from the bottom row
    size_t i = 0;
    // The data is a series of byte pairs: a count and a colour, or zero and a command. 03 05 00 00
    // sets three pixels to 5 and goes to the next row. Data that stops without an end mark is
    // accepted.
    while (i + 1 < n) {
        const uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            // A run past the right edge is cut, not wrapped. Since x and y never go negative, the
            // two tests here keep the write inside the picture.
            for (int k = 0; k < count && x < width; ++k, ++x)
                if (y < height)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        value;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // move
            if (i + 1 >= n)
                return false;
            // Pixels that are jumped over keep what the frame before had there.
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else { // literal run, padded to a word
            const size_t run = value;
            if (i + run > n)
                return false;
            for (size_t k = 0; k < run && x < width; ++k, ++x)
                if (y < height)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        p[i + k];
            i += run + (run & 1);
        }
    }
    return true;
}

} // namespace

void AviClip::Clear() {
    m_frames.clear();
    m_size = QSize();
    m_frameMs = 100;
}

// A bad index gets a shared null image. A reference to a real frame holds only until the next
// Load, Parse or Clear.
const QImage& AviClip::Frame(int index) const {
    static const QImage none;
    return (index >= 0 && index < FrameCount()) ? m_frames[static_cast<size_t>(index)] : none;
}

bool AviClip::Load(const std::filesystem::path& path, std::string* error) {
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path.string();
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileBytes) {
        if (error)
            *error = "file too large";
        return false;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file skips the read and is then refused by Parse.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        if (error)
            *error = "cannot read " + path.string();
        return false;
    }
    return Parse(bytes.data(), bytes.size(), error);
}

bool AviClip::Parse(const uint8_t* data, size_t size, std::string* error) {
    Clear();
    std::string why;
    // Drops the frames decoded before the failure, so a caller never sees half a clip.
    auto fail = [&](const std::string& reason) {
        Clear();
        if (error)
            *error = reason;
        return false;
    };
    if (!data || size < 12 || !Is(data, "RIFF") || !Is(data + 8, "AVI "))
        return fail("not an AVI file");
    // The RIFF size counts from the type word on, hence the 8 here and the 4 taken off below. A
    // size larger than the data is cut to what is there.
    const size_t riffSize = std::min<size_t>(U32(data + 4), size - 8);
    if (riffSize < 4)
        return fail("empty AVI file");
    Found found;
    if (!Walk(data + 12, riffSize - 4, found, 0, why))
        return fail(why);
    if (!found.format)
        return fail("no video stream format");
    if (found.frames.empty())
        return fail("no frames");
    const Format& f = *found.format;
    const int width = f.width, height = std::abs(f.height);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Dividing avoids an overflow of the product. At 640 by 480, 33554432 / 307200 lets 109 frames
    // through.
    if (found.frames.size() > kMaxClipPixels / pixels)
        return fail("frames too large to hold");
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which makes 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(f.bits) + 31) / 32) * 4;
    std::vector<uint8_t> indexed(pixels, 0);
    for (const auto& [bytes, n] : found.frames) {
        QImage frame(width, height, QImage::Format_RGB32);
        if (f.compression == kRle8) {
            // An empty chunk changes no pixel and so repeats the previous picture.
            if (!DecodeRle8(bytes, n, indexed, width, height))
                return fail("broken RLE8 frame");
            for (int y = 0; y < height; ++y) {
                const uint8_t* src = indexed.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
                auto* dst = reinterpret_cast<QRgb*>(frame.scanLine(height - 1 - y));
                for (int x = 0; x < width; ++x)
                    dst[x] = f.palette[src[x]];
            }
        } else {
            if (n < stride * static_cast<size_t>(height))
                return fail("frame shorter than its picture");
            for (int row = 0; row < height; ++row) {
                const uint8_t* src = bytes + stride * static_cast<size_t>(row);
                const int y = f.height > 0 ? height - 1 - row : row;
                auto* dst = reinterpret_cast<QRgb*>(frame.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    QRgb c;
                    if (f.bits == 8)
                        c = f.palette[src[x]];
                    else if (f.bits == 24)
                        c = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                    else
                        c = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
                    dst[x] = c;
                }
            }
        }
        m_frames.push_back(frame);
    }
    m_size = QSize(width, height);
    const uint32_t us = found.microSecPerFrame.value_or(100000);
    // 66667 microseconds give 66 ms, and anything under 1000 is raised to 1 ms.
    m_frameMs = std::max<uint32_t>(1, us / 1000);
    return true;
}

} // namespace ui
