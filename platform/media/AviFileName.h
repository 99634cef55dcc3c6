// The name of a new AVI file that no other file holds: an export never writes over a file already
// there, not even one that another export, in this process or another, is choosing at the same time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace plat::media {

// Free forms of a name tried after the name itself: " ( 00 )" to " ( 99 )".
inline constexpr int kFreeNameTries = 100;

// Takes the name when no file holds it, else "%s ( %02d ).avi" of the name up to its last '.' with
// the first free counter from 0. The file is created empty at once (exclusively), so the name is
// this caller's from then on; its writer opens it later. toLocal turns a name of the caller's form
// into the local path; the name's folder must exist. False, with nothing created and the name
// unchanged, when no form of it is free or the file cannot be made (no folder, no right).
bool ClaimFreeAviName(std::string& name,
                      const std::function<std::filesystem::path(const std::string&)>& toLocal);

} // namespace plat::media
