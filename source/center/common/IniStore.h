// An INI-style document of sections and key=value lines, bound to one file whose every line is
// stored as upper-case hexadecimal text followed by the bytes 0D 0D 0A. Section and key names are
// held in lower case, so lookups ignore the caller's capitals. Values keep the case they were set
// in; values read from a file come back in lower case, except those of password keys ("pwd",
// "password"), which keep their case so that a password survives a save and a load.
// Files written here hold passwords (autolink.dat, the user files), so they are readable by
// their owner only.
#pragma once

#include "source/center/common/LogWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The keys of one section, in the order they were added, with their values, and in a large
// section where each key stands, so that finding a key does not walk it.
class CSectionEntry {
public:
    std::vector<std::string> m_values;
    std::vector<std::string> m_keys;
    std::unordered_map<std::string, size_t> m_keyIndex;
};

class CIniStore {
public:
    // Constructing a store constructs its log writer, which makes the log folders.
    CIniStore();
    explicit CIniStore(std::string_view path);
    virtual ~CIniStore();

    void SetPath(std::string_view path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }

    // The largest file ReadFile takes. The largest real files are a site's day logs: one section per
    // second of the day at most (86,400), each a few hundred bytes once hex-encoded, some 50 MB at
    // the very worst; the user files, the log list and the other stores are far smaller.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // Merges the file into the document (a key read again takes the file's value). False when the
    // file does not exist, cannot be opened ("Unable to open ini file.") or is larger than
    // kMaxFileBytes ("The ini file is too large.", the document left as it was).
    bool ReadFile();
    // Writes the whole document over the file; false when it could not be written whole.
    bool WriteFile();

    int GetSectionCount() const { return static_cast<int>(m_sectionNames.size()); }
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
    std::string m_strPath;
    std::vector<CSectionEntry> m_sections;
    std::vector<std::string> m_sectionNames;
    // Where each section stands, so that finding one does not walk the document.
    std::unordered_map<std::string, size_t> m_sectionIndex;
    CLogWriter m_log;
};
