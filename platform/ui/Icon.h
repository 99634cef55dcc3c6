// Icons by resource id: the program's icons from the generated artwork and the system's standard
// ones (IDI_...). A loaded icon is shared and lives as long as the process; DestroyIcon leaves it.
#pragma once

#include "platform/ui/Resources.h"
#include "platform/ui/WinDefs.h"

#include <QIcon>
#include <QImage>

#include <filesystem>

// The system's icons (a null instance).
inline const char* const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const char* const IDI_HAND = MAKEINTRESOURCE(32513);
inline const char* const IDI_ERROR = IDI_HAND;
inline const char* const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const char* const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const char* const IDI_WARNING = IDI_EXCLAMATION;
inline const char* const IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const char* const IDI_INFORMATION = IDI_ASTERISK;

// The icon of the name: instance null for a system icon, AfxGetResourceHandle() for one of the
// program's (MAKEINTRESOURCE of its id). Null when there is no such icon. UI thread only.
HICON LoadIcon(HINSTANCE instance, const char* name);
// Shared icons stay loaded: answers TRUE for a loaded icon.
BOOL DestroyIcon(HICON icon);

namespace ui {

// The program's icon of that resource id (as the application object loads it).
HICON LoadIconResource(UINT id);
// The icon an icon file (or another picture file) holds, made 32 x 32, as the system loads an
// icon from a file; null when the file cannot be read. It stays loaded, as a resource icon does.
HICON LoadIconFile(const std::filesystem::path& file);
// The picture of an icon, 32 x 32 pixels; null for a null handle.
QImage IconImage(HICON icon);
QIcon IconOf(HICON icon);

} // namespace ui
