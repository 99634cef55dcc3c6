// Template 102 of the main window, as a constant table beside its class.
#pragma once

#include "platform/ui/DialogTemplate.h"

const ui::DlgTemplate& MainWindowTemplate();
