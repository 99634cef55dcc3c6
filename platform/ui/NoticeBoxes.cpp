#include "platform/ui/NoticeBoxes.h"

#include "platform/strings/ResString.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

#include <cstdio>

namespace ui {
namespace {

struct KindIcon {
    plat::NoticeKind kind;
    UINT icon;
};
constexpr KindIcon kKindIcons[] = {
    {plat::NoticeKind::Information, MB_ICONINFORMATION},
    {plat::NoticeKind::Warning, MB_ICONWARNING},
    {plat::NoticeKind::Error, MB_ICONERROR},
};

void ToStandardError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ShowNotice(plat::NoticeKind kind, const std::string& text, plat::NoticeWait wait) {
    // The caption is read when the box opens: the program may settle its title after the notice.
    auto show = [kind, text] { ::MessageBox(nullptr, text, nullptr, NoticeBoxes::BoxType(kind)); };
    if (wait == plat::NoticeWait::UntilClosed) {
        // On the UI thread the box is shown at once; from another thread the call waits for it.
        if (!RunOnUiThread(show))
            ToStandardError(text);
        return;
    }
    // Not even the UI thread waits: the box opens at the loop's next turn, not inside the work of
    // whoever noticed.
    if (!PostToUiThread(show))
        ToStandardError(text);
}

} // namespace

NoticeBoxes::NoticeBoxes()
    : m_previous(plat::SetNoticeSink(plat::NoticeSink(&ShowNotice))),
      m_previousTexts(plat::SetNoticeTextSource(TableNoticeTexts())) {}

NoticeBoxes::~NoticeBoxes() {
    plat::SetNoticeTextSource(std::move(m_previousTexts));
    plat::SetNoticeSink(std::move(m_previous));
}

unsigned NoticeBoxes::BoxType(plat::NoticeKind kind) {
    for (const KindIcon& entry : kKindIcons)
        if (entry.kind == kind)
            return MB_OK | entry.icon;
    return MB_OK;
}

} // namespace ui
