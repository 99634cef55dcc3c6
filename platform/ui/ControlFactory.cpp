#include "platform/ui/ControlFactory.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"

namespace ui {

std::unique_ptr<CWnd> MakeControl(Ctl kind) {
    switch (kind) {
    case Ctl::Button:
        return std::make_unique<CButton>();
    case Ctl::Edit:
        return std::make_unique<CEdit>();
    case Ctl::Static:
        return std::make_unique<CStatic>();
    case Ctl::ComboBox:
        return std::make_unique<CComboBox>();
    default:
        return std::make_unique<CWnd>();
    }
}

} // namespace ui
