// The start-up trace: with DIZUDE_STARTUP_TRACE set in the environment, each stage of a program's
// start (libraries loaded, settings read, window up, connected, logged in, first live picture)
// writes one line to standard error with the time since the process started. Without it nothing
// is written and a mark costs one flag test, so the marks stay in the code for the next look.
#pragma once

#include <string_view>

namespace plat {

// Whether DIZUDE_STARTUP_TRACE was set when the process started.
bool StartupTraceOn();
// "startup: <ms since the process started> ms (+<ms since the previous mark>) <what>".
void StartupMark(std::string_view what);
// As StartupMark, but only the first mark of this text in the process is written: for stages
// that a steady stream passes again and again (a picture decoded, a picture painted).
void StartupMarkOnce(std::string_view what);

} // namespace plat
