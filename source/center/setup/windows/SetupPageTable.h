// The remote setup sheet's page table: one row per page, in tab order, saying how the page is
// titled, what it needs to be built and to get a tab, and how it is made. The sheet, its tests and
// the layout check all read these rows, so a new page is its row here and its own files.
#pragma once

#include "source/center/setup/SetupSheetTabs.h"

#include <span>

std::span<const SetupPageDesc> SetupPages();
