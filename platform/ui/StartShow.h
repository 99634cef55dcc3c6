// The show command a program is started with, as its starter asks (a companion started
// minimised): the starter puts it in the new program's environment, and the program's first
// top-level window without an owner takes it in place of a plain show, once.
#pragma once

#include <string>

namespace ui {

inline constexpr const char* kStartShowVariable = "DZ_START_SHOW";

// The environment entry that starts a program with this show command (SW_ values).
std::string StartShowEntry(int showCommand);

// The show command a first plain show of a top-level window without an owner takes: the one the
// program was started with, once; otherwise requested. The entry is taken out of the environment
// at the first call, so the programs this one starts do not inherit it.
int TakeStartShow(int requested);

} // namespace ui
