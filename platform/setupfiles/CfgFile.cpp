/*
 * Reads and writes INI-style text through schema tables that tie a section and key to typed
 * elements at an offset in a caller's record. Loading parses text into m_loaded, from which
 * GetData fills a record. SetData gathers formatted values in m_set, and Save merges those into
 * whatever the file on disk holds at that moment. The two lists never mix: a loaded value is not
 * written back unless SetData is given it again. Parse serves both directions, and ItemValid must
 * pass an item before its size and count are used to touch memory.
 */
#include "platform/setupfiles/CfgFile.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A CR is stripped at the end only, which turns CRLF lines into plain ones. The result is a copy,
// so it does not depend on the text it came from.
std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// The high half carries a size for raw elements and is ignored for the other types. CfgRawType(8)
// is 0x80005: code 5, size 8.
uint32_t TypeCode(uint32_t type) {
    return type & 0xFFFF;
}

// An unknown type gets size 0, which ItemValid refuses, so the copying code never meets one.
uint32_t ElementSize(uint32_t type) {
    switch (TypeCode(type)) {
    case CFG_TYPE_INT32:
        return 4;
    case CFG_TYPE_BYTE:
        return 1;
    case CFG_TYPE_RAW:
        return type >> 16;
    default:
        return 0;
    }
}

// A raw size can be as large as 65535 in its 16 bits, hence the explicit cap. Together the bounds
// hold one item to 4096 * 4096 bytes, 16 MiB.
bool ItemValid(const CFGSCHEMAITEM& item) {
    const uint32_t size = ElementSize(item.type);
    return item.section && item.key && size > 0 && size <= CfgFile::kMaxElementSize && item.count > 0 &&
           item.count <= CfgFile::kMaxElements;
}

// The parts are views into value, which must outlive them. "1,,3" gives three parts with the
// middle one empty, and an empty value gives one empty part, so front() always exists.
std::vector<std::string_view> SplitElements(std::string_view value) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string_view::npos ? value.npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        // Stops at 4097 parts. That already exceeds the largest count ItemValid allows, so
        // FillItem refuses the value without the rest being split.
        if (parts.size() > CfgFile::kMaxElements)
            break;
    }
    return parts;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One element's text into out (size bytes); false for text the type does not allow.
bool ParseElement(std::string_view text, uint32_t type, uint8_t* out) {
    const std::string t = Trim(text);
    switch (TypeCode(type)) {
    case CFG_TYPE_INT32: {
        // Parsed wider than the target so that the range can be checked. Both -1 and 4294967295
        // pass and store the same four FF bytes; FormatElement writes either back as -1.
        int64_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The parse must end exactly at the end of the text, so "12x" is refused rather than read
        // as 12.
        if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < INT32_MIN || v > UINT32_MAX)
            return false;
        const uint32_t u = static_cast<uint32_t>(v);
        // Low byte first on any host; FormatElement puts the bytes together in the same order.
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(u >> (8 * i));
        return true;
    }
    case CFG_TYPE_BYTE: {
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v > 255)
            return false;
        out[0] = static_cast<uint8_t>(v);
        return true;
    }
    case CFG_TYPE_RAW: {
        const uint32_t size = type >> 16;
        // The exact length keeps the digit reads below inside t. With size 2, "0AFF" passes and
        // gives the bytes 0A and FF.
        if (t.size() != size * 2u)
            return false;
        for (uint32_t i = 0; i < size; ++i) {
            const int hi = HexDigit(t[2 * i]), lo = HexDigit(t[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return true;
    }
    default:
        return false;
    }
}

// The inverse of ParseElement. Any type other than the two decimal ones is written as hex, so the
// type must have passed ItemValid first.
std::string FormatElement(const uint8_t* in, uint32_t type) {
    switch (TypeCode(type)) {
    case CFG_TYPE_INT32: {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(in[i]) << (8 * i);
        return std::to_string(static_cast<int32_t>(u));
    }
    case CFG_TYPE_BYTE:
        return std::to_string(in[0]);
    default: {
        static const char kHex[] = "0123456789ABCDEF";
        std::string text;
        for (uint32_t i = 0; i < (type >> 16); ++i) {
            text.push_back(kHex[in[i] >> 4]);
            text.push_back(kHex[in[i] & 15]);
        }
        return text;
    }
    }
}

// The elements of value (or of the default when value is empty and missing) into bytes; the
// elements the text does not give take the default's first element, or zero.
bool FillItem(const CFGSCHEMAITEM& item, const std::string* value, std::vector<uint8_t>& bytes) {
    const uint32_t size = ElementSize(item.type);
    bytes.assign(static_cast<size_t>(size) * item.count, 0);
    std::vector<uint8_t> fill(size, 0);
    const std::string defaultText = item.defaultText ? Trim(item.defaultText) : std::string();
    // Just the first element of the default counts: "7,8" fills with 7. A default that does not
    // parse fails the item even when the file gives a value.
    if (!defaultText.empty() && !ParseElement(SplitElements(defaultText).front(), item.type, fill.data()))
        return false;
    // The fill goes in first and the file's elements overwrite it from the front: count 4, default
    // "7" and value "1,2" give 1, 2, 7, 7.
    for (uint32_t e = 0; e < item.count; ++e)
        std::memcpy(bytes.data() + static_cast<size_t>(e) * size, fill.data(), size);
    if (!value)
        return true;
    const std::string trimmed = Trim(*value);
    // "Key=" with nothing after it behaves like a missing key.
    if (trimmed.empty())
        return true;
    const std::vector<std::string_view> parts = SplitElements(trimmed);
    // Also the bound for the writes below, since bytes has room for exactly item.count elements.
    if (parts.size() > item.count)
        return false;
    for (size_t e = 0; e < parts.size(); ++e)
        if (!ParseElement(parts[e], item.type, bytes.data() + e * size))
            return false;
    return true;
}

bool SameName(const std::string& a, const char* b) {
    return b && plat::EqualsNoCase(a, b);
}

} // namespace

CfgFile::CfgFile() = default;
CfgFile::~CfgFile() = default;

// On an error out may hold the sections read so far, so both callers clear it.
int CfgFile::Parse(const std::string& text, std::vector<std::pair<std::string, Section>>& out) {
    out.clear();
    if (text.size() > kMaxFileSize)
        return CFG_ERR_TOO_BIG;
    size_t pos = 0;
    // Points into out, whose elements can move when it grows, so it is taken afresh after each new
    // section.
    Section* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // Measured on the raw line, with its blanks and CR still in place.
        if (end - pos > kMaxLineLength)
            return CFG_ERR_TOO_BIG;
        const std::string line = Trim(std::string_view(text).substr(pos, end - pos));
        // After a last line without LF this is one past the size, which ends the loop.
        pos = end + 1;
        // Comment marks count only as the first character after blanks; "a=1;x" has the value
        // "1;x".
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // A name that is empty once trimmed ("[ ]") is refused like "[]": written back it
            // would read as "[]", which this reader refuses.
            std::string name =
                line.back() == ']' ? Trim(std::string_view(line).substr(1, line.size() - 2)) : "";
            if (name.empty())
                return CFG_ERR_FORMAT;
            out.emplace_back(std::move(name), Section{});
            current = &out.back().second;
            continue;
        }
        // A key that is empty once trimmed ("\r=1") is refused like "=1", for the same reason.
        const size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : Trim(std::string_view(line).substr(0, eq));
        // A key before the first section heading has nowhere to go and fails the whole text.
        if (key.empty() || !current)
            return CFG_ERR_FORMAT;
        // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
        current->emplace_back(std::move(key), Trim(std::string_view(line).substr(eq + 1)));
    }
    return CFG_OK;
}

int CfgFile::LoadText(const std::string& text) {
    const int result = Parse(text, m_loaded);
    if (result != CFG_OK)
        m_loaded.clear();
    return result;
}

int CfgFile::Load(const std::string& path, bool /*flag*/) {
    // Cleared before opening, so a failed open does not leave the previous file's sections behind.
    m_loaded.clear();
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in)
        return CFG_ERR_OPEN;
    // One byte more than the limit is enough for Parse to see that a file is too big, without
    // reading all of it.
    std::string text(kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return LoadText(text);
}

// The first of several sections with the same name wins. The pointer is good until m_loaded next
// changes.
const CfgFile::Section* CfgFile::FindSection(const std::string& name) const {
    for (const auto& [sectionName, section] : m_loaded)
        if (plat::EqualsNoCase(sectionName, name))
            return &section;
    return nullptr;
}

int CfgFile::GetData(void* record, const CFGSCHEMAITEM* schema, int count, bool /*flag*/) {
    if (!record || !schema || count <= 0)
        return CFG_ERR_SCHEMA;
    // Every key goes into a copy of its bytes first, so a refusal changes nothing.
    std::vector<std::pair<const CFGSCHEMAITEM*, std::vector<uint8_t>>> values;
    for (int i = 0; i < count; ++i) {
        const CFGSCHEMAITEM& item = schema[i];
        if (!ItemValid(item))
            return CFG_ERR_SCHEMA;
        const Section* section = FindSection(item.section);
        if (!section)
            return CFG_ERR_SECTION;
        const std::string* value = nullptr;
        // The loop runs on after a match, so the last of several equal keys wins.
        for (const auto& [key, text] : *section)
            if (SameName(key, item.key))
                value = &text;
        std::vector<uint8_t> bytes;
        if (!FillItem(item, value, bytes))
            return CFG_ERR_FORMAT;
        values.emplace_back(&item, std::move(bytes));
    }
    // Nothing can fail from here on. The record must reach offset + count * element size for each
    // item; that cannot be checked here.
    for (const auto& [item, bytes] : values)
        std::memcpy(static_cast<uint8_t*>(record) + item->offset, bytes.data(), bytes.size());
    return CFG_OK;
}

int CfgFile::SetData(const void* record, const CFGSCHEMAITEM* schema, int count) {
    if (!record || !schema || count <= 0)
        return CFG_ERR_SCHEMA;
    for (int i = 0; i < count; ++i) {
        const CFGSCHEMAITEM& item = schema[i];
        if (!ItemValid(item))
            return CFG_ERR_SCHEMA;
        Section* section = nullptr;
        // Names match without regard to case, so items of one section gather in one entry, across
        // calls too.
        for (auto& [name, s] : m_set)
            if (SameName(name, item.section))
                section = &s;
        if (!section) {
            m_set.emplace_back(item.section, Section{});
            section = &m_set.back().second;
        }
        const uint32_t size = ElementSize(item.type);
        std::string value;
        for (uint32_t e = 0; e < item.count; ++e) {
            if (e)
                value.push_back(',');
            value += FormatElement(static_cast<const uint8_t*>(record) + item.offset + e * size, item.type);
        }
        bool replaced = false;
        // A key set again keeps its place in the section and takes the newer value.
        for (auto& [key, text] : *section)
            if (SameName(key, item.key)) {
                text = value;
                replaced = true;
            }
        if (!replaced)
            section->emplace_back(item.key, value);
    }
    return CFG_OK;
}

// Works from parsed pairs: untouched sections keep their order, keys and values, while comments
// and blank lines, which Parse skips, do not reach the result.
std::string CfgFile::Compose(const std::string& existing) const {
    std::vector<std::pair<std::string, Section>> sections;
    if (Parse(existing, sections) != CFG_OK)
        sections.clear(); // a file we cannot read is replaced by what was set
    for (const auto& [name, set] : m_set) {
        bool found = false;
        for (auto& [oldName, old] : sections)
            if (plat::EqualsNoCase(oldName, name)) {
                // The section is replaced whole, not merged key by key: "x=1" and "y=2" on disk
                // with only x set to 5 leaves just "x=5".
                old = set;
                found = true;
            }
        if (!found)
            sections.emplace_back(name, set);
    }
    std::string text;
    for (const auto& [name, section] : sections) {
        text += "[" + name + "]\n";
        for (const auto& [key, value] : section)
            text += key + "=" + value + "\n";
    }
    return text;
}

int CfgFile::Save(const std::string& path, bool /*flag*/) {
    const std::filesystem::path resolved = plat::ResolvePath(path);
    std::string existing;
    // A file that cannot be opened leaves existing empty, so the result is just the sections set
    // here.
    if (std::ifstream in(resolved, std::ios::binary); in)
        existing.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return plat::ReplaceFileContents(resolved, Compose(existing), 0644) ? CFG_OK : CFG_ERR_OPEN;
}
