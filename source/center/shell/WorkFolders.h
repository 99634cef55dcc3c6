// The client's working folders as the main window empties them: the working folder of site files
// (below <station root>/Dizude) at the program's end, the temporary data folder at its start.
#pragma once

#include <string>

namespace shell {

// The working folder of site files, below the program folder.
inline constexpr const char* kSiteFilesFolder = "Dizude";

// Deletes every plain file below folder, keeping the folders. Only a folder below
// <station root>/Dizude is emptied, and no link is followed (a link is removed, not its target).
void DeleteFolderFiles(const std::string& folder);
// Deletes the plain files directly in folder; sub-folders and what they hold stay.
void DeletePlainFilesIn(const std::string& folder);

} // namespace shell
