// The station root: the folder that stands for the program folder of the system's programs.
// $DIZUDE_HOME, else $XDG_DATA_HOME/dizude, else ~/.local/share/dizude. Read at each call, so a
// test can point it at a fresh folder.
#pragma once

#include <filesystem>

namespace plat {

std::filesystem::path StationRoot();
// Creates the station root (and its parents) when missing; false when that fails.
bool EnsureStationRoot();

} // namespace plat
