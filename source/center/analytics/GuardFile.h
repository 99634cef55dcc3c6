// The site file AGuardSetup.Dat: sixteen camera records of 2856 bytes in camera order.
#pragma once

#include "CameraAnalytics.h"

#include <filesystem>
#include <span>
#include <vector>

namespace analytics {

constexpr int kGuardCameras = 16;

// What a read gave: the file's records as the site wrote them, and the records the cameras filled
// from them write. A camera whose analytics still write the same record is one nobody changed.
struct GuardFileRead {
    std::vector<tagGUARD_CAMERA> records;
    std::vector<tagGUARD_CAMERA> written;
};

// Fills the sixteen cameras from the file: each is emptied, filled from its record and set
// learning; an area entry without a name is named "area<index>". A camera the file has no record
// for gets empty analytics. A file that cannot be opened, or whose length is not a whole number
// of records, changes nothing and answers false. read, when given, takes what the read gave.
bool ReadGuardFile(const std::filesystem::path& path, std::span<CCameraAnalytics, kGuardCameras> cameras,
                   GuardFileRead* read = nullptr);
// Writes the sixteen records as a whole file; false when it could not be written (and then it
// must not be uploaded). With what a read gave, a camera nobody changed since goes back as the
// file held it, bytes its analytics do not keep included (those after a name's NUL, an area's
// empty name).
bool WriteGuardFile(const std::filesystem::path& path,
                    std::span<const CCameraAnalytics, kGuardCameras> cameras,
                    const GuardFileRead* read = nullptr);

} // namespace analytics
