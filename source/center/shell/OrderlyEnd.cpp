/*
 * Sets a flag that stays set, then posts WM_CLOSE, so the close handler already finds the flag
 * raised.
 */
#include "source/center/shell/OrderlyEnd.h"

#include "platform/ui/Wnd.h"

namespace {

bool g_bOrderlyEnd = false; // UI thread only

} // namespace

void RequestOrderlyEnd(CWnd* mainWindow) {
    g_bOrderlyEnd = true;
    if (mainWindow && mainWindow->m_hWnd)
        mainWindow->PostMessage(WM_CLOSE);
}

bool IsOrderlyEndRequested() {
    return g_bOrderlyEnd;
}
