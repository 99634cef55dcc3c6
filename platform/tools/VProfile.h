// CVProfile: the Tools library's small INI profile. Values live under "[section]" headings as
// "key=value" lines; sections and keys compare ignoring ASCII case, as the system's profiles do.
// Every write replaces the whole file at once (a failed write keeps the old file) and leaves it
// readable by its owner only, since the files kept this way hold password forms.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVProfile {
public:
    // A profile larger than this is not a profile of ours: it reads as missing and is never
    // rewritten, so nothing in it is lost.
    static constexpr size_t kMaxProfileBytes = 1 << 20;

    CVProfile() = default;
    explicit CVProfile(std::string path) : m_path(std::move(path)) {}

    // The full path of the file (station form, '\' or '/'; looked up ignoring case).
    void SetProfileName(std::string path) { m_path = std::move(path); }
    const std::string& GetProfileName() const { return m_path; }

    // The value of key in section; defaultText when the file, the section or the key is missing.
    // Blanks around the value and one pair of enclosing quotes are dropped.
    std::string GetProfileStringA(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const;
    // Sets key in section (both created when missing), keeping every other line as it was. FALSE,
    // with the file untouched, for a name or value that cannot be held on one line (a line break,
    // a NUL, '=' in a key, ']' in a section, an empty name), for a file that could not be read, and
    // when the write fails.
    BOOL WriteProfileStringA(std::string_view section, std::string_view key, std::string_view value);

private:
    // The file's lines without their line ends; empty when the file is missing; none when it
    // cannot be read.
    std::optional<std::vector<std::string>> ReadLines() const;

    std::string m_path;
};
