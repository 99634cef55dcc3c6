// Makes the layer's object of a template control kind (a CButton for a button...); the dialog
// keeps it until a member of the dialog takes the control over.
#pragma once

#include "platform/ui/DialogTemplate.h"

#include <memory>

class CWnd;

namespace ui {

std::unique_ptr<CWnd> MakeControl(Ctl kind);

} // namespace ui
