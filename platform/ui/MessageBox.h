// Message boxes of the window code; they go through the prompter (see Prompter.h) and may be
// called from any thread.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string_view>

// A caption of null uses the application's title.
int MessageBox(HWND owner, std::string_view text, const char* caption, UINT type);
int AfxMessageBox(std::string_view text, UINT type = MB_OK, UINT helpId = 0);
