// Where the window layer finds its artwork (bitmaps and animation clips by resource id). The
// artwork is made at build time; the folder is $DZ_ARTWORK when set, else "artwork" beside the
// program, else the build tree's artwork folder.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstdint>
#include <filesystem>

// A resource named by number where a name is expected, as the window code passes ids.
inline const char* MAKEINTRESOURCE(UINT id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id & 0xFFFF));
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// Where resources come from: null names the system's own (standard cursors and icons), the
// resource handle the program's artwork.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
HINSTANCE AfxGetResourceHandle();

namespace ui {

std::filesystem::path ArtworkFolder();
// <artwork>/bitmaps/<id>.bmp
std::filesystem::path BitmapResourcePath(UINT id);
// <artwork>/clips/<id>.avi
std::filesystem::path ClipResourcePath(UINT id);
// <artwork>/icons/<id>.png
std::filesystem::path IconResourcePath(UINT id);
// <artwork>/cursors/<id>.png (its hot spot in the picture's texts HotSpotX and HotSpotY)
std::filesystem::path CursorResourcePath(UINT id);

} // namespace ui
