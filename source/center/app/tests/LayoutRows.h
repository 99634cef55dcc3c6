// The client's windows for the layout check, one row per template, gathered by area: the remote
// setup sheet and its pages, the tools, and the rest of the client's windows.
#pragma once

#include "testing/ui/LayoutCheck.h"

#include <vector>

namespace dizude_layout {

std::vector<testing_ui::WindowRow> SetupRows();
std::vector<testing_ui::WindowRow> ToolRows();
std::vector<testing_ui::WindowRow> ClientRows();

} // namespace dizude_layout
