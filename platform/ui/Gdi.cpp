// System colours of the classic desktop scheme: the windows of the system were drawn against it,
// and a fixed table keeps their look the same on every machine.
#include "platform/ui/Gdi.h"

namespace {

struct SysColorEntry {
    int index;
    COLORREF color;
};

constexpr SysColorEntry kSysColors[] = {
    {COLOR_SCROLLBAR, RGB(212, 208, 200)},
    {COLOR_BACKGROUND, RGB(58, 110, 165)},
    {COLOR_MENU, RGB(212, 208, 200)},
    {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
    {COLOR_MENUTEXT, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(212, 208, 200)},
    {COLOR_BTNSHADOW, RGB(128, 128, 128)},
    {COLOR_GRAYTEXT, RGB(128, 128, 128)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
    {COLOR_3DLIGHT, RGB(212, 208, 200)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
};

} // namespace

COLORREF GetSysColor(int index) {
    for (const SysColorEntry& e : kSysColors)
        if (e.index == index)
            return e.color;
    return RGB(0, 0, 0);
}
