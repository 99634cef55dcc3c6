#include "source/center/common/IniStore.h"

#include "platform/base/Ascii.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/HexCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sodium.h>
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

void LowerInPlace(char* text, size_t size) {
    for (size_t i = 0; i < size; ++i)
        text[i] = plat::LowerAscii(text[i]);
}

// Sections of up to this many keys (nearly all: a user, a log entry, a site) are searched in
// place; only larger ones keep a key table, which would cost more memory than it saves time.
constexpr uint32_t kKeysSearchedInPlace = 16;
// Free places of m_keys and unused bytes of the texts are given back once there are more of them
// than of those in use, and at least this many.
constexpr size_t kCompactKeysFrom = 4096;
constexpr size_t kCompactTextFrom = 64 * 1024;
// The file is read in pieces of this size.
constexpr size_t kReadChunk = 64 * 1024;
constexpr uint32_t kFree = UINT32_MAX;

// The names come from files that sites send, so whoever writes a file chooses them: with a hash
// anyone can compute, names chosen to share a table place would make each lookup walk all of them
// and a file of a few megabytes take minutes to read. The tables are placed by SipHash under a key
// drawn at random once per process instead, which nobody outside the process can aim at.
using NameHashKey = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

NameHashKey MakeNameHashKey() {
    NameHashKey key{};
    if (sodium_init() >= 0) {
        crypto_shorthash_keygen(key.data());
    } else {
        // The library's random source could not be opened: the system's own serves as well.
        std::random_device random;
        for (unsigned char& byte : key)
            byte = static_cast<unsigned char>(random());
    }
    return key;
}

uint64_t HashName(std::string_view name) {
    static const NameHashKey key = MakeNameHashKey();
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, reinterpret_cast<const unsigned char*>(name.data()), name.size(), key.data());
    uint64_t hash;
    std::memcpy(&hash, out, sizeof hash);
    return hash;
}

// The table length for count entries: a power of two at most three quarters full.
size_t TableLength(size_t count) {
    size_t length = 8;
    while (length / 4 * 3 < count)
        length *= 2;
    return length;
}

template <typename NameOf>
int TableFind(const std::vector<uint32_t>& table, std::string_view name, NameOf nameOf) {
    if (table.empty())
        return -1;
    const size_t mask = table.size() - 1;
    for (size_t i = HashName(name) & mask;; i = (i + 1) & mask) {
        if (table[i] == kFree)
            return -1;
        if (nameOf(table[i]) == name)
            return static_cast<int>(table[i]);
    }
}

template <typename NameOf> void TablePut(std::vector<uint32_t>& table, uint32_t entry, NameOf nameOf) {
    const size_t mask = table.size() - 1;
    size_t i = HashName(nameOf(entry)) & mask;
    while (table[i] != kFree)
        i = (i + 1) & mask;
    table[i] = entry;
}

// Makes the table long enough for count entries; the entries it holds are placed anew.
template <typename NameOf> void TableFit(std::vector<uint32_t>& table, size_t count, NameOf nameOf) {
    const size_t length = TableLength(count);
    if (length <= table.size())
        return;
    std::vector<uint32_t> old(length, kFree);
    old.swap(table);
    for (const uint32_t entry : old)
        if (entry != kFree)
            TablePut(table, entry, nameOf);
}

} // namespace

// The reading of one file: the section that its lines go to now and the decoding buffer.
struct CIniStore::ReadState {
    std::string section;
    int index = -1; // of section in the document, -1 until its first key is stored
    std::string text;
    bool full = false; // the document could take no more
};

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
    std::vector<char> chunk(kReadChunk);
    // A first pass measures the file and counts what its lines can add at most, so that a file
    // past the bound (also one that grew after the size was looked at) changes nothing, and the
    // document makes room for what it will hold at once instead of growing by copies. A section
    // is made only by a header followed by a key line; a key other than the empty one only by a
    // line with an '=' after its first character.
    uintmax_t total = 0;
    size_t sections = 1, keys = 1, column = 0;
    bool header = false, pending = false, named = false;
    char previous = '\0';
    bool tooLarge = static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes;
    while (!tooLarge && (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0)) {
        const size_t got = static_cast<size_t>(in.gcount());
        total += got;
        tooLarge = total > kMaxFileBytes;
        for (size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n' || c == '\r') {
                if (column > 0 && !header) {
                    sections += pending;
                    keys += pending + named;
                    pending = false;
                }
                pending = pending || header;
                column = 0;
                header = named = false;
                continue;
            }
            if (column % 2 == 1) {
                header = header || (column == 1 && previous == '5' && c == 'B');
                named = named || (column >= 3 && previous == '3' && c == 'D');
            }
            previous = c;
            ++column;
        }
    }
    if (tooLarge) {
        m_strLastError = kTooLarge;
        return false;
    }
    in.clear();
    in.seekg(0);

    const auto sectionName = [this](uint32_t s) { return Text(m_sections[s].name); };
    m_sections.reserve(m_sections.size() + sections);
    m_keys.reserve(m_keys.size() + keys + sections);
    m_text.reserve(m_text.size() + static_cast<size_t>(total / 2));
    TableFit(m_sectionTable, m_sections.size() + sections, sectionName);

    ReadState state;
    std::string carry; // the start of a line that goes on in the next piece
    uintmax_t left = total;
    while (left > 0 && (in.read(chunk.data(), std::streamsize(std::min<uintmax_t>(chunk.size(), left))) ||
                        in.gcount() > 0)) {
        const size_t got = static_cast<size_t>(in.gcount());
        left -= got;
        std::string_view piece(chunk.data(), got);
        for (size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1)) {
            std::string_view line = piece.substr(0, end);
            if (!carry.empty()) {
                carry.append(line);
                line = carry;
            }
            // A CR LF pair ends a line like a lone LF; the extra CR before it stays and, being an
            // odd last character, is ignored by the decoder.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ReadLine(line, state);
            carry.clear();
        }
        carry.append(piece);
    }
    ReadLine(carry, state); // a last line without its line feed
    // A file that names the same sections and keys again and again held less than was counted.
    const auto roomy = [](size_t capacity, size_t size) { return capacity > size + size / 4 + 1024; };
    if (roomy(m_sections.capacity(), m_sections.size()))
        m_sections.shrink_to_fit();
    if (roomy(m_keys.capacity(), m_keys.size()))
        m_keys.shrink_to_fit();
    if (roomy(m_text.capacity(), m_text.size()))
        m_text.shrink_to_fit();
    if (m_sectionTable.size() > 2 * TableLength(m_sections.size()))
        RebuildSectionTable();
    if (state.full) {
        m_strLastError = kTooLarge;
        return false;
    }
    return true;
}

void CIniStore::ReadLine(std::string_view line, ReadState& state) {
    if (line.empty() || state.full)
        return;
    // Decoded as the log writer decodes a line: a zero byte ends its text.
    CHexCodec::Decode(line, state.text);
    state.text.resize(std::strlen(state.text.c_str()));
    std::string& text = state.text;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        // The name as it was written: only the brackets the writer put around it go.
        state.section.assign(text, 1, text.size() - 2);
        LowerInPlace(state.section.data(), state.section.size());
        state.index = -1;
        return;
    }
    size_t keySize = 0;
    size_t valueAt = 0;
    if (const size_t equals = text.find('='); equals != std::string::npos) {
        keySize = equals;
        valueAt = equals + 1;
    } else if (!text.empty()) {
        valueAt = 1;
    }
    LowerInPlace(text.data(), keySize);
    const std::string_view key(text.data(), keySize);
    if (!IsPasswordKey(key))
        LowerInPlace(text.data() + valueAt, text.size() - valueAt);
    if (state.index < 0) {
        state.index = FindSectionLower(state.section);
        if (state.index < 0)
            state.index = AddSection(state.section);
    }
    state.full = state.index < 0 || !Store(state.index, key, std::string_view(text).substr(valueAt));
}

bool CIniStore::WriteFile() {
    std::string bytes;
    for (const SectionEntry& section : m_sections) {
        if (section.count == 0)
            continue;
        bytes += m_log.EncodeText("[" + std::string(Text(section.name)) + "]");
        bytes += kLineEnd;
        for (uint32_t k = 0; k < section.count; ++k) {
            const KeyEntry& key = m_keys[section.first + k];
            bytes += m_log.EncodeText(std::string(Text(key.name)) + "=" + std::string(Text(key.value)));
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
    return std::string(Text(m_sections[static_cast<size_t>(index)].name));
}

int CIniStore::FindSection(std::string_view name) const {
    return FindSectionLower(ToLowerAscii(name));
}

int CIniStore::FindSectionLower(std::string_view name) const {
    return TableFind(m_sectionTable, name, [this](uint32_t s) { return Text(m_sections[s].name); });
}

int CIniStore::FindKey(int section, std::string_view key) const {
    return FindKeyLower(section, ToLowerAscii(key));
}

int CIniStore::FindKeyLower(int section, std::string_view key) const {
    if (section < 0 || section >= GetSectionCount())
        return -1;
    const SectionEntry& entry = m_sections[static_cast<size_t>(section)];
    if (entry.table != kFree)
        return TableFind(m_keyTables[entry.table], key,
                         [&](uint32_t position) { return KeyName(entry, position); });
    for (uint32_t k = 0; k < entry.count; ++k)
        if (KeyName(entry, k) == key)
            return static_cast<int>(k);
    return -1;
}

int CIniStore::GetValueCount(std::string_view section) const {
    const int index = FindSection(section);
    return index < 0 ? -1 : static_cast<int>(m_sections[static_cast<size_t>(index)].count);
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
    const SectionEntry& entry = m_sections[static_cast<size_t>(index)];
    if (keyIndex < 0 || static_cast<uint32_t>(keyIndex) >= entry.count) {
        m_strLastError = kNoKey;
        return {};
    }
    return std::string(Text(m_keys[entry.first + static_cast<uint32_t>(keyIndex)].value));
}

std::string CIniStore::GetKeyName(std::string_view section, int keyIndex) const {
    const int index = FindSection(section);
    if (index < 0)
        return {};
    const SectionEntry& entry = m_sections[static_cast<size_t>(index)];
    if (keyIndex < 0 || static_cast<uint32_t>(keyIndex) >= entry.count)
        return {};
    return std::string(KeyName(entry, static_cast<uint32_t>(keyIndex)));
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
    const SectionEntry& entry = m_sections[static_cast<size_t>(section)];
    return std::string(Text(m_keys[entry.first + static_cast<uint32_t>(keyIndex)].value));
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
    const std::string name = ToLowerAscii(section);
    int index = FindSectionLower(name);
    if (index < 0) {
        if (!create)
            return false;
        index = AddSection(name);
        if (index < 0)
            return false;
    }
    const std::string keyName = ToLowerAscii(key);
    if (!create && FindKeyLower(index, keyName) < 0)
        return false;
    return Store(index, keyName, value);
}

bool CIniStore::Store(int section, std::string_view key, std::string_view value) {
    int position = FindKeyLower(section, key);
    if (position < 0)
        position = AddKey(section, key);
    if (position < 0)
        return false;
    const SectionEntry& entry = m_sections[static_cast<size_t>(section)];
    return SetText(m_keys[entry.first + static_cast<uint32_t>(position)].value, value);
}

bool CIniStore::AddText(std::string_view text, Span& span) {
    if (m_text.size() + text.size() > UINT32_MAX)
        return false;
    span = {static_cast<uint32_t>(m_text.size()), static_cast<uint32_t>(text.size())};
    m_text.append(text);
    return true;
}

bool CIniStore::SetText(Span& span, std::string_view text) {
    if (text.size() <= span.size) {
        // A text no longer than the one it replaces takes its place.
        std::copy(text.begin(), text.end(), m_text.begin() + span.at);
        m_deadText += span.size - text.size();
        span.size = static_cast<uint32_t>(text.size());
    } else {
        const Span old = span;
        if (!AddText(text, span))
            return false;
        m_deadText += old.size;
    }
    if (m_deadText > kCompactTextFrom && m_deadText > m_text.size() / 2)
        CompactText();
    return true;
}

int CIniStore::AddSection(std::string_view name) {
    if (m_sections.size() >= kFree - 1)
        return -1;
    SectionEntry entry;
    if (!AddText(name, entry.name))
        return -1;
    entry.first = static_cast<uint32_t>(m_keys.size());
    m_sections.push_back(entry);
    const auto nameOf = [this](uint32_t s) { return Text(m_sections[s].name); };
    TableFit(m_sectionTable, m_sections.size(), nameOf);
    TablePut(m_sectionTable, static_cast<uint32_t>(m_sections.size() - 1), nameOf);
    return static_cast<int>(m_sections.size() - 1);
}

int CIniStore::AddKey(int section, std::string_view key) {
    Span name;
    if (m_keys.size() >= kFree / 2 || !AddText(key, name))
        return -1;
    SectionEntry* entry = &m_sections[static_cast<size_t>(section)];
    if (entry->count == entry->room) {
        if (entry->first + entry->room == m_keys.size()) {
            // The last section in m_keys grows at its end.
            m_keys.emplace_back();
            ++entry->room;
        } else {
            // Another section's keys follow: this one's move to the end, with as much room again,
            // so that sections added to in turn move a number of times that grows only with the
            // logarithm of their sizes.
            const uint32_t room = std::max<uint32_t>(1, entry->count * 2);
            const uint32_t first = static_cast<uint32_t>(m_keys.size());
            m_keys.resize(m_keys.size() + room);
            std::copy_n(m_keys.begin() + entry->first, entry->count, m_keys.begin() + first);
            m_deadKeys += entry->room;
            entry->first = first;
            entry->room = room;
        }
    }
    const uint32_t position = entry->count++;
    m_keys[entry->first + position] = {name, {name.at + name.size, 0}};
    if (entry->count > kKeysSearchedInPlace) {
        if (entry->table == kFree) {
            entry->table = static_cast<uint32_t>(m_keyTables.size());
            m_keyTables.emplace_back();
            RebuildKeyTable(*entry);
        } else {
            const auto nameOf = [&](uint32_t p) { return KeyName(*entry, p); };
            TableFit(m_keyTables[entry->table], entry->count, nameOf);
            TablePut(m_keyTables[entry->table], position, nameOf);
        }
    }
    if (m_deadKeys > kCompactKeysFrom && m_deadKeys > m_keys.size() / 2)
        CompactKeys();
    return static_cast<int>(position);
}

void CIniStore::RebuildSectionTable() {
    m_sectionTable.assign(TableLength(m_sections.size()), kFree);
    const auto nameOf = [this](uint32_t s) { return Text(m_sections[s].name); };
    for (uint32_t s = 0; s < m_sections.size(); ++s)
        TablePut(m_sectionTable, s, nameOf);
}

void CIniStore::RebuildKeyTable(SectionEntry& section) {
    if (section.table == kFree)
        return;
    NameTable& table = m_keyTables[section.table];
    if (section.count <= kKeysSearchedInPlace) {
        NameTable().swap(table);
        section.table = kFree;
        return;
    }
    table.assign(TableLength(section.count), kFree);
    for (uint32_t k = 0; k < section.count; ++k)
        TablePut(table, k, [&](uint32_t p) { return KeyName(section, p); });
}

void CIniStore::CompactKeys() {
    std::vector<KeyEntry> keys;
    size_t count = 0;
    for (const SectionEntry& section : m_sections)
        count += section.count;
    keys.reserve(count);
    for (SectionEntry& section : m_sections) {
        const uint32_t first = static_cast<uint32_t>(keys.size());
        keys.insert(keys.end(), m_keys.begin() + section.first,
                    m_keys.begin() + section.first + section.count);
        section.first = first;
        section.room = section.count;
    }
    m_keys.swap(keys);
    m_deadKeys = 0;
}

void CIniStore::CompactText() {
    std::string text;
    text.reserve(m_text.size() - m_deadText);
    const auto move = [&](Span& span) {
        const uint32_t at = static_cast<uint32_t>(text.size());
        text.append(Text(span));
        span.at = at;
    };
    for (SectionEntry& section : m_sections) {
        move(section.name);
        for (uint32_t k = 0; k < section.count; ++k) {
            move(m_keys[section.first + k].name);
            move(m_keys[section.first + k].value);
        }
    }
    m_text.swap(text);
    m_deadText = 0;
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
    SectionEntry& entry = m_sections[static_cast<size_t>(index)];
    const auto at = m_keys.begin() + entry.first;
    m_deadText += at[keyIndex].name.size + at[keyIndex].value.size;
    std::copy(at + keyIndex + 1, at + entry.count, at + keyIndex);
    --entry.count; // the place stays the section's room
    RebuildKeyTable(entry);
    return true;
}

bool CIniStore::DeleteSection(std::string_view section) {
    const int index = FindSection(section);
    if (index < 0)
        return false;
    SectionEntry& entry = m_sections[static_cast<size_t>(index)];
    m_deadText += entry.name.size;
    for (uint32_t k = 0; k < entry.count; ++k)
        m_deadText += m_keys[entry.first + k].name.size + m_keys[entry.first + k].value.size;
    m_deadKeys += entry.room;
    if (entry.table != kFree)
        NameTable().swap(m_keyTables[entry.table]);
    m_sections.erase(m_sections.begin() + index);
    RebuildSectionTable();
    if (m_deadKeys > kCompactKeysFrom && m_deadKeys > m_keys.size() / 2)
        CompactKeys();
    if (m_deadText > kCompactTextFrom && m_deadText > m_text.size() / 2)
        CompactText();
    return true;
}

void CIniStore::Reset() {
    m_text.clear();
    m_keys.clear();
    m_sections.clear();
    m_sectionTable.clear();
    m_keyTables.clear();
    m_deadText = 0;
    m_deadKeys = 0;
}
