// CRC-32C (Castagnoli), the checksum of every record and frame the engine stores. Uses the
// processor's CRC instruction where there is one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vdb {

// Continues crc over bytes; start with 0. Crc32c(Crc32c(0, a), b) == Crc32c(0, a + b).
uint32_t Crc32c(uint32_t crc, const void* bytes, size_t length);

// The checksums of count items of length bytes each, one every stride bytes from first:
// out[i] == Crc32c(0, first + i * stride, length). Several items are summed at once, which is
// several times faster than one after another for short items such as index records.
void Crc32cEach(const void* first, size_t stride, size_t length, size_t count, uint32_t* out);

} // namespace vdb
