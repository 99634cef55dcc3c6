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
    return static_cast<LONG>(std::clamp<int64_t>(static_cast<int64_t>(value) * to / from, 0, to));
}

LONG Clamp(LONG value, int limit) {
    return std::clamp<LONG>(value, 0, limit);
}

} // namespace

CMotionDetectionInfoEx::CMotionDetectionInfoEx() = default;
CMotionDetectionInfoEx::~CMotionDetectionInfoEx() = default;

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
    while (bytes.size() <= sizeof(MDSetupEx) && in.read(chunk, sizeof(chunk)).gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    return Load(bytes.data(), bytes.size());
}

BOOL CMotionDetectionInfoEx::Load(const void* bytes, size_t size) {
    if (!bytes || size != sizeof(MDSetupEx))
        return FALSE;
    MDSetupEx setup;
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
        if (oldWidth > 0 && oldHeight > 0) {
            r.left = Scale(r.left, oldWidth, width);
            r.right = Scale(r.right, oldWidth, width);
            r.top = Scale(r.top, oldHeight, height);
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
    m_Setup.rcArea[area][camera] = *rect;
    return TRUE;
}
