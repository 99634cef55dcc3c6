// Helpers of the common module's tests: fixture paths, environment variables set for one test,
// and a recorder of user notices.
#pragma once

#include "platform/base/Notice.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace common_test {

inline std::filesystem::path DataFolder() {
    if (const char* folder = std::getenv("DZ_TEST_DATA"); folder && *folder)
        return folder;
    return DZ_COMMON_TEST_DATA;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets (or, with nullopt, removes) an environment variable while the object lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Sets the time zone while the object lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// Collects the notices given while the object lives.
class NoticeRecorder {
public:
    NoticeRecorder() {
        m_previous = plat::SetNoticeSink([this](plat::NoticeKind kind, const std::string& text) {
            m_notices.push_back({kind, text});
        });
    }
    ~NoticeRecorder() { plat::SetNoticeSink(m_previous); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    struct Notice {
        plat::NoticeKind kind;
        std::string text;
    };
    const std::vector<Notice>& Notices() const { return m_notices; }

private:
    plat::NoticeSink m_previous;
    std::vector<Notice> m_notices;
};

} // namespace common_test
