// CRC-32C (Castagnoli), the checksum of every record and frame the engine stores. Uses the
// processor's CRC instruction where there is one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vdb {

// Continues crc over bytes; start with 0. Crc32c(Crc32c(0, a), b) == Crc32c(0, a + b).
uint32_t Crc32c(uint32_t crc, const void* bytes, size_t length);

} // namespace vdb
