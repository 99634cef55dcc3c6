/*
 * Keeps dial-up entries in a sectioned text file and converts between that text and Entry values.
 * A change takes a lock file, loads the whole book, alters the list in memory and writes
 * everything back, so the lock must cover all of these steps. A lookup only loads and searches,
 * without the lock. Parsing is lenient and skips what it does not know, whereas storing first
 * refuses text that would break the line format.
 */
#include "platform/dialup/PhoneBook.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/dialup/DialUpSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace plat::dialup {
namespace {

// 200 tries with 10 ms between them give up on the lock after about two seconds.
constexpr int kLockTries = 200;
constexpr int kLockWaitMs = 10;

std::filesystem::path BookPath(const std::filesystem::path& book) {
    return book.empty() ? DefaultPhoneBook() : book;
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Base 0 lets the prefix choose the notation: "4" is decimal, "0x4e18" hexadecimal, and a leading
// zero means octal, so "010" is 8. Text that does not start with a number gives 0.
uint32_t ToNumber(const std::string& text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    return end != text.c_str() ? static_cast<uint32_t>(value) : 0;
}

// Holds the phone book's lock file for the object's life (waiting a bounded time for it).
class BookLock {
public:
    // Creates the book's folder first, as the lock file lives beside the book and cannot be opened
    // without it. Failure is not reported here; callers have to ask Held().
    explicit BookLock(const std::filesystem::path& book) {
        std::error_code ec;
        std::filesystem::create_directories(book.parent_path(), ec);
        // A separate file is locked because a change replaces the book itself, and a lock on the
        // old book would not exclude a program that opens the new one.
        const std::filesystem::path lock = book.string() + ".lock";
        m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        for (int i = 0; i < kLockTries; ++i) {
            // Tries without blocking, so a program that keeps the lock can delay the caller only
            // for the bounded number of tries.
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            ::poll(nullptr, 0, kLockWaitMs);
        }
    }
    // Closing the descriptor also gives up the flock, so no explicit unlock is needed. The lock
    // file itself stays in place for the next user.
    ~BookLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// False means the book could not be opened, and out is then left as it was. An empty book is a
// success with no entries.
bool Load(const std::filesystem::path& book, std::vector<Entry>& out) {
    std::ifstream in(book, std::ios::binary);
    if (!in)
        return false;
    std::string text(PhoneBook::kMaxFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks the buffer to the bytes really read, else the zero bytes behind a short file would
    // be parsed as text.
    text.resize(static_cast<size_t>(in.gcount()));
    out = PhoneBook::Parse(text);
    return true;
}

// Gives the first match, so when a book edited by hand repeats a name, lookups and replacements
// both act on the earlier section.
std::vector<Entry>::iterator Find(std::vector<Entry>& entries, std::string_view name) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& e) { return plat::EqualsNoCase(e.name, name); });
}

// Only the name must be non-empty; the other texts may be blank. The numeric fields need no check
// since Format writes them as plain numbers.
bool IsEntryStorable(const Entry& entry) {
    return PhoneBook::IsStorable(entry.name, true) && !entry.name.empty() &&
           PhoneBook::IsStorable(entry.deviceType, false) && PhoneBook::IsStorable(entry.deviceName, false) &&
           PhoneBook::IsStorable(entry.localPhoneNumber, false);
}

// Adds the entry, or replaces the one of its name when replace is set (else kErrorAlreadyExists),
// under the phone book's lock.
long Store(const Entry& entry, const std::filesystem::path& book, bool replace) {
    if (!IsEntryStorable(entry))
        return kErrorInvalidParameter;
    const std::filesystem::path path = BookPath(book);
    // Held until the function returns, which covers load, change and write. Without it, two
    // programs storing at the same time could each write back a list that lacks the other's entry.
    BookLock lock(path);
    if (!lock.Held())
        return kErrorCannotWritePhoneBook;
    std::vector<Entry> entries;
    // The result is not needed: a missing book leaves the list empty, and the write below then
    // creates it with its first entry.
    Load(path, entries);
    const auto it = Find(entries, entry.name);
    if (it != entries.end()) {
        if (!replace)
            return kErrorAlreadyExists;
        *it = entry;
    } else {
        // Parse stops at the same limit, so an entry added beyond it would be written but never
        // read back.
        if (entries.size() >= PhoneBook::kMaxEntries)
            return kErrorCannotWritePhoneBook;
        entries.push_back(entry);
    }
    // The text is built anew from the parsed entries, so hand-written remarks and unknown keys in
    // the old file do not survive a change.
    return ReplaceFileContents(path, PhoneBook::Format(entries), 0600) ? kOk : kErrorCannotWritePhoneBook;
}

} // namespace

bool PhoneBook::IsStorable(std::string_view text, bool isName) {
    if (text.size() > kMaxValue)
        return false;
    for (const char c : text) {
        // Control characters are refused because a line end inside a value would start a new line,
        // which could pass for another field or section. The unsigned cast lets bytes from 0x80 up
        // through, as in UTF-8 text.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (isName && (c == '[' || c == ']'))
            return false;
    }
    return true;
}

std::vector<Entry> PhoneBook::Parse(std::string_view text) {
    std::vector<Entry> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A bare "[]" is too short to open a section; holding no equals sign, it is then skipped
        // like any other unknown line.
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            if (entries.size() >= kMaxEntries)
                break;
            Entry entry;
            // The length less 2 leaves out both brackets: "[Home]" has 6 characters, so 4 are
            // taken from index 1.
            entry.name = line.substr(1, std::min(line.size() - 2, kMaxValue));
            entries.push_back(entry);
            continue;
        }
        const size_t equals = line.find('=');
        // Fields ahead of the first section have no entry to go to and are dropped.
        if (entries.empty() || equals == std::string::npos)
            continue;
        const std::string key = Trim(std::string_view(line).substr(0, equals));
        // Only the first equals sign separates, so a value may itself contain more of them.
        std::string value = Trim(std::string_view(line).substr(equals + 1));
        if (value.size() > kMaxValue)
            value.resize(kMaxValue);
        Entry& entry = entries.back();
        if (plat::EqualsNoCase(key, "DeviceType"))
            entry.deviceType = value;
        else if (plat::EqualsNoCase(key, "DeviceName"))
            entry.deviceName = value;
        else if (plat::EqualsNoCase(key, "PhoneNumber"))
            entry.localPhoneNumber = value;
        else if (plat::EqualsNoCase(key, "NetProtocols"))
            entry.netProtocols = ToNumber(value);
        else if (plat::EqualsNoCase(key, "FramingProtocol"))
            entry.framingProtocol = ToNumber(value);
        else if (plat::EqualsNoCase(key, "Options"))
            entry.options = ToNumber(value);
    }
    return entries;
}

// Writes the same keys that Parse recognises; a field added to one must be added to the other, or
// it is lost at the next change.
std::string PhoneBook::Format(const std::vector<Entry>& entries) {
    std::string text = "; Dial-up phone book of the station\n";
    char number[32];
    for (const Entry& e : entries) {
        text += "[" + e.name + "]\n";
        text += "DeviceType=" + e.deviceType + "\n";
        text += "DeviceName=" + e.deviceName + "\n";
        text += "PhoneNumber=" + e.localPhoneNumber + "\n";
        text += "NetProtocols=" + std::to_string(e.netProtocols) + "\n";
        text += "FramingProtocol=" + std::to_string(e.framingProtocol) + "\n";
        // The option bits are written in hexadecimal, so 19992 becomes 0x4e18, which ToNumber
        // reads back thanks to the prefix.
        std::snprintf(number, sizeof number, "0x%x", e.options);
        text += std::string("Options=") + number + "\n";
    }
    return text;
}

long PhoneBook::CreateEntry(const Entry& entry, const std::filesystem::path& book) {
    return Store(entry, book, false);
}

// Leaves out untouched unless the entry is found. No lock is taken: writers put a complete new
// file in place of the old one, so a reader sees one or the other.
long PhoneBook::GetEntry(std::string_view name, Entry& out, const std::filesystem::path& book) {
    std::vector<Entry> entries;
    if (!Load(BookPath(book), entries))
        return kErrorCannotFindEntry;
    const auto it = Find(entries, name);
    if (it == entries.end())
        return kErrorCannotFindEntry;
    out = *it;
    return kOk;
}

long PhoneBook::SetEntry(const Entry& entry, const std::filesystem::path& book) {
    return Store(entry, book, true);
}

} // namespace plat::dialup
