#include "platform/imaging/BmpReader.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>

namespace plat {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint16_t kBmpType = 0x4D42; // "BM"
constexpr uint32_t kPlainRows = 0;    // BI_RGB
constexpr uint32_t kBitMasks = 3;     // BI_BITFIELDS
constexpr uint32_t kCoreInfoBytes = 40;
constexpr uint32_t kV5InfoBytes = 124;
constexpr std::array<uint32_t, 5> kInfoHeaderSizes = {40, 52, 56, 108, 124};
constexpr std::array<uint16_t, 6> kBitCounts = {1, 4, 8, 16, 24, 32};

// Offsets inside the info header.
constexpr size_t kInfoWidth = 4;
constexpr size_t kInfoHeight = 8;
constexpr size_t kInfoPlanes = 12;
constexpr size_t kInfoBitCount = 14;
constexpr size_t kInfoCompression = 16;
constexpr size_t kInfoSizeImage = 20;
constexpr size_t kInfoXPelsPerMeter = 24;
constexpr size_t kInfoYPelsPerMeter = 28;
constexpr size_t kInfoClrUsed = 32;
constexpr size_t kInfoClrImportant = 36;
constexpr size_t kInfoMasks = 40; // red, green, blue in headers of 52 bytes and more
constexpr size_t kInfoProfileData = 112;
constexpr size_t kInfoProfileSize = 116;
constexpr size_t kInfoV5Reserved = 120;

// One colour channel given by a bit mask: where it sits and how wide it is.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    uint8_t Take(uint32_t pixel) const {
        const uint32_t v = (pixel & mask) >> shift;
        if (width >= 8)
            return static_cast<uint8_t>(v >> (width - 8));
        return static_cast<uint8_t>(v * 255 / ((1u << width) - 1));
    }
};

// A mask must be one run of set bits inside the pixel.
bool MakeChannel(uint32_t mask, int bitCount, Channel& out) {
    if (mask == 0 || (bitCount < 32 && (mask >> bitCount) != 0))
        return false;
    const int shift = std::countr_zero(mask);
    const uint32_t run = mask >> shift;
    if ((run & (run + 1)) != 0)
        return false;
    out = {mask, shift, std::popcount(run)};
    return true;
}

struct Layout {
    int width = 0;
    int height = 0; // as a count of rows
    bool topDown = false;
    int bitCount = 0;
    bool masked = false;
    std::array<Channel, 3> channels{}; // red, green, blue
    size_t paletteAt = 0;
    uint32_t paletteCount = 0;
    size_t pixelsAt = 0;
    uint64_t stride = 0;
};

int CheckHeaders(const uint8_t* data, size_t size, Layout& l) {
    if (size < kFileHeaderBytes + 4)
        return kBmpTooShort;
    if (ReadLe16(data) != kBmpType)
        return kBmpBadType;
    const uint32_t infoBytes = ReadLe32(data + kFileHeaderBytes);
    if (std::find(kInfoHeaderSizes.begin(), kInfoHeaderSizes.end(), infoBytes) == kInfoHeaderSizes.end())
        return kBmpBadHeaderSize;
    if (size < kFileHeaderBytes + infoBytes)
        return kBmpTooShort;
    // The file's own size: anything after it is not part of the picture.
    const uint32_t fileBytes = ReadLe32(data + 2);
    if (fileBytes < kFileHeaderBytes + infoBytes || fileBytes > size)
        return kBmpBadFileSize;
    if (ReadLe16(data + 6) != 0 || ReadLe16(data + 8) != 0)
        return kBmpBadReserved;
    const uint32_t pixelsAt = ReadLe32(data + 10);

    const uint8_t* info = data + kFileHeaderBytes;
    const auto width = static_cast<int32_t>(ReadLe32(info + kInfoWidth));
    const auto height = static_cast<int32_t>(ReadLe32(info + kInfoHeight));
    const uint16_t planes = ReadLe16(info + kInfoPlanes);
    const uint16_t bitCount = ReadLe16(info + kInfoBitCount);
    const uint32_t compression = ReadLe32(info + kInfoCompression);
    const uint32_t sizeImage = ReadLe32(info + kInfoSizeImage);
    const auto xPels = static_cast<int32_t>(ReadLe32(info + kInfoXPelsPerMeter));
    const auto yPels = static_cast<int32_t>(ReadLe32(info + kInfoYPelsPerMeter));
    const uint32_t clrUsed = ReadLe32(info + kInfoClrUsed);
    const uint32_t clrImportant = ReadLe32(info + kInfoClrImportant);

    // Height is negated below: the one value without a positive counterpart is refused first.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || height == 0 || width > kBmpMaxSide || rows > kBmpMaxSide ||
        static_cast<int64_t>(width) * rows > kBmpMaxPixels)
        return kBmpBadDimensions;
    if (planes != 1)
        return kBmpBadPlanes;
    if (std::find(kBitCounts.begin(), kBitCounts.end(), bitCount) == kBitCounts.end())
        return kBmpBadBitCount;
    const bool masked = compression == kBitMasks;
    if (compression != kPlainRows && !(masked && (bitCount == 16 || bitCount == 32)))
        return kBmpBadCompression;
    if (xPels < 0 || yPels < 0)
        return kBmpBadResolution;

    l.width = width;
    l.height = static_cast<int>(rows);
    l.topDown = height < 0;
    l.bitCount = bitCount;
    l.masked = masked;
    l.stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t imageBytes = l.stride * static_cast<uint64_t>(rows);

    // The masks follow a 40-byte header and sit inside the longer ones.
    size_t afterHeader = kFileHeaderBytes + infoBytes;
    if (masked) {
        const uint8_t* masks = info + kInfoMasks;
        if (infoBytes == kCoreInfoBytes) {
            if (size < afterHeader + 12)
                return kBmpTooShort;
            afterHeader += 12;
        }
        for (size_t i = 0; i < l.channels.size(); ++i)
            if (!MakeChannel(ReadLe32(masks + 4 * i), bitCount, l.channels[i]))
                return kBmpBadMasks;
        const uint32_t r = l.channels[0].mask, g = l.channels[1].mask, b = l.channels[2].mask;
        if ((r & g) || (r & b) || (g & b))
            return kBmpBadMasks;
    }

    // A palette maps the pixels of 8 bits and fewer; above that a palette may be present but unused.
    const uint32_t maxColors = bitCount <= 8 ? (1u << bitCount) : 256;
    if (clrUsed > maxColors)
        return kBmpBadPalette;
    l.paletteCount = bitCount <= 8 ? (clrUsed ? clrUsed : maxColors) : clrUsed;
    if (clrImportant > l.paletteCount)
        return kBmpBadPalette;
    l.paletteAt = afterHeader;
    const uint64_t paletteEnd = afterHeader + 4ULL * l.paletteCount;
    if (paletteEnd > size)
        return kBmpTooShort;

    if (infoBytes == kV5InfoBytes) {
        if (ReadLe32(info + kInfoV5Reserved) != 0)
            return kBmpBadReserved;
        // The profile's place counts from the start of the info header.
        const uint32_t profileAt = ReadLe32(info + kInfoProfileData);
        const uint32_t profileBytes = ReadLe32(info + kInfoProfileSize);
        if (profileBytes != 0 &&
            (profileAt < infoBytes ||
             kFileHeaderBytes + static_cast<uint64_t>(profileAt) + profileBytes > fileBytes))
            return kBmpBadProfile;
    }

    if (pixelsAt < paletteEnd || pixelsAt > fileBytes)
        return kBmpBadOffset;
    if (pixelsAt + imageBytes > fileBytes)
        return kBmpTruncated;
    // Zero is allowed for plain rows; a size that is given must cover the rows and stay in the file.
    if (sizeImage != 0 && (sizeImage < imageBytes || static_cast<uint64_t>(pixelsAt) + sizeImage > fileBytes))
        return kBmpBadImageSize;
    l.pixelsAt = pixelsAt;
    return kBmpOk;
}

// Converts every row to 24 bits; false when a pixel names a colour beyond the palette.
bool Convert(const uint8_t* data, const Layout& l, BmpPicture& pic) {
    const uint8_t* palette = data + l.paletteAt;
    for (int r = 0; r < l.height; ++r) {
        const uint8_t* in = data + l.pixelsAt + static_cast<size_t>(l.stride) * r;
        const int outRow = l.topDown ? l.height - 1 - r : r;
        uint8_t* out = pic.bits.data() + static_cast<size_t>(pic.stride) * outRow;
        // Rows already in the kept form are copied whole: the skin pictures are megabytes of them.
        if (l.bitCount == 24) {
            std::memcpy(out, in, static_cast<size_t>(l.width) * 3);
            continue;
        }
        for (int x = 0; x < l.width; ++x, out += 3) {
            switch (l.bitCount) {
            case 1:
            case 4:
            case 8: {
                const int bitAt = x * l.bitCount;
                const int perByte = 8 / l.bitCount;
                const int shift = 8 - l.bitCount - (x % perByte) * l.bitCount;
                const uint32_t index = (in[bitAt / 8] >> shift) & ((1u << l.bitCount) - 1);
                if (index >= l.paletteCount)
                    return false;
                std::copy_n(palette + 4 * index, 3, out);
                break;
            }
            case 16: {
                const uint32_t v = ReadLe16(in + 2 * x);
                if (l.masked) {
                    out[0] = l.channels[2].Take(v);
                    out[1] = l.channels[1].Take(v);
                    out[2] = l.channels[0].Take(v);
                } else {
                    // Five bits each, widened so that full scale stays full scale.
                    const auto five = [](uint32_t c) { return static_cast<uint8_t>(c << 3 | c >> 2); };
                    out[0] = five(v & 31);
                    out[1] = five(v >> 5 & 31);
                    out[2] = five(v >> 10 & 31);
                }
                break;
            }
            case 24:
                std::copy_n(in + 3 * x, 3, out);
                break;
            case 32:
                if (l.masked) {
                    const uint32_t v = ReadLe32(in + 4 * x);
                    out[0] = l.channels[2].Take(v);
                    out[1] = l.channels[1].Take(v);
                    out[2] = l.channels[0].Take(v);
                } else {
                    std::copy_n(in + 4 * x, 3, out);
                }
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

} // namespace

int ReadBmp(const uint8_t* data, size_t size, BmpPicture& out) {
    if (!data)
        return kBmpTooShort;
    Layout l;
    if (const int result = CheckHeaders(data, size, l); result != kBmpOk)
        return result;
    BmpPicture pic;
    pic.width = l.width;
    pic.height = l.height;
    pic.stride = (l.width * 3 + 3) / 4 * 4;
    pic.bits.assign(static_cast<size_t>(pic.stride) * l.height, 0);
    if (!Convert(data, l, pic))
        return kBmpBadPixel;
    out = std::move(pic);
    return kBmpOk;
}

int ReadBmpFile(const std::filesystem::path& path, BmpPicture& out) {
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec)
        return kBmpCannotOpen;
    if (length > kBmpMaxFileBytes)
        return kBmpTooLarge;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kBmpCannotOpen;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return kBmpCannotOpen;
    // Rows of 24 bits stored bottom-up are already the kept form: the file's own buffer becomes
    // the picture, so a large picture (the skins are megabytes) costs one buffer, not two.
    Layout l;
    if (CheckHeaders(bytes.data(), bytes.size(), l) == kBmpOk && l.bitCount == 24 && !l.topDown) {
        const size_t stride = static_cast<size_t>(l.stride);
        const size_t packed = static_cast<size_t>(l.width) * 3;
        const size_t rows = stride * static_cast<size_t>(l.height);
        std::memmove(bytes.data(), bytes.data() + l.pixelsAt, rows);
        bytes.resize(rows);
        // A file with much more than its rows (bytes after the picture) does not keep them.
        if (bytes.capacity() - rows > rows / 4)
            bytes.shrink_to_fit();
        // The padding of each row reads as zero, as in a converted picture.
        if (packed != stride)
            for (size_t at = packed; at < rows; at += stride)
                std::fill_n(bytes.data() + at, stride - packed, uint8_t{0});
        out.width = l.width;
        out.height = l.height;
        out.stride = static_cast<int>(stride);
        out.bits = std::move(bytes);
        return kBmpOk;
    }
    return ReadBmp(bytes.data(), bytes.size(), out);
}

} // namespace plat
