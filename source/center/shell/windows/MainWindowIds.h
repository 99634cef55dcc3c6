// The main window's control ids and messages (common/windows/MainWindowIds.h), with the lists of
// ids its template holds.
#pragma once

#include "source/center/common/windows/MainWindowIds.h"

#include <span>

// The ids of the 42 day cells of the status panel's calendar, in cell order.
std::span<const int> CalendarCellIds();
// The ids of the owner-drawn buttons, in template order.
std::span<const int> MainSkinButtonIds();
