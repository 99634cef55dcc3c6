/*
 * Paints synthetic camera pictures whose content can be checked afterwards. WriteTestPicture fills
 * the lines with the input's colour, draws the bar over them and lays the stamp on top; ReadStamp
 * gets it back from the same bytes.
 */
#include "platform/capture/PictureGenerator.h"

#include "platform/capture/BoardRecords.h"

#include <cstring>

namespace plat::capture {
namespace {

constexpr uint32_t kBarWidth = 16;
constexpr BYTE kBarLuma = 235;

} // namespace

BYTE InputLuma(uint32_t input) {
    // Ranges from 40 to 205 for inputs 0 to 15, so it stays distinct from both the bar (235) and
    // black (16).
    return static_cast<BYTE>(40 + 11 * (input % kInputCount));
}

void WriteTestPicture(BYTE* dst, uint32_t width, uint32_t pitch, const SimPictureStamp& stamp) {
    const bool signal = !(stamp.flags & kStampNoSignal);
    const BYTE y = signal ? InputLuma(stamp.input) : 16;
    const BYTE u = signal ? static_cast<BYTE>(92 + 24 * (stamp.input % 4)) : 128;
    const BYTE v = signal ? static_cast<BYTE>(92 + 24 * (stamp.input / 4 % 4)) : 128;
    const uint32_t lineBytes = width * kBytesPerPixel;
    // At width 720, frame 44 starts the bar at 704 and frame 45 wraps to 0; without signal it
    // starts at width, so none is drawn.
    const uint32_t barStart = signal ? (stamp.frame * kBarWidth) % width : width;
    for (uint32_t line = 0; line < kFieldLines; ++line) {
        BYTE* row = dst + static_cast<size_t>(line) * pitch;
        for (uint32_t x = 0; x < lineBytes; x += 4) {
            row[x] = y;
            row[x + 1] = u;
            row[x + 2] = y;
            row[x + 3] = v;
        }
        for (uint32_t px = barStart; px < width && px < barStart + kBarWidth; ++px)
            row[px * kBytesPerPixel] = kBarLuma;
    }
    // Written last, because the fill would overwrite it; it covers the first 8 pixels.
    std::memcpy(dst, &stamp, sizeof(stamp));
}

std::optional<SimPictureStamp> ReadStamp(const BYTE* picture, size_t size) {
    if (!picture || size < sizeof(SimPictureStamp))
        return std::nullopt;
    SimPictureStamp stamp;
    // Copied rather than cast, since the picture's bytes may not be aligned for the stamp.
    std::memcpy(&stamp, picture, sizeof(stamp));
    if (stamp.magic != kStampMagic)
        return std::nullopt;
    return stamp;
}

} // namespace plat::capture
