/*
 * Reads and updates an INI text file by whole lines, keeping no cached copy: each get or set loads
 * the file again from the stored path. Reading and writing share the same line parsers, so a set
 * replaces exactly the entry that a get would return, the first match in file order. A set edits
 * the list of lines in memory and then hands the complete text to one replacing write, so it must
 * stop if the load failed.
 */
#include "platform/tools/VProfile.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The name of a "[name]" line; none for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line (with the value in value); none for any other line.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; this is why a key may not
    // hold '=' but a value may.
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    if (value)
        *value = Trim(trimmed.substr(equals + 1));
    return Trim(trimmed.substr(0, equals));
}

bool HasLineBreak(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

std::optional<std::vector<std::string>> CVProfile::ReadLines() const {
    std::vector<std::string> lines;
    if (m_path.empty())
        return std::nullopt;
    const std::filesystem::path path = plat::ResolvePath(m_path);
    std::error_code ec;
    // A missing file gives an empty list, which a write can fill; a failed check gives none, which
    // stops the write.
    if (!std::filesystem::exists(path, ec))
        return ec ? std::nullopt : std::optional(lines);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxProfileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    while (std::getline(in, line)) {
        // Lines are rejoined with "\r\n" on writing, so a '\r' kept here would be doubled.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // Reaching the end of the file also stops the loop, so only bad() tells a read error. A
    // partial list taken as complete would make the next write drop the rest of the file.
    if (in.bad())
        return std::nullopt;
    return lines;
}

std::string CVProfile::GetProfileStringA(std::string_view section, std::string_view key,
                                         std::string_view defaultText) const {
    const auto lines = ReadLines();
    if (!lines)
        return std::string(defaultText);
    bool inSection = false;
    for (const std::string& line : *lines) {
        if (const auto name = SectionOf(line)) {
            inSection = plat::EqualsNoCase(*name, Trim(section));
            continue;
        }
        std::string_view value;
        if (const auto name = KeyOf(line, &value);
            inSection && name && plat::EqualsNoCase(*name, Trim(key))) {
            // A lone quote is its own first and last character; the size check keeps it as the
            // value and keeps size - 2 from wrapping below zero.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
    }
    return std::string(defaultText);
}

BOOL CVProfile::WriteProfileStringA(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    // After trimming, a key starting with '[' or ';' would be read back as a heading or a comment,
    // never as this key.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        return FALSE;
    auto lines = ReadLines();
    if (!lines)
        return FALSE;
    const std::string entry = std::string(key) + "=" + std::string(value);
    // Where the section starts and where its last entry lies, and the key's own line if present.
    std::optional<size_t> sectionLine, lastOfSection, keyLine;
    bool inSection = false;
    for (size_t i = 0; i < lines->size() && !keyLine; ++i) {
        const std::string& line = (*lines)[i];
        if (const auto name = SectionOf(line)) {
            // A second heading of the same name continues the first, as a reader sees it.
            inSection = plat::EqualsNoCase(*name, section);
            if (inSection && !sectionLine) {
                sectionLine = i;
                lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(line); name && plat::EqualsNoCase(*name, key))
            keyLine = i;
        else if (!Trim(line).empty())
            lastOfSection = i;
    }
    if (keyLine) {
        (*lines)[*keyLine] = entry;
    } else if (lastOfSection) {
        // Inserts after the section's last non-blank line, comments included. With "[A]", "x=1",
        // "", "[B]", a new key of A goes to index 2, ahead of the blank line.
        lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(*lastOfSection + 1), entry);
    } else {
        // Keeps one blank line between the existing text and a new section.
        if (!lines->empty() && !Trim(lines->back()).empty())
            lines->emplace_back();
        lines->push_back("[" + std::string(section) + "]");
        lines->push_back(entry);
    }
    std::string bytes;
    for (const std::string& line : *lines)
        bytes += line + "\r\n";
    return plat::ReplaceFileContents(plat::ResolvePath(m_path), bytes, kOwnerOnly) ? TRUE : FALSE;
}
