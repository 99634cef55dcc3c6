// A silent clip of an AVI file, as the animation control plays it: frames stored uncompressed
// (8 bits with a palette, 24 or 32 bits) or run-length coded (RLE8). Every length, count and
// offset of the file is checked before it is used; a file that is not such a clip is refused
// with a reason.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ui {

class AviClip {
public:
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr int kMaxFrames = 10000;
    static constexpr int kMaxSide = 4096;
    // Pixels of all decoded frames together: a few bytes of empty run-length frames would
    // otherwise each become a whole picture in memory.
    static constexpr size_t kMaxClipPixels = size_t{1} << 25;

    bool Load(const std::filesystem::path& path, std::string* error = nullptr);
    bool Parse(const uint8_t* data, size_t size, std::string* error = nullptr);
    void Clear();
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    QSize Size() const { return m_size; }
    // Time of one frame in milliseconds (at least 1).
    uint32_t FrameMs() const { return m_frameMs; }
    const QImage& Frame(int index) const;

private:
    std::vector<QImage> m_frames;
    QSize m_size;
    uint32_t m_frameMs = 100;
};

} // namespace ui
