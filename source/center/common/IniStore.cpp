#include "source/center/common/IniStore.h"

#include "platform/base/Ascii.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr std::string_view kNoSection = "Unable to locate specified key.";
constexpr std::string_view kNoKey = "Unable to locate specified value.";
constexpr std::string_view kCannotOpen = "Unable to open ini file.";
constexpr std::string_view kTooLarge = "The ini file is too large.";

// Every stored line ends with these bytes.
constexpr std::string_view kLineEnd = "\r\r\n";

// Keys whose values are passwords. Their values are read back as stored: lower-casing them would
// change a mixed-case password at its first save and load, and the site would refuse it.
constexpr std::array<std::string_view, 2> kPasswordKeys{"pwd", "password"};

// Store files hold passwords: owner only.
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;

using plat::ToLowerAscii;

bool IsPasswordKey(std::string_view key) {
    return std::find(kPasswordKeys.begin(), kPasswordKeys.end(), key) != kPasswordKeys.end();
}

// The place of each name in names, after names changed other than at its end.
void RebuildIndex(const std::vector<std::string>& names, std::unordered_map<std::string, size_t>& index) {
    index.clear();
    for (size_t i = 0; i < names.size(); ++i)
        index.emplace(names[i], i);
}

int IndexOf(const std::unordered_map<std::string, size_t>& index, std::string_view name) {
    const auto it = index.find(ToLowerAscii(name));
    return it == index.end() ? -1 : static_cast<int>(it->second);
}

// Sections of up to this many keys (nearly all: a user, a log entry, a site) are searched in
// place; only larger ones keep a key index, which would cost more memory than it saves time.
constexpr size_t kKeysSearchedInPlace = 16;

// The key index of a section after its keys changed: none while it is small.
void UpdateKeyIndex(CSectionEntry& entry) {
    if (entry.m_keys.size() <= kKeysSearchedInPlace)
        entry.m_keyIndex.clear();
    else if (entry.m_keyIndex.size() + 1 == entry.m_keys.size())
        entry.m_keyIndex.emplace(entry.m_keys.back(), entry.m_keys.size() - 1); // one appended
    else
        RebuildIndex(entry.m_keys, entry.m_keyIndex);
}

} // namespace

CIniStore::CIniStore() = default;

CIniStore::CIniStore(std::string_view path) : m_strPath(path) {}

CIniStore::~CIniStore() = default;

bool CIniStore::ReadFile() {
    const std::string path = LocalFilePath(m_strPath).string();
    struct stat st {};
    if (m_strPath.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream in;
    if (S_ISREG(st.st_mode))
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        m_strLastError = kCannotOpen;
        return false;
    }
    // The size is looked at first so that a huge file is not read at all; the reading stops past
    // the bound too, for a file that grew after that look.
    std::string contents;
    bool tooLarge = static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes;
    if (!tooLarge) {
        contents.reserve(static_cast<size_t>(st.st_size));
        std::array<char, 64 * 1024> chunk;
        while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
            contents.append(chunk.data(), static_cast<size_t>(in.gcount()));
            if (contents.size() > kMaxFileBytes) {
                tooLarge = true;
                break;
            }
        }
    }
    if (tooLarge) {
        m_strLastError = kTooLarge;
        return false;
    }

    std::string section;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        std::string_view line(contents.data() + start, end - start);
        start = end + 1;
        // A CR LF pair ends a line like a lone LF; the extra CR before it stays and, being an odd
        // last character, is ignored by the decoder.
        if (!line.empty() && line.back() == '\r' && end < contents.size())
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::string text = m_log.DecodeText(line);
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            const size_t first = text.find_first_not_of('[');
            const size_t last = text.find_last_not_of(']');
            section = first == std::string::npos || last == std::string::npos || last < first
                          ? std::string{}
                          : text.substr(first, last - first + 1);
            continue;
        }
        std::string key;
        std::string value;
        if (const size_t equals = text.find('='); equals != std::string::npos) {
            key = text.substr(0, equals);
            value = text.substr(equals + 1);
        } else if (!text.empty()) {
            value = text.substr(1);
        }
        key = ToLowerAscii(key);
        if (!IsPasswordKey(key))
            value = ToLowerAscii(value);
        SetValue(ToLowerAscii(section), key, value, true);
    }
    return true;
}

bool CIniStore::WriteFile() {
    std::string bytes;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const CSectionEntry& entry = m_sections[s];
        if (entry.m_keys.empty())
            continue;
        bytes += m_log.EncodeText("[" + m_sectionNames[s] + "]");
        bytes += kLineEnd;
        for (size_t k = 0; k < entry.m_keys.size(); ++k) {
            bytes += m_log.EncodeText(entry.m_keys[k] + "=" + entry.m_values[k]);
            bytes += kLineEnd;
        }
    }

    if (m_strPath.empty())
        return false;
    // The whole file is replaced at once: a write that fails part way (a full disk) keeps the old
    // file, with its accounts and passwords, instead of cutting it. A read-only file is replaced
    // like any other, and the new one is the owner's alone.
    return plat::ReplaceFileContents(LocalFilePath(m_strPath), bytes, kFileMode);
}

std::string CIniStore::GetSectionName(int index) const {
    if (index < 0 || index >= GetSectionCount())
        return {};
    return m_sectionNames[static_cast<size_t>(index)];
}

int CIniStore::FindSection(std::string_view name) const {
    return IndexOf(m_sectionIndex, name);
}

int CIniStore::FindKey(int section, std::string_view key) const {
    if (section < 0 || section >= GetSectionCount())
        return -1;
    const CSectionEntry& entry = m_sections[static_cast<size_t>(section)];
    if (entry.m_keys.size() > kKeysSearchedInPlace)
        return IndexOf(entry.m_keyIndex, key);
    const std::string wanted = ToLowerAscii(key);
    const auto it = std::find(entry.m_keys.begin(), entry.m_keys.end(), wanted);
    return it == entry.m_keys.end() ? -1 : static_cast<int>(it - entry.m_keys.begin());
}

int CIniStore::GetValueCount(std::string_view section) const {
    const int index = FindSection(section);
    return index < 0 ? -1 : static_cast<int>(m_sections[static_cast<size_t>(index)].m_keys.size());
}

std::string CIniStore::GetValue(std::string_view section, std::string_view key) {
    return GetValueAtIndex(FindSection(section), key);
}

std::string CIniStore::GetValueAt(std::string_view section, int keyIndex) {
    const int index = FindSection(section);
    if (index < 0) {
        m_strLastError = kNoSection;
        return {};
    }
    const CSectionEntry& entry = m_sections[static_cast<size_t>(index)];
    if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= entry.m_values.size()) {
        m_strLastError = kNoKey;
        return {};
    }
    return entry.m_values[static_cast<size_t>(keyIndex)];
}

std::string CIniStore::GetKeyName(std::string_view section, int keyIndex) const {
    const int index = FindSection(section);
    if (index < 0)
        return {};
    const CSectionEntry& entry = m_sections[static_cast<size_t>(index)];
    if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= entry.m_keys.size())
        return {};
    return entry.m_keys[static_cast<size_t>(keyIndex)];
}

std::string CIniStore::GetValueAtIndex(int section, std::string_view key) {
    if (section < 0 || section >= GetSectionCount()) {
        m_strLastError = kNoSection;
        return {};
    }
    const int keyIndex = FindKey(section, key);
    if (keyIndex < 0) {
        m_strLastError = kNoKey;
        return {};
    }
    return m_sections[static_cast<size_t>(section)].m_values[static_cast<size_t>(keyIndex)];
}

int32_t CIniStore::GetValueInt(std::string_view section, std::string_view key) {
    const std::string value = GetValue(section, key);
    errno = 0;
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    // Out-of-range numbers stop at the ends of the range, as the C conversion does.
    return static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

double CIniStore::GetValueFloat(std::string_view section, std::string_view key) {
    return std::strtod(GetValue(section, key).c_str(), nullptr);
}

bool CIniStore::SetValue(std::string_view section, std::string_view key, std::string_view value,
                         bool create) {
    int index = FindSection(section);
    if (index < 0) {
        if (!create)
            return false;
        m_sectionNames.push_back(ToLowerAscii(section));
        m_sections.emplace_back();
        index = GetSectionCount() - 1;
        m_sectionIndex.emplace(m_sectionNames.back(), static_cast<size_t>(index));
    }
    CSectionEntry& entry = m_sections[static_cast<size_t>(index)];
    int keyIndex = FindKey(index, key);
    if (keyIndex < 0) {
        if (!create)
            return false;
        entry.m_keys.push_back(ToLowerAscii(key));
        entry.m_values.emplace_back();
        keyIndex = static_cast<int>(entry.m_keys.size()) - 1;
        UpdateKeyIndex(entry);
    }
    entry.m_values[static_cast<size_t>(keyIndex)] = value;
    return true;
}

bool CIniStore::SetValueInt(std::string_view section, std::string_view key, int32_t value, bool create) {
    return SetValue(section, key, std::to_string(value), create);
}

bool CIniStore::SetValueFloat(std::string_view section, std::string_view key, double value, bool create) {
    char text[512];
    std::snprintf(text, sizeof text, "%e", value);
    return SetValue(section, key, text, create);
}

bool CIniStore::DeleteValue(std::string_view section, std::string_view key) {
    const int index = FindSection(section);
    const int keyIndex = FindKey(index, key);
    if (keyIndex < 0)
        return false;
    CSectionEntry& entry = m_sections[static_cast<size_t>(index)];
    entry.m_keys.erase(entry.m_keys.begin() + keyIndex);
    entry.m_values.erase(entry.m_values.begin() + keyIndex);
    UpdateKeyIndex(entry);
    return true;
}

bool CIniStore::DeleteSection(std::string_view section) {
    const int index = FindSection(section);
    if (index < 0)
        return false;
    m_sections.erase(m_sections.begin() + index);
    m_sectionNames.erase(m_sectionNames.begin() + index);
    RebuildIndex(m_sectionNames, m_sectionIndex);
    return true;
}

void CIniStore::Reset() {
    m_sections.clear();
    m_sectionNames.clear();
    m_sectionIndex.clear();
}
