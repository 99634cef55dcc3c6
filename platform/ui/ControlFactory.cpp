#include "platform/ui/ControlFactory.h"

#include "platform/ui/AnimateCtrl.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MonthCalCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"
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
    case Ctl::ListBox:
        return std::make_unique<CListBox>();
    case Ctl::ListView:
        return std::make_unique<CListCtrl>();
    case Ctl::TreeView:
        return std::make_unique<CTreeCtrl>();
    case Ctl::Tab:
        return std::make_unique<CTabCtrl>();
    case Ctl::Progress:
        return std::make_unique<CProgressCtrl>();
    case Ctl::Slider:
        return std::make_unique<CSliderCtrl>();
    case Ctl::Spin:
        return std::make_unique<CSpinButtonCtrl>();
    case Ctl::DateTime:
        return std::make_unique<CDateTimeCtrl>();
    case Ctl::MonthCal:
        return std::make_unique<CMonthCalCtrl>();
    case Ctl::Animate:
        return std::make_unique<CAnimateCtrl>();
    case Ctl::ScrollBar:
        return std::make_unique<CScrollBar>();
    case Ctl::IPAddress:
        return std::make_unique<CIPAddressCtrl>();
    case Ctl::Custom:
        break;
    }
    return std::make_unique<CWnd>();
}

} // namespace ui
