// The user-notice sink: libraries never show windows; they report here. Programs connect the
// sink to message boxes, tests to a recorder. Without a sink, notices go to standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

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

// A notice in the program's own words. The libraries below the string tables name a text of the
// program's table by its id and give the values for its places ("%s"), in order; a value may itself
// be a word of the table (the kind of a file). The text source the program installs turns them into
// the words the notice shows.
struct NoticeWordId {
    uint32_t id = 0;
    bool operator==(const NoticeWordId&) const = default;
};
using NoticeValue = std::variant<std::string, NoticeWordId>;
struct NoticeText {
    uint32_t id = 0;
    std::vector<NoticeValue> values;
    bool operator==(const NoticeText&) const = default;
};
// The table's text of id with its places filled by the values; empty when the table has no text.
using NoticeTextSource = std::function<std::string(uint32_t id, const std::vector<std::string>& values)>;
// Installs the text source for the whole process and answers the one it replaces (empty: none).
NoticeTextSource SetNoticeTextSource(NoticeTextSource source);
// The words of a notice text. Without a source, or when the table has no text for an id, the ids
// and values as they stand ("text 63900: /a/b; word 63911"), so nothing told is lost.
std::string NoticeWords(const NoticeText& text);
void Notify(NoticeKind kind, const NoticeText& text, NoticeWait wait = NoticeWait::No);

} // namespace plat
