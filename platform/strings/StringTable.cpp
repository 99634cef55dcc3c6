/*
 * Reads a string table, one "id, tab, escaped text" entry per line, into a map that is then
 * searched by id. Load empties the map, reads the whole file and hands it to Parse, which decodes
 * each text through Unescape. A malformed line is skipped and counted without stopping the rest,
 * so one bad entry costs only its own text.
 */
#include "platform/strings/StringTable.h"

#include "platform/base/Ascii.h"

#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kMaxStringId = 0xFFFF; // string ids are 16-bit

// Gives no value for an unknown escape or one cut off by the end of the text, which makes Parse
// skip the line.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            // Both bounds are tested before reading, so a cut-off "\x4" fails. "\x41" gives 4 * 16
            // + 1 = 65, one raw byte.
            const int high = i + 1 < text.size() ? plat::HexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? plat::HexDigitValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

// True means the file was read, even if Parse skipped lines. After a failure the table is empty,
// as the old entries are already gone.
bool CStringTable::Load(const std::filesystem::path& file) {
    m_entries.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    Parse(contents);
    return true;
}

// Adds to the entries already present; when an id repeats, the later line wins.
int CStringTable::Parse(std::string_view contents) {
    int skipped = 0;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t tab = line.find('\t');
        // The id takes one to five characters, so the sum below reaches at most 99999 and cannot
        // overflow; 70000 passes here but fails the kMaxStringId test.
        if (tab == 0 || tab == std::string_view::npos || tab > 5) {
            ++skipped;
            continue;
        }
        uint32_t id = 0;
        bool digits = true;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            id = id * 10 + static_cast<uint32_t>(c - '0');
        }
        std::optional<std::string> text = Unescape(line.substr(tab + 1));
        if (!digits || id > kMaxStringId || !text) {
            ++skipped;
            continue;
        }
        m_entries[id] = std::move(*text);
    }
    return skipped;
}

std::optional<std::string> CStringTable::Find(uint32_t id) const {
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}
