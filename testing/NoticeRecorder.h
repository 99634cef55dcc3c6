// Records the user notices given while the object lives, from any thread, instead of showing them.
// A notice given by text id is recorded in the words of the string tables in use, as a person
// would read it.
#pragma once

#include "platform/base/Notice.h"
#include "platform/strings/ResString.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class NoticeRecorder {
public:
    struct Notice {
        plat::NoticeKind kind;
        std::string text;
        plat::NoticeWait wait = plat::NoticeWait::No;
    };

    NoticeRecorder() : m_previousTexts(plat::SetNoticeTextSource(TableNoticeTexts())) {
        m_previous = plat::SetNoticeSink(
            [this](plat::NoticeKind kind, const std::string& text, plat::NoticeWait wait) {
                std::lock_guard guard(m_lock);
                m_notices.push_back({kind, text, wait});
            });
    }
    ~NoticeRecorder() {
        plat::SetNoticeSink(m_previous);
        plat::SetNoticeTextSource(m_previousTexts);
    }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    // Copies, so that a notice given meanwhile by another thread cannot move them.
    std::vector<Notice> Notices() const {
        std::lock_guard guard(m_lock);
        return m_notices;
    }
    // The texts of the errors alone.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const Notice& notice : Notices())
            if (notice.kind == plat::NoticeKind::Error)
                errors.push_back(notice.text);
        return errors;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Notice> m_notices;
    plat::NoticeTextSource m_previousTexts;
    plat::NoticeSink m_previous;
};

} // namespace testing_support
