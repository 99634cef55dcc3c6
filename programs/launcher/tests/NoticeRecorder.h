// Catches the notices that the code under test reports, for the life of the object.
#pragma once

#include "platform/base/Notice.h"

#include <string>
#include <vector>

class NoticeRecorder {
public:
    NoticeRecorder() {
        m_previous = plat::SetNoticeSink([this](plat::NoticeKind kind, const std::string& text) {
            if (kind == plat::NoticeKind::Error)
                m_errors.push_back(text);
        });
    }
    ~NoticeRecorder() { plat::SetNoticeSink(m_previous); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    plat::NoticeSink m_previous;
    std::vector<std::string> m_errors;
};
