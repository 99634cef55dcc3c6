// What stands at a path that should be a plain file, in a person's words, for the messages that
// refuse it.
#pragma once

namespace plat {

// "a named pipe", "a folder", ... from a st_mode.
const char* NotAFileKind(unsigned mode);

} // namespace plat
