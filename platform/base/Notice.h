// The user-notice sink: libraries never show windows; they report here. Programs connect the
// sink to message boxes, tests to a recorder. Without a sink, notices go to standard error.
#pragma once

#include <functional>
#include <string>

namespace plat {

enum class NoticeKind { Information, Warning, Error };

// Whether the caller goes on at once or waits until the person has closed the notice (a thread
// that must not act before the person has read it).
enum class NoticeWait { No, UntilClosed };

using NoticeSink = std::function<void(NoticeKind kind, const std::string& text, NoticeWait wait)>;
// A sink to which waiting and not waiting are alike (a recorder).
using PlainNoticeSink = std::function<void(NoticeKind kind, const std::string& text)>;

// Installs the sink for the whole process and answers the one it replaces (empty: none).
NoticeSink SetNoticeSink(NoticeSink sink);
NoticeSink SetNoticeSink(PlainNoticeSink sink);
// Thread-safe; the sink is called on the caller's thread. With NoticeWait::UntilClosed it returns
// once the person has closed the notice (at once when nobody can be shown it).
void Notify(NoticeKind kind, const std::string& text, NoticeWait wait = NoticeWait::No);

} // namespace plat
