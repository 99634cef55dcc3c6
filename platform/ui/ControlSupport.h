// Small helpers shared by the standard controls: notifications to the parent, texts, the wrappers'
// calls of their own controls and the scroll codes of sliders.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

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
// A caption without its mnemonic marks: "&" marks the next character; "&&" stands for one "&".
QString StripPrefix(const QString& text);
// Copies text into a caller's buffer of size chars (as WM_GETTEXT does); answers the length.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer);

// The scroll-bar code (SB_LINEDOWN...) of a Qt slider action.
UINT ScrollCode(int action);

// How a control's wrapper object calls its control: a message sent with an index or a text, the
// answer taken as the type the wrapper gives. A wrapper's file takes them in with
// `using namespace ui::calls;`.
namespace calls {

template <class T> T Send(const CWnd* control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return static_cast<T>(const_cast<CWnd*>(control)->SendMessage(message, wParam, lParam));
}
// An index as wParam; -1 (none, or all) keeps every bit set, as Windows reads it.
inline WPARAM Index(int index) {
    return static_cast<WPARAM>(static_cast<intptr_t>(index));
}
// A text as lParam; null is sent as the empty text.
inline LPARAM Text(const char* text) {
    return reinterpret_cast<LPARAM>(text ? text : "");
}

} // namespace calls

} // namespace ui
