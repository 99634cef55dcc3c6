/*
 * Looks up each caption's string and writes it to the control with that id; an empty result counts
 * as missing, and the caller chooses whether it blanks the control.
 */
#include "platform/ui/DialogKit.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Wnd.h"

namespace ui {

void ApplyCaptions(CWnd& wnd, std::span<const Caption> captions, MissingText missing) {
    for (const Caption& c : captions) {
        CWnd* control = wnd.GetDlgItem(c.id);
        if (!control)
            continue;
        const std::string text = LoadResString(c.text);
        if (text.empty() && missing == MissingText::KeepTemplate)
            continue;
        control->SetWindowText(text);
    }
}

} // namespace ui
