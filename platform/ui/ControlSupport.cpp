/*
 * Carries what a control reports to its parent and the small conversions the controls share.
 * NotifyCommand and NotifyParent both look the control up in the HandleTable and send nothing when
 * it is unknown or has no parent. CopyText hands text out through a caller's buffer, ScrollCode
 * translates slider actions and StripPrefix turns captions into plain text.
 */
#include "platform/ui/ControlSupport.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Wnd.h"

#include <QAbstractSlider>

#include <algorithm>
#include <cstring>

namespace ui {

// WM_COMMAND packs id and code into 16 bits each, so a larger id is cut here, while WM_NOTIFY
// carries it whole.
void NotifyCommand(HWND control, UINT code) {
    WindowData* d = HandleTable::Data(control);
    if (!d || !d->parent)
        return;
    ::SendMessage(d->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(d->id), code),
                  LparamFromHwnd(control));
}

LRESULT NotifyParent(HWND control, NMHDR* hdr, UINT code) {
    WindowData* d = HandleTable::Data(control);
    if (!d || !d->parent || !hdr)
        return 0;
    hdr->hwndFrom = control;
    hdr->idFrom = static_cast<UINT_PTR>(d->id);
    hdr->code = code;
    return ::SendMessage(d->parent, WM_NOTIFY, static_cast<WPARAM>(d->id), reinterpret_cast<LPARAM>(hdr));
}

// Cuts to fit, terminator included: "Hello" with size 4 stores "Hel" and answers 3.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    if (size == 0 || !buffer)
        return 0;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = '\0';
    return static_cast<LRESULT>(n);
}

UINT ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return SB_THUMBTRACK;
    }
}

// "Save && E&xit" gives "Save & Exit"; a lone mark at the end is dropped.
QString StripPrefix(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace ui
