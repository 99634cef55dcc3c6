// Small helpers shared by the standard controls: notifications to the parent and texts.
#pragma once

#include "platform/ui/ControlMessages.h"

#include <QString>

#include <string>
#include <string_view>

namespace ui {

// Sends WM_COMMAND with the control's id and the code to the control's parent.
void NotifyCommand(HWND control, UINT code);
// Fills the header (sender, id, code) and sends WM_NOTIFY to the control's parent; answers the
// parent's result (0 without a parent).
LRESULT NotifyParent(HWND control, NMHDR* hdr, UINT code);

inline QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string ToStd(const QString& s) {
    return s.toStdString();
}
// Copies text into a caller's buffer of size chars (as WM_GETTEXT does); answers the length.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer);

} // namespace ui
