/*
 * Turns a notice into words and hands it to the one process-wide sink, or to standard error when
 * none is set. A notice given by text id goes through NoticeWords first and then takes the same
 * path as a plain one. The sink and the text source share one lock, held only to copy or swap
 * them, so both are called outside it.
 */
#include "platform/base/Notice.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex g_sinkLock;
NoticeSink g_sink;
NoticeTextSource g_textSource;

const char* KindName(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Information:
        return "information";
    case NoticeKind::Warning:
        return "warning";
    case NoticeKind::Error:
        return "error";
    }
    return "notice";
}

NoticeTextSource TextSource() {
    std::lock_guard lock(g_sinkLock);
    return g_textSource;
}

std::string TableText(const NoticeTextSource& source, uint32_t id, const std::vector<std::string>& values) {
    return source ? source(id, values) : std::string();
}

} // namespace

NoticeTextSource SetNoticeTextSource(NoticeTextSource source) {
    std::lock_guard lock(g_sinkLock);
    std::swap(g_textSource, source);
    return source;
}

std::string NoticeWords(const NoticeText& text) {
    // One copy serves the whole notice, so a source installed meanwhile cannot mix two tables in
    // it.
    const NoticeTextSource source = TextSource();
    std::vector<std::string> values;
    std::string raw = "text " + std::to_string(text.id);
    for (const NoticeValue& value : text.values) {
        if (const auto* word = std::get_if<NoticeWordId>(&value)) {
            std::string said = TableText(source, word->id, {});
            if (said.empty())
                said = "word " + std::to_string(word->id);
            values.push_back(std::move(said));
        } else {
            values.push_back(std::get<std::string>(value));
        }
        // The value is already in the list, so a size of 1 marks the first one, which follows a
        // colon.
        raw += (values.size() == 1 ? ": " : "; ") + values.back();
    }
    std::string words = TableText(source, text.id, values);
    return words.empty() ? raw : words;
}

NoticeSink SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(g_sinkLock);
    std::swap(g_sink, sink);
    return sink;
}

NoticeSink SetNoticeSink(PlainNoticeSink sink) {
    // An empty sink stays empty: wrapped, it would look set to Notify and throw when called.
    if (!sink)
        return SetNoticeSink(NoticeSink{});
    return SetNoticeSink([plain = std::move(sink)](NoticeKind kind, const std::string& text, NoticeWait) {
        plain(kind, text);
    });
}

void Notify(NoticeKind kind, const std::string& text, NoticeWait wait) {
    NoticeSink sink;
    {
        std::lock_guard lock(g_sinkLock);
        sink = g_sink;
    }
    // The sink runs outside the lock: a message box may take its time, and may notify again.
    if (sink)
        sink(kind, text, wait);
    else
        std::fprintf(stderr, "%s: %s\n", KindName(kind), text.c_str());
}

void Notify(NoticeKind kind, const NoticeText& text, NoticeWait wait) {
    Notify(kind, NoticeWords(text), wait);
}

} // namespace plat
