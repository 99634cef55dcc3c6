// An INI-style document of sections and key=value lines, bound to one file whose every line is
// stored as upper-case hexadecimal text followed by the bytes 0D 0D 0A. Section and key names are
// held in lower case, so lookups ignore the caller's capitals. Values keep the case they were set
// in; values read from a file come back in lower case, except those of password keys ("pwd",
// "password"), which keep their case so that a password survives a save and a load. A section
// name is stored between one '[' and one ']' and read back as written, brackets of its own kept.
// Files written here hold passwords (autolink.dat, the user files), so they are readable by
// their owner only.
#pragma once

#include "source/center/common/LogWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CIniStore {
public:
    // Constructing a store constructs its log writer, which makes the log folders.
    CIniStore();
    explicit CIniStore(std::string_view path);
    virtual ~CIniStore();

    void SetPath(std::string_view path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }

    // The largest file ReadFile takes. The largest real files are a site's day logs: one section per
    // second of the day at most (90,000 on the day the clocks go back), each a few hundred bytes once
    // hex-encoded, some 50 MB at the very worst; the user files, the log list and the other stores
    // are far smaller.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // Merges the file into the document (a key read again takes the file's value). False when the
    // file does not exist, cannot be opened ("Unable to open ini file.") or is larger than
    // kMaxFileBytes ("The ini file is too large.", the document left as it was). The file is read
    // in pieces, in time linear in its size; the document holds about its decoded texts and some
    // twenty bytes for each section and key, so no file, however its lines are cut, takes more
    // than a few times its own size to hold.
    bool ReadFile();
    // Writes the whole document over the file; false when it could not be written whole.
    bool WriteFile();

    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    // Empty for an index that does not exist.
    std::string GetSectionName(int index) const;
    int FindSection(std::string_view name) const;
    int FindKey(int section, std::string_view key) const;
    // Number of keys of the section, -1 when it does not exist.
    int GetValueCount(std::string_view section) const;

    // The value, or an empty text with the last error text set: "Unable to locate specified key."
    // for a missing section, "Unable to locate specified value." for a missing key.
    std::string GetValue(std::string_view section, std::string_view key);
    std::string GetValueAt(std::string_view section, int keyIndex);
    std::string GetValueAtIndex(int section, std::string_view key);
    // The name of a section's key by its place (lower case), empty when either does not exist.
    std::string GetKeyName(std::string_view section, int keyIndex) const;
    // GetValue as a decimal integer or a floating-point number; 0 when empty or not a number.
    int32_t GetValueInt(std::string_view section, std::string_view key);
    double GetValueFloat(std::string_view section, std::string_view key);

    // Stores value (its case kept); a missing section or key is appended when create is set, else
    // the call answers false.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value, bool create);
    bool SetValueInt(std::string_view section, std::string_view key, int32_t value, bool create);
    bool SetValueFloat(std::string_view section, std::string_view key, double value, bool create);

    bool DeleteValue(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    void Reset();

    // Set by a failed lookup or read and never cleared; callers read it after a lookup.
    std::string m_strLastError;

private:
    // A text of the document: where it stands in m_text and how many bytes it has.
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct KeyEntry {
        Span name;
        Span value;
    };
    // A section's keys stand together in m_keys from first on, in the order they were added:
    // room places are the section's, count of them in use. A section of many keys also has a
    // table in m_keyTables (table) that finds a key by its name.
    struct SectionEntry {
        Span name;
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t room = 0;
        uint32_t table = UINT32_MAX;
    };
    // An open-addressing table of entry numbers (UINT32_MAX in a free slot), a power of two long.
    using NameTable = std::vector<uint32_t>;
    struct ReadState;

    std::string_view Text(Span span) const { return {m_text.data() + span.at, span.size}; }
    std::string_view KeyName(const SectionEntry& section, uint32_t position) const {
        return Text(m_keys[section.first + position].name);
    }
    bool AddText(std::string_view text, Span& span);
    bool SetText(Span& span, std::string_view text);
    int FindSectionLower(std::string_view name) const;
    int FindKeyLower(int section, std::string_view key) const;
    int AddSection(std::string_view name);
    int AddKey(int section, std::string_view key);
    bool Store(int section, std::string_view key, std::string_view value);
    void ReadLine(std::string_view line, ReadState& state);
    void RebuildSectionTable();
    void RebuildKeyTable(SectionEntry& section);
    void CompactKeys();
    void CompactText();

    std::string m_strPath;
    // Every name and value of the document, one after another: a document of millions of small
    // sections costs a few bytes beyond its texts for each, not a string and a map node.
    std::string m_text;
    std::vector<KeyEntry> m_keys;
    std::vector<SectionEntry> m_sections;
    NameTable m_sectionTable;
    std::vector<NameTable> m_keyTables;
    // Bytes of m_text and places of m_keys that nothing uses any more, given back by compacting.
    size_t m_deadText = 0;
    size_t m_deadKeys = 0;
    CLogWriter m_log;
};
