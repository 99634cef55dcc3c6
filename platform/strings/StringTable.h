// One language's string table, read from a text file of resources/strings/: one entry per line,
// "<id><TAB><text>", with the escapes \t, \n, \r, \\ and \xHH in the text. Lines that are empty
// or start with '#' are comments. The text's bytes are kept as they stand in the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class CStringTable {
public:
    // Reads a table file; false when it cannot be read (the table is then empty). A malformed
    // line (no id, an id above 65535, no TAB, a bad escape) is skipped, the rest still load.
    bool Load(const std::filesystem::path& file);
    // Parses the contents of a table file; answers the number of malformed lines skipped.
    int Parse(std::string_view contents);

    // The entry of id, or nothing when the table has none. An entry may be empty.
    std::optional<std::string> Find(uint32_t id) const;
    size_t GetCount() const { return m_entries.size(); }

private:
    std::unordered_map<uint32_t, std::string> m_entries;
};
