/*
 * Turns a dialog template into live child controls. CreateTemplateControls walks the items in
 * order: MakeControl picks the wrapper object for the item's kind, MapDialogUnits converts its
 * rectangle to pixels, and CreateEx then gives the object its window. Font and stacking are
 * applied only after that, since both act on the created control. Ownership passes to the caller
 * through the returned vector, so dropping an entry destroys its wrapper.
 */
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

#include <QGroupBox>

#include <cmath>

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
    // Custom leaves the switch and shares the plain CWnd below with any value outside the cases,
    // so a caller can use the result without testing for null.
    case Ctl::Custom:
        break;
    }
    return std::make_unique<CWnd>();
}

void MapDialogUnits(LPRECT rect, const BaseUnits& base) {
    if (!rect)
        return;
    auto scale = [](LONG units, double unit, int per) {
        return static_cast<LONG>(std::lround(units * unit / per));
    };
    // Four horizontal units make one base.x and eight vertical units one base.y: with base.x 7, an
    // edge at 10 becomes 17.5 and rounds to 18. Edges are scaled, not widths, so two controls that
    // share an edge in the template share it in pixels too.
    rect->left = scale(rect->left, base.x, 4);
    rect->right = scale(rect->right, base.x, 4);
    rect->top = scale(rect->top, base.y, 8);
    rect->bottom = scale(rect->bottom, base.y, 8);
}

std::vector<std::unique_ptr<CWnd>> CreateTemplateControls(const DlgTemplate& tpl, CWnd& parent, CFont& font,
                                                          const BaseUnits& base) {
    std::vector<std::unique_ptr<CWnd>> controls;
    QWidget* above = nullptr;
    for (const DlgItem& item : tpl.items) {
        std::unique_ptr<CWnd> control = MakeControl(item.kind);
        CRect r(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogUnits(&r, base);
        // A control that can't be created is skipped and its object freed, so the result can be
        // shorter than tpl.items and positions in the two need not match.
        if (!control->CreateEx(item.exStyle, nullptr, item.text, item.style | WS_CHILD, r, &parent,
                               static_cast<UINT>(item.id)))
            continue;
        control->SetFont(&font, FALSE);
        // The template's order is the stacking order from the top: a control lies beneath the ones
        // before it (a picture placed after its labels stays behind them). Group boxes lie beneath
        // all of them.
        if (QWidget* w = control->GetWidget()) {
            if (qobject_cast<QGroupBox*>(w))
                w->lower();
            else if (above)
                w->stackUnder(above);
            // A group box is never the reference: the next control would otherwise go beneath the
            // box.
            if (!qobject_cast<QGroupBox*>(w))
                above = w;
        }
        controls.push_back(std::move(control));
    }
    return controls;
}

} // namespace ui
