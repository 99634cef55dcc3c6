#include "platform/base/Notice.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex g_sinkLock;
NoticeSink g_sink;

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

} // namespace

NoticeSink SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(g_sinkLock);
    std::swap(g_sink, sink);
    return sink;
}

NoticeSink SetNoticeSink(PlainNoticeSink sink) {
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

} // namespace plat
