// The program's end of the user-notice sink: every notice a library gives becomes a message box on
// the UI thread, captioned with the program's title (ui::ApplicationTitle) and owned by no window,
// and a notice given by text id says the words of the program's string table.
// A caller that waits for the notice (plat::NoticeWait::UntilClosed) goes on once the box is
// closed; any other caller goes on at once. Before the application exists and after its loop has
// ended nobody can be shown a box, and the notice goes to standard error.
#pragma once

#include "platform/base/Notice.h"

namespace ui {

// Installed for its lifetime; every windowed program makes one first thing in main, before any
// library can notify, and the sink and text source it replaced are back when it goes. The program
// points the string tables at its own before anything can notify.
class NoticeBoxes {
public:
    NoticeBoxes();
    ~NoticeBoxes();
    NoticeBoxes(const NoticeBoxes&) = delete;
    NoticeBoxes& operator=(const NoticeBoxes&) = delete;

    // The message-box style of a notice of this kind (its icon and the OK button).
    static unsigned BoxType(plat::NoticeKind kind);

private:
    plat::NoticeSink m_previous;
    plat::NoticeTextSource m_previousTexts;
};

} // namespace ui
