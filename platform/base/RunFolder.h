// The station's run folder, <station root>/run: the programs' message sockets and the lock files of
// their named mutexes. Whoever can write in it could put a socket or a lock of their own in a
// program's place, so it must be this user's alone.
#pragma once

#include <filesystem>

namespace plat {

std::filesystem::path RunFolder();

// Makes the run folder (mode 0700) when it is missing. One that exists is used only when it is a
// folder of its own (not a link), owned by this user, that neither group nor others may write;
// otherwise it is refused: false, with an error notice that names the folder and what is wrong.
bool EnsureRunFolder();

} // namespace plat
