/*
 * Keeps one setup record in m_Setup and carries it between files, memory and the code that edits
 * it. Read gathers a file's bytes and hands them to Load, which fills a separate record, checks
 * each camera's size and replaces m_Setup as its last step, so refused input changes nothing.
 * Write and WriteOld go the other way, from m_Setup as it stands. DeleteElement and UpdateSize
 * treat a camera's areas as a packed list that ends at the first bottom edge of 0.
 */
#include "platform/imaging/MotionDetectionInfoEx.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// A leading slash sends the path to ResolvePath; other forms go to ToLocalPath.
std::filesystem::path LocalFile(const char* path) {
    const std::string_view text(path);
    if (!text.empty() && text.front() == '/')
        return plat::ResolvePath(text);
    return plat::ToLocalPath(text);
}

bool ValidCamera(int camera) {
    return camera >= 0 && camera < MD_CAMERA_COUNT;
}

// An edge moved from a side of from pixels to one of to pixels, kept on the new picture.
LONG Scale(LONG value, int from, int to) {
    // The product is taken in 64 bits, since a stored edge may be a large number. An edge of 101
    // moved from 640 to 320 pixels gives 50, the fraction dropped. from must not be 0, which
    // UpdateSize checks first.
    return static_cast<LONG>(std::clamp<int64_t>(static_cast<int64_t>(value) * to / from, 0, to));
}

LONG Clamp(LONG value, int limit) {
    return std::clamp<LONG>(value, 0, limit);
}

} // namespace

CMotionDetectionInfoEx::CMotionDetectionInfoEx() = default;
CMotionDetectionInfoEx::~CMotionDetectionInfoEx() = default;

// 0 x 480 is refused although 0 x 0 passes: both sides are absent or neither is. Widths must be
// even because two neighbouring pixels share their chroma in YUV 4:2:2.
bool CMotionDetectionInfoEx::IsSetupSize(int width, int height) {
    if (width == 0 && height == 0)
        return true;
    return width > 0 && height > 0 && width <= MD_MAX_SIDE && height <= MD_MAX_SIDE && width % 2 == 0;
}

BOOL CMotionDetectionInfoEx::Read(const char* path) {
    if (!path || !*path)
        return FALSE;
    std::ifstream in(LocalFile(path), std::ios::binary);
    if (!in)
        return FALSE;
    std::vector<char> bytes;
    bytes.reserve(sizeof(MDSetupEx));
    char chunk[512];
    // Never more than one byte past a record: a longer file is refused without reading it whole.
    while (bytes.size() <= MD_OLD_FILE_BYTES && in.read(chunk, sizeof(chunk)).gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Load decides by the length: a file of 1456 bytes arrives as 512 + 512 + 432 and fits, while
    // one of 2000 stops at 1536, which is neither form.
    return Load(bytes.data(), bytes.size());
}

namespace {

// The older form's camera block: sizes, areas, then the three bytes and a spare one.
constexpr size_t kOldAreasAt = 8;
constexpr size_t kOldBytesAt = kOldAreasAt + sizeof(IMGRECT) * MD_AREA_COUNT;
static_assert(kOldBytesAt + 4 == MD_OLD_CAMERA_BYTES);

// Turns the camera-by-camera blocks into the record's arrays, which group the areas by number
// first. It has to set every byte of setup, because Load passes the record in uninitialised.
void FromOldForm(const uint8_t* in, MDSetupEx& setup) {
    for (int c = 0; c < MD_CAMERA_COUNT; ++c) {
        const uint8_t* block = in + MD_OLD_CAMERA_BYTES * c;
        std::memcpy(&setup.nWidth[c], block, 4);
        std::memcpy(&setup.nHeight[c], block + 4, 4);
        for (int k = 0; k < MD_AREA_COUNT; ++k)
            std::memcpy(&setup.rcArea[k][c], block + kOldAreasAt + sizeof(IMGRECT) * k, sizeof(IMGRECT));
        setup.bySensitivity[c] = block[kOldBytesAt];
        setup.byIsUse[c] = block[kOldBytesAt + 1];
        setup.byWrite[c] = block[kOldBytesAt + 2];
    }
}

} // namespace

void CMotionDetectionInfoEx::ToOldForm(const MDSetupEx& setup, uint8_t out[MD_OLD_FILE_BYTES]) {
    // The clearing gives each block's spare last byte its 0; nothing below writes that byte.
    std::memset(out, 0, MD_OLD_FILE_BYTES);
    for (int c = 0; c < MD_CAMERA_COUNT; ++c) {
        uint8_t* block = out + MD_OLD_CAMERA_BYTES * c;
        std::memcpy(block, &setup.nWidth[c], 4);
        std::memcpy(block + 4, &setup.nHeight[c], 4);
        for (int k = 0; k < MD_AREA_COUNT; ++k)
            std::memcpy(block + kOldAreasAt + sizeof(IMGRECT) * k, &setup.rcArea[k][c], sizeof(IMGRECT));
        block[kOldBytesAt] = setup.bySensitivity[c];
        block[kOldBytesAt + 1] = setup.byIsUse[c];
        block[kOldBytesAt + 2] = setup.byWrite[c];
    }
}

BOOL CMotionDetectionInfoEx::Load(const void* bytes, size_t size) {
    if (!bytes || (size != sizeof(MDSetupEx) && size != MD_OLD_FILE_BYTES))
        return FALSE;
    MDSetupEx setup;
    if (size == MD_OLD_FILE_BYTES)
        FromOldForm(static_cast<const uint8_t*>(bytes), setup);
    else
        std::memcpy(&setup, bytes, sizeof(setup));
    for (int c = 0; c < MD_CAMERA_COUNT; ++c)
        if (!IsSetupSize(setup.nWidth[c], setup.nHeight[c]))
            return FALSE;
    m_Setup = setup;
    return TRUE;
}

BOOL CMotionDetectionInfoEx::Write(const char* path) {
    if (!path || !*path)
        return FALSE;
    const std::string_view bytes(reinterpret_cast<const char*>(&m_Setup), sizeof(m_Setup));
    return plat::ReplaceFileContents(LocalFile(path), bytes, 0644) ? TRUE : FALSE;
}

BOOL CMotionDetectionInfoEx::WriteOld(const char* path) {
    if (!path || !*path)
        return FALSE;
    uint8_t bytes[MD_OLD_FILE_BYTES];
    ToOldForm(m_Setup, bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    return plat::ReplaceFileContents(LocalFile(path), text, 0644) ? TRUE : FALSE;
}

void CMotionDetectionInfoEx::CleanBuf() {
    std::memset(m_Setup.rcArea, 0, sizeof(m_Setup.rcArea));
}

BOOL CMotionDetectionInfoEx::DeleteElement(int camera, int area) {
    if (!ValidCamera(camera) || area < 0 || area >= MD_AREA_COUNT)
        return FALSE;
    // Removing area 1 copies 2 to 1, 3 to 2 and 4 to 3. Without the reset after the loop, area 4
    // would then stand twice.
    for (int k = area; k + 1 < MD_AREA_COUNT; ++k)
        m_Setup.rcArea[k][camera] = m_Setup.rcArea[k + 1][camera];
    m_Setup.rcArea[MD_AREA_COUNT - 1][camera] = IMGRECT{};
    return TRUE;
}

void CMotionDetectionInfoEx::CopyData(MDSetupEx* target, const MDSetupEx* source) {
    if (target && source && target != source)
        std::memcpy(target, source, sizeof(MDSetupEx));
}

BOOL CMotionDetectionInfoEx::UpdateSize(int width, int height, int /*blockSize*/, int camera) {
    if (!ValidCamera(camera) || width <= 0 || height <= 0 || !IsSetupSize(width, height))
        return FALSE;
    const int oldWidth = m_Setup.nWidth[camera];
    const int oldHeight = m_Setup.nHeight[camera];
    for (int k = 0; k < MD_AREA_COUNT; ++k) {
        IMGRECT& r = m_Setup.rcArea[k][camera];
        if (r.bottom == 0)
            break;
        // Without an earlier size the areas count as already given in the new picture's pixels and
        // are only clamped.
        if (oldWidth > 0 && oldHeight > 0) {
            r.left = Scale(r.left, oldWidth, width);
            r.right = Scale(r.right, oldWidth, width);
            r.top = Scale(r.top, oldHeight, height);
            // A bottom edge of 1 scaled from 480 to 240 rows comes out as 0 here; the last step of
            // the loop lifts it back to 1.
            r.bottom = Scale(r.bottom, oldHeight, height);
        }
        r.left = Clamp(r.left, width);
        r.right = Clamp(r.right, width);
        r.top = Clamp(r.top, height);
        // A bottom edge of 0 would free the area and those after it; keep at least one row.
        r.bottom = std::max<LONG>(Clamp(r.bottom, height), 1);
    }
    m_Setup.nWidth[camera] = width;
    m_Setup.nHeight[camera] = height;
    return TRUE;
}

BOOL CMotionDetectionInfoEx::GetArea(int camera, int area, IMGRECT* rect) const {
    if (!rect || !ValidCamera(camera) || area < 0 || area >= MD_AREA_COUNT)
        return FALSE;
    *rect = m_Setup.rcArea[area][camera];
    return TRUE;
}

BOOL CMotionDetectionInfoEx::SetArea(int camera, int area, const IMGRECT* rect) {
    if (!rect || !ValidCamera(camera) || area < 0 || area >= MD_AREA_COUNT)
        return FALSE;
    // Stored as given, without clamping; a bottom edge of 0 ends the camera's list of areas here.
    m_Setup.rcArea[area][camera] = *rect;
    return TRUE;
}
