// What stands at a path that should be a plain file, as a word of the string tables, for the
// messages that refuse it.
#pragma once

#include <cstdint>

namespace plat {

// The words' ids in every program's string table.
inline constexpr uint32_t kKindFolder = 63910;        // "a folder"
inline constexpr uint32_t kKindNamedPipe = 63911;     // "a named pipe"
inline constexpr uint32_t kKindSocket = 63912;        // "a socket"
inline constexpr uint32_t kKindDevice = 63913;        // "a device"
inline constexpr uint32_t kKindSymbolicLink = 63914;  // "a symbolic link"
inline constexpr uint32_t kKindSomethingElse = 63915; // "something other than a file"

// The word for what a st_mode says stands there.
uint32_t NotAFileKind(unsigned mode);

} // namespace plat
