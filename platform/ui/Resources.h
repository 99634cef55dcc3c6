// Where the window layer finds its artwork (bitmaps and animation clips by resource id). The
// artwork is made at build time; the folder is $DZ_ARTWORK when set, else "artwork" beside the
// program, else the build tree's artwork folder.
#pragma once

#include "platform/ui/WinDefs.h"

#include <filesystem>

namespace ui {

std::filesystem::path ArtworkFolder();
// <artwork>/bitmaps/<id>.bmp
std::filesystem::path BitmapResourcePath(UINT id);
// <artwork>/clips/<id>.avi
std::filesystem::path ClipResourcePath(UINT id);

} // namespace ui
