/*
 * Turns the tree of keys and values into the store's line text and back, and holds the name
 * look-up that both directions build on. FormatStore walks the tree depth first and escapes what a
 * reader would take for syntax; ParseStore goes line by line, with ParseState carrying the current
 * key from a section to its value lines. Writer and reader share the root table and the escapes,
 * so a change on one side needs its match on the other. The main file must be parsed before the
 * volatile one, whose sections hang below keys already in the tree.
 */
#include "platform/base/SettingsFormat.h"

#include "platform/base/Ascii.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/FileLookup.h"

#include <algorithm>
#include <unordered_set>

namespace plat::settings_detail {
namespace {

// The order must match plat::Hive, since a root's position here is also its index in
// RegTree::roots.
constexpr std::array<std::string_view, kHiveCount> kHiveNames = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                                 "HKEY_LOCAL_MACHINE"};
constexpr char kHexDigits[] = "0123456789abcdef";

// Registry value types that have a short form in the file.
constexpr uint32_t kTypeSz = 1;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;

void AppendEscapedByte(std::string& out, uint8_t byte) {
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// The byte is unsigned, so values from 0x80 fail the upper test instead of passing as negative
// numbers. '%' is not plain because it opens an escape.
bool IsPlainByte(uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '%';
}

// Key and value names: anything that could be taken for syntax is escaped.
void AppendName(std::string& out, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<uint8_t>(name[i]);
        // ParseValueLine cuts at the first '=' and ParseSectionPath at each '\' before anything is
        // unescaped, so a raw one inside a name would split it in the wrong place.
        bool escape = !IsPlainByte(byte) || byte == '=' || byte == '[' || byte == ']' || byte == '\\';
        // A leading '#' would turn the whole value line into a comment, and a bare "@" would be
        // read back as the unnamed value.
        if (i == 0 && (byte == '#' || byte == '@' || byte == ' '))
            escape = true;
        if (i + 1 == name.size() && byte == ' ')
            escape = true;
        if (escape)
            AppendEscapedByte(out, byte);
        else
            out += static_cast<char>(byte);
    }
}

// String data runs to the end of the line, so only what a line or an editor would lose is escaped.
void AppendText(std::string& out, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        // Escaping the last blank is enough: "a" and two blanks become "a %20", where the first
        // blank no longer ends the line.
        const bool trailingBlank = i + 1 == size && (byte == ' ' || byte == '\t');
        if (!IsPlainByte(byte) || trailingBlank)
            AppendEscapedByte(out, byte);
        else
            out += static_cast<char>(byte);
    }
}

// The extra byte reserved is room for the newline that FormatValues adds after the digits.
void AppendHex(std::string& out, const std::vector<uint8_t>& data) {
    out.reserve(out.size() + data.size() * 2 + 1);
    for (uint8_t byte : data) {
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
}

// Bytes that the writer would have escaped are accepted raw as well, so hand-written text can be
// read. On false, out holds only the part decoded so far.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" has size 3 and passes with i at 0, while
        // "%4" has size 2 and fails.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigitValue(text[i + 1]);
        const int low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return true;
}

// Empty text is valid and gives an empty value. The length is checked before the resize, and an
// odd digit count fails because half a byte has no meaning.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0 || text.size() / 2 > kMaxValueBytes)
        return false;
    out.resize(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Ten digits at most reach 9999999999, which cannot overflow the 64-bit sum, so the range test
// after the loop is reliable: 4294967295 passes and 4294967296 fails.
bool ParseDecimal32(std::string_view text, uint32_t& out) {
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// "kind:data" of a value line.
bool ParseValueData(std::string_view text, RegNamedValue& value) {
    // Only the first ':' separates, so string data may hold more of them: "sz:a:b" gives the text
    // "a:b".
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view kind = text.substr(0, colon);
    const std::string_view data = text.substr(colon + 1);
    if (kind == "sz") {
        std::string bytes;
        // The test is >= because the terminating zero is added below and counts towards
        // kMaxValueBytes.
        if (!Unescape(data, bytes) || bytes.size() >= kMaxValueBytes)
            return false;
        value.type = kTypeSz;
        value.data.assign(bytes.begin(), bytes.end());
        value.data.push_back(0);
        return true;
    }
    if (kind == "dword") {
        // One to eight digits are taken, though the writer puts out eight; a ninth would shift the
        // top digit out of the 32 bits.
        if (data.empty() || data.size() > 8)
            return false;
        uint32_t number = 0;
        for (char c : data) {
            const int digit = HexDigitValue(c);
            if (digit < 0)
                return false;
            number = number << 4 | static_cast<uint32_t>(digit);
        }
        value.type = kTypeDword;
        // The number is stored low byte first: dword:00001a2b becomes the bytes 2b 1a 00 00.
        const auto bytes = Le32Bytes(number);
        value.data.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (kind == "hex") {
        value.type = kTypeBinary;
        return ParseHexBytes(data, value.data);
    }
    // The length test ensures at least one character between the brackets: "hex(7)" has six, so
    // the type is the one character from position 4, while "hex()" has five and is refused.
    if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')')
        return ParseDecimal32(kind.substr(4, kind.size() - 5), value.type) && ParseHexBytes(data, value.data);
    return false;
}

// The bare "@" is tested before unescaping, so a value really named "@", written as "%40", stays
// distinct from the unnamed one. The length limit applies to the unescaped name.
bool ParseName(std::string_view text, std::string& out) {
    if (text == "@") {
        out.clear();
        return true;
    }
    return !text.empty() && Unescape(text, out) && out.size() <= kMaxValueNameBytes;
}

// The key named by a section's text ("HKEY_LOCAL_MACHINE\SOFTWARE\ZER4"), split and unescaped.
bool ParseSectionPath(std::string_view text, size_t& hive, std::vector<std::string>& names) {
    names.clear();
    size_t start = 0;
    bool first = true;
    while (true) {
        // With no further '\' find gives npos, which min turns into the text's end, so the last
        // part is handled like the others.
        const size_t end = std::min(text.find('\\', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (first) {
            const auto it = std::find_if(kHiveNames.begin(), kHiveNames.end(),
                                         [&](std::string_view name) { return EqualsNoCase(name, part); });
            if (it == kHiveNames.end())
                return false;
            hive = static_cast<size_t>(it - kHiveNames.begin());
            first = false;
        } else {
            std::string name;
            // An empty part, as in a doubled or trailing '\', counts as damage here. The size is
            // tested after unescaping, as %XX takes three characters for one byte.
            if (part.empty() || !Unescape(part, name) || name.empty() || name.size() > kMaxKeyNameBytes)
                return false;
            if (names.size() >= kMaxKeyDepth)
                return false;
            names.push_back(std::move(name));
        }
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

struct ParseState {
    StoreFile file;
    RegTree& tree;
    RegNode* current = nullptr; // the key that value lines go to
    bool skipping = false;      // a dropped volatile section: its values are checked, then dropped
    // Nodes are known by address, which stays fixed while the tree grows because each subkey is
    // held through its own pointer.
    std::unordered_set<const RegNode*> declared;
};

bool ParseSection(std::string_view inner, ParseState& state) {
    size_t hive = 0;
    std::vector<std::string> names;
    if (!ParseSectionPath(inner, hive, names))
        return false;
    RegNode* node = &state.tree.roots[hive];
    state.skipping = false;
    if (state.file == StoreFile::Main) {
        // Keys above one that was written by hand before its parent come into being on the way.
        for (const std::string& name : names) {
            // A key made on the way is not yet in declared, so its own section may still follow.
            // It keeps the place and spelling of its first mention.
            RegNode* next = node->FindSubKey(name);
            node = next ? next : &node->AddSubKey(name);
        }
    } else {
        if (names.empty())
            return false; // a root is never volatile
        // Stops at the parent, or at null when a key on the way is missing; with a single name the
        // loop does not run and the parent is the root.
        for (size_t i = 0; i + 1 < names.size() && node; ++i)
            node = node->FindSubKey(names[i]);
        RegNode* existing = node ? node->FindSubKey(names.back()) : nullptr;
        // A dropped section adds nothing to the tree, so when its parent is gone the sections
        // below it find no parent either and are dropped in turn.
        if (!node || (existing && !existing->isVolatile)) {
            state.skipping = true;
            state.current = nullptr;
            return true;
        }
        if (!existing)
            existing = &node->AddSubKey(names.back(), true);
        node = existing;
    }
    if (!state.declared.insert(node).second)
        return false; // one key, two sections: which one is meant cannot be told
    state.current = node;
    return true;
}

bool ParseValueLine(std::string_view line, ParseState& state) {
    // A value line ahead of the first section belongs to no key and makes the file damaged.
    if (!state.current && !state.skipping)
        return false;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    RegNamedValue value;
    if (!ParseName(line.substr(0, equals), value.name) || !ParseValueData(line.substr(equals + 1), value))
        return false;
    if (state.skipping)
        return true;
    // AddValue relies on the name being new. Names differing only in case count as the same, so
    // "Port" and "port" under one key fail the file.
    if (state.current->FindValue(value.name))
        return false;
    state.current->AddValue(std::move(value));
    return true;
}

void FormatValues(std::string& out, const RegNode& node) {
    for (const RegNamedValue& value : node.Values()) {
        if (value.name.empty())
            out += '@';
        else
            AppendName(out, value.name);
        out += '=';
        // The short form is used only when ParseValueData rebuilds the same bytes. Just the last
        // zero is left out, so the data "ab" with two zeros is written as sz:ab%00; without any
        // final zero it goes to the hex(1) form.
        if (value.type == kTypeSz && !value.data.empty() && value.data.back() == 0) {
            out += "sz:";
            AppendText(out, value.data.data(), value.data.size() - 1);
        } else if (value.type == kTypeDword && value.data.size() == 4) {
            const uint32_t number = ReadLe32(value.data.data());
            out += "dword:";
            // Goes from the top four bits down, giving eight digits with leading zeros. The shift
            // must be signed, or it could never fall below 0 and end the loop.
            for (int shift = 28; shift >= 0; shift -= 4)
                out += kHexDigits[(number >> shift) & 0x0F];
        } else if (value.type == kTypeBinary) {
            out += "hex:";
            AppendHex(out, value.data);
        } else {
            out += "hex(" + std::to_string(value.type) + "):";
            AppendHex(out, value.data);
        }
        out += '\n';
    }
}

// The path arrives with its names already escaped and is written as it stands; escaping it again
// would break the '\' separators.
void FormatSection(std::string& out, std::string& path, const RegNode& node) {
    out += '[';
    out += path;
    out += "]\n";
    FormatValues(out, node);
}

// Writes node's subkeys in tree order. A volatile key and its subtree go to the volatile file
// only; the main file never holds a key below a volatile one.
void FormatSubtree(std::string& out, std::string& path, const RegNode& node, StoreFile file) {
    for (const auto& child : node.SubKeys()) {
        if (file == StoreFile::Main && child->isVolatile)
            continue;
        // Branches without a volatile key are passed over. Where one lies deeper, the ordinary
        // keys above it are walked for their path but get no section.
        if (file == StoreFile::Volatile && !child->HoldsVolatile())
            continue;
        // One path buffer serves the whole walk and is cut back after each child:
        // "HKEY_LOCAL_MACHINE" has 18 characters, grows to 27 with "\SOFTWARE", and returns to 18
        // for the next sibling.
        const size_t mark = path.size();
        path += '\\';
        AppendName(path, child->name);
        if (file == StoreFile::Main || child->isVolatile)
            FormatSection(out, path, *child);
        FormatSubtree(out, path, *child, file);
        path.resize(mark);
    }
}

} // namespace

size_t NoCaseHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-cased bytes, so that names equal but for case hash alike.
    uint64_t hash = 14695981039346656037u;
    for (char c : name) {
        // The cast keeps bytes from 0x80 from being sign-extended into the upper bits of the hash.
        hash ^= static_cast<uint8_t>(LowerAscii(c));
        hash *= 1099511628211u;
    }
    return static_cast<size_t>(hash);
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualsNoCase(a, b);
}

namespace {

// Removes the entry of that name from list and index; every later entry moves one place up.
template <class List, class NameOf>
bool RemoveNamed(List& list, NameIndex& index, std::string_view name, NameOf&& nameOf) {
    const auto found = index.find(name);
    if (found == index.end())
        return false;
    // The position is copied first because erasing the index entry invalidates the iterator. From
    // here on name is not read again, so it may be a view of the removed entry's own name.
    const size_t at = found->second;
    index.erase(found);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    // Removing B from A, B, C, D leaves C at 1 and D at 2, and their index entries must follow.
    // The look-up result is used unchecked, which holds only while every listed name is indexed
    // and unchanged.
    for (size_t i = at; i < list.size(); ++i)
        index.find(nameOf(list[i]))->second = i;
    return true;
}

} // namespace

// The returned pointer outlives the adding or removing of sibling keys, since the list moves only
// the owning pointers, not the nodes.
RegNode* RegNode::FindSubKey(std::string_view key) {
    const auto found = m_subkeyIndex.find(key);
    return found == m_subkeyIndex.end() ? nullptr : m_subkeys[found->second].get();
}

const RegNode* RegNode::FindSubKey(std::string_view key) const {
    return const_cast<RegNode*>(this)->FindSubKey(key);
}

// The pointer goes straight into m_values, so adding or removing a value of this key can leave it
// dangling; look the value up again afterwards.
RegNamedValue* RegNode::FindValue(std::string_view value) {
    const auto found = m_valueIndex.find(value);
    return found == m_valueIndex.end() ? nullptr : &m_values[found->second];
}

const RegNamedValue* RegNode::FindValue(std::string_view value) const {
    return const_cast<RegNode*>(this)->FindValue(value);
}

RegNode& RegNode::AddSubKey(std::string key, bool isVolatile) {
    auto node = std::make_unique<RegNode>();
    node->name = std::move(key);
    node->isVolatile = isVolatile;
    // Done before the push, while the list's size is still the new key's position and node has not
    // been moved from. If the name were already indexed, emplace would change nothing and the new
    // key could not be found by name.
    m_subkeyIndex.emplace(node->name, m_subkeys.size());
    m_subkeys.push_back(std::move(node));
    return *m_subkeys.back();
}

RegNamedValue& RegNode::AddValue(RegNamedValue value) {
    m_valueIndex.emplace(value.name, m_values.size());
    m_values.push_back(std::move(value));
    return m_values.back();
}

bool RegNode::RemoveSubKey(std::string_view key) {
    return RemoveNamed(m_subkeys, m_subkeyIndex, key,
                       [](const auto& child) -> const std::string& { return child->name; });
}

bool RegNode::RemoveValue(std::string_view value) {
    return RemoveNamed(m_values, m_valueIndex, value,
                       [](const RegNamedValue& named) -> const std::string& { return named.name; });
}

// Lists and indexes are emptied together, as a leftover index entry would point past the end of
// its list. The node's own name and volatile flag stay.
void RegNode::Clear() {
    m_values.clear();
    m_subkeys.clear();
    m_valueIndex.clear();
    m_subkeyIndex.clear();
}

bool RegNode::HoldsVolatile() const {
    if (isVolatile)
        return true;
    return std::any_of(m_subkeys.begin(), m_subkeys.end(),
                       [](const auto& child) { return child->HoldsVolatile(); });
}

void RegTree::Clear() {
    for (RegNode& root : roots)
        root.Clear();
}

// An index past the last root gives an empty view.
std::string_view HiveName(size_t hive) {
    return hive < kHiveCount ? kHiveNames[hive] : std::string_view();
}

bool ParseStore(std::string_view text, StoreFile file, RegTree& tree) {
    ParseState state{file, tree, nullptr, false, {}};
    bool header = false;
    bool ended = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still read as a full line.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // saved by an editor that ends lines the Windows way
        if (!header) {
            // Tested before blank lines are skipped, so even a blank line ahead of the header
            // makes the file damaged.
            if (line != kHeaderLine)
                return false;
            header = true;
            continue;
        }
        if (line.empty())
            continue;
        // Only blank lines may follow the end line; a comment there fails too.
        if (ended)
            return false;
        if (line.front() == '#') {
            ended = line == kEndLine;
            continue;
        }
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']' ||
                !ParseSection(line.substr(1, line.size() - 2), state))
                return false;
            continue;
        }
        if (!ParseValueLine(line, state))
            return false;
    }
    // Empty text never enters the loop and is reported as damaged, not as an empty store.
    return header && ended;
}

std::string FormatStore(const RegTree& tree, StoreFile file) {
    std::string out;
    out += kHeaderLine;
    out += '\n';
    for (size_t hive = 0; hive < kHiveCount; ++hive) {
        const RegNode& root = tree.roots[hive];
        std::string path(kHiveNames[hive]);
        // A root gets a section only to carry its values; its subkeys need none, because
        // ParseSection starts from the root node, which exists already.
        if (file == StoreFile::Main && !root.Values().empty())
            FormatSection(out, path, root);
        FormatSubtree(out, path, root, file);
    }
    out += kEndLine;
    out += '\n';
    return out;
}

} // namespace plat::settings_detail
