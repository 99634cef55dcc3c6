/*
 * Holds a site's recording schedule in one fixed array of cameras and moves it to and from its
 * file form. Reading goes from ReadBounded through FromBytes, which builds a separate array and
 * replaces m_cameras only once every value has passed; saving goes from ToBytes through
 * WriteWhole. The constructor fills in the default schedule, so the accessors have valid cells
 * before a file is read. The accessors pass their indices through InRange before touching the
 * array, and the holiday lists take no part in this code.
 */
#include "platform/setupfiles/RecordSchedule.h"

#include "platform/setupfiles/SetupFileIo.h"

#include <cstring>

CSRecordSchedule::CSRecordSchedule() {
    Create();
}

CSRecordSchedule::~CSRecordSchedule() = default;

bool CSRecordSchedule::InRange(int camera, int column, int row) {
    return camera >= 0 && camera < kCameras && column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

CSRecordSchedule::Camera CSRecordSchedule::DefaultCamera() {
    Camera camera;
    for (auto& cell : camera.cells)
        cell = {kDefaultFlags, 0};
    return camera;
}

bool CSRecordSchedule::Create() {
    m_cameras.fill(DefaultCamera());
    return true;
}

bool CSRecordSchedule::Create(const std::string& path) {
    std::string bytes;
    if (plat::setupfiles::ReadBounded(path, kFileSize, bytes) != plat::setupfiles::ReadStatus::Ok)
        return false;
    return FromBytes(bytes);
}

bool CSRecordSchedule::FromBytes(std::string_view bytes) {
    using plat::setupfiles::TakeRecord;
    size_t pos = 0;
    tagRECORD_SCHEDULE_HEADER header;
    // The exact length is checked first, 24 + 16 * 580 = 9304 bytes, so the TakeRecord calls in
    // the loops below cannot run short and their results need no test. The header's counts must
    // match too, since the loops run over the compiled-in sizes.
    if (bytes.size() != kFileSize || !TakeRecord(bytes, pos, header) ||
        std::memcmp(header.szMagic, kRecordScheduleMagic, sizeof header.szMagic) != 0 ||
        header.dwVersion != kRecordScheduleVersion || header.dwCameras != kCameras ||
        header.dwColumns != kColumns || header.dwRows != kRows)
        return false;
    std::array<Camera, kCameras> cameras;
    for (auto& camera : cameras) {
        TakeRecord(bytes, pos, camera.displayMode);
        if (camera.displayMode > 1)
            return false;
        for (auto& cell : camera.cells) {
            TakeRecord(bytes, pos, cell);
            if (cell.dwFlags & ~RECORD_FLAG_ALL)
                return false;
        }
    }
    m_cameras = cameras;
    return true;
}

std::string CSRecordSchedule::ToBytes() const {
    tagRECORD_SCHEDULE_HEADER header{};
    std::memcpy(header.szMagic, kRecordScheduleMagic, sizeof header.szMagic);
    header.dwVersion = kRecordScheduleVersion;
    header.dwCameras = kCameras;
    header.dwColumns = kColumns;
    header.dwRows = kRows;
    std::string bytes;
    bytes.reserve(kFileSize);
    plat::setupfiles::PutRecord(bytes, header);
    for (const auto& camera : m_cameras) {
        plat::setupfiles::PutRecord(bytes, camera.displayMode);
        for (const auto& cell : camera.cells)
            plat::setupfiles::PutRecord(bytes, cell);
    }
    return bytes;
}

bool CSRecordSchedule::SaveFile(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(), 0644);
}

uint32_t CSRecordSchedule::GetRecordFlag(int camera, int column, int row, int32_t* timeValue) const {
    if (!InRange(camera, column, row))
        return 0;
    // Cells lie column by column, the order the file uses: column 2, row 5 is cell 2 * 24 + 5 = 53
    // of 72.
    const auto& cell = m_cameras[camera].cells[column * kRows + row];
    if (timeValue)
        *timeValue = cell.lTime;
    return cell.dwFlags;
}

bool CSRecordSchedule::ModifyRecordFlag(int camera, int column, int row, uint32_t clear, uint32_t set) {
    if (!InRange(camera, column, row) || (set & ~RECORD_FLAG_ALL))
        return false;
    auto& cell = m_cameras[camera].cells[column * kRows + row];
    // Clearing comes before setting, so a flag in both masks ends up set: flags 0x0003 with clear
    // 0x0003 and set 0x0002 become 0x0002. Only set is limited to the known flags, as clearing an
    // unknown bit changes nothing.
    cell.dwFlags = (cell.dwFlags & ~clear) | set;
    return true;
}

int CSRecordSchedule::GetDisplayMode(int camera) const {
    return InRange(camera, 0, 0) ? static_cast<int>(m_cameras[camera].displayMode) : 0;
}

bool CSRecordSchedule::SetDisplayMode(int camera, int mode) {
    if (!InRange(camera, 0, 0) || mode < 0 || mode > 1)
        return false;
    m_cameras[camera].displayMode = static_cast<uint32_t>(mode);
    return true;
}

int32_t CSRecordSchedule::GetTimeZone(int camera, int column, int row) const {
    return InRange(camera, column, row) ? m_cameras[camera].cells[column * kRows + row].lTime : 0;
}

bool CSRecordSchedule::SetTimeZone(int camera, int column, int row, int32_t value) {
    if (!InRange(camera, column, row))
        return false;
    m_cameras[camera].cells[column * kRows + row].lTime = value;
    return true;
}

bool CSRecordSchedule::CopyCamera(int source, int target) {
    if (!InRange(source, 0, 0) || !InRange(target, 0, 0))
        return false;
    m_cameras[target] = m_cameras[source];
    return true;
}
