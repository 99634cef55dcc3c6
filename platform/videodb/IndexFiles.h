// The four time-index files of a store folder, by kind.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>

namespace vdb {

inline constexpr const char* kIndexFileNames[4] = {"Time.inx", "PreAlarm.inx", "Sensor.inx", "Motion.inx"};

long CreateIndexFiles(uint32_t version, const char* folder, const GUID* site, long indexId,
                      long timeIndexSize, long otherIndexSize);

} // namespace vdb
