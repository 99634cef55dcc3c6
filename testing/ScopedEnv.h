// Environment settings for the life of one object: a variable set or removed, or this machine's
// time zone (TZ) as the C library reads it. What was there before is put back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace testing_support {

// Sets name to value, or removes it when value is empty (nullopt).
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        Apply(m_name, value);
    }
    ~ScopedEnv() { Apply(m_name, m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// Puts this machine in a time zone (a zone name or a POSIX rule) and tells the C library so.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_tz(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        m_tz.reset(); // the previous zone is back before the library reads it again
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Moves to another zone; the destructor still restores the one from before the object.
    void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<ScopedEnv> m_tz;
};

} // namespace testing_support
