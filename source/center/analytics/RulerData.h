// The virtual rulers of a site, one per camera, as the site file ruler.dat holds them: sixteen
// 40-byte records with no header.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>

static_assert(std::endian::native == std::endian::little, "records are read in place");

#pragma pack(push, 1)
struct tagRULER_SETUP {
    int32_t colour; // on the site's live display: 0 black, 1 white
    int32_t unit;   // 0 feet, 1 inch, 2 metre, 3 centimetre, 4 millimetre
    int32_t x1, y1; // end points, preview pixels from the preview's top-left pixel
    int32_t x2, y2;
    int32_t drawLive; // 1 draws the ruler over live video
    float start;      // value at the first end point, in the unit
    float end;        // value at the second end point
    float division;   // step between two ticks
};
#pragma pack(pop)

static_assert(sizeof(tagRULER_SETUP) == 40);
static_assert(offsetof(tagRULER_SETUP, unit) == 4);
static_assert(offsetof(tagRULER_SETUP, x1) == 8);
static_assert(offsetof(tagRULER_SETUP, y1) == 12);
static_assert(offsetof(tagRULER_SETUP, x2) == 16);
static_assert(offsetof(tagRULER_SETUP, y2) == 20);
static_assert(offsetof(tagRULER_SETUP, drawLive) == 24);
static_assert(offsetof(tagRULER_SETUP, start) == 28);
static_assert(offsetof(tagRULER_SETUP, end) == 32);
static_assert(offsetof(tagRULER_SETUP, division) == 36);

class CRulerData {
public:
    static constexpr int kCameras = 16;
    static constexpr size_t kFileSize = kCameras * sizeof(tagRULER_SETUP);

    CRulerData();
    virtual ~CRulerData() = default;

    // Fills the records from a ruler file: each whole record replaces the next camera's, a short
    // tail is ignored. A file that cannot be opened or read is replaced by sixteen reset records.
    void Load(const std::filesystem::path& path);
    // Writes the sixteen records as a whole: a failed write leaves the old file as it was.
    // Returns false when the file could not be written.
    bool Save(const std::filesystem::path& path);
    void ResetAll(bool write, const std::filesystem::path& path);
    void ResetRecord(int camera);

    tagRULER_SETUP& operator[](int camera) { return m_records[camera]; }
    const tagRULER_SETUP& operator[](int camera) const { return m_records[camera]; }

private:
    tagRULER_SETUP m_records[kCameras];
    std::mutex m_loadGuard;
    std::mutex m_saveGuard;
};
