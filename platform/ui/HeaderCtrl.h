// The column header of a report list: a window of its own (id 0, child of the list) whose
// column clicks reach the list as HDN_ITEMCLICK.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const;
    BOOL GetItemRect(int index, LPRECT rect) const;
};
