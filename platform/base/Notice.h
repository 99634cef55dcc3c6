// The user-notice sink: libraries never show windows; they report here. Programs connect the
// sink to message boxes, tests to a recorder. Without a sink, notices go to standard error.
#pragma once

#include <functional>
#include <string>

namespace plat {

enum class NoticeKind { Information, Warning, Error };

using NoticeSink = std::function<void(NoticeKind kind, const std::string& text)>;

// Installs the sink for the whole process and answers the one it replaces (empty: none).
NoticeSink SetNoticeSink(NoticeSink sink);
// Thread-safe; the sink is called on the caller's thread.
void Notify(NoticeKind kind, const std::string& text);

} // namespace plat
