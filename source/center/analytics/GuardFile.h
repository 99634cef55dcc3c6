// The site file AGuardSetup.Dat: sixteen camera records of 2856 bytes in camera order.
#pragma once

#include "CameraAnalytics.h"

#include <filesystem>
#include <span>

namespace analytics {

constexpr int kGuardCameras = 16;

// Fills the sixteen cameras from the file: each is emptied, filled from its record and set
// learning; an area entry without a name is named "area<index>". A camera the file has no record
// for gets empty analytics. A file that cannot be opened, or whose length is not a whole number
// of records, changes nothing and answers false.
bool ReadGuardFile(const std::filesystem::path& path, std::span<CCameraAnalytics, kGuardCameras> cameras);
// Writes the sixteen records as a whole file; false when it could not be written (and then it
// must not be uploaded).
bool WriteGuardFile(const std::filesystem::path& path,
                    std::span<const CCameraAnalytics, kGuardCameras> cameras);

} // namespace analytics
