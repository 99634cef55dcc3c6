// The settings store's tree and its text form, kept apart from the files and locks so that the
// parser can be tested (and fuzzed) on its own. Internal to platform/base: callers use Settings.h.
//
// The text form (settings.reg, and the volatile file beside it in the runtime folder):
//
//   #dizude-settings 1
//   # any line that starts with '#' is a comment, and blank lines are ignored
//   [HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\PORT]
//   Main_Control_Port=sz:8080
//   PID=dword:00001a2b
//   Layout=hex:05000000ff
//   Odd=hex(7):6100620000
//   @=sz:the key's unnamed value
//   #end
//
// - The first line is the header exactly; the last non-blank line is "#end", so a file cut short
//   is seen as damaged rather than read as a store that lost its tail.
// - A section names one key by its full path: a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or
//   HKEY_LOCAL_MACHINE) and the key names, joined by '\'. Sections come in tree order (a key
//   before its subkeys, subkeys in creation order), and every key has one, so an empty key
//   exists and the creation order survives a rewrite. A key appears at most once per file.
// - A value line is name=kind:data. "@" is the unnamed (empty) value. Kinds: "sz" is a string:
//   the data bytes, escaped, and the stored value is those bytes and a terminating zero; "dword"
//   is eight hex digits of a 32-bit value, stored little-endian; "hex" is binary as hex digit
//   pairs (nothing after the ':' for an empty value); "hex(N)" is any type N as hex, which also
//   carries the odd cases exactly (a string value without its terminating zero, a 32-bit value
//   that is not four bytes).
// - Escapes: %XX (two hex digits) stands for a byte. In names: control bytes, bytes from 0x7F,
//   '%', '=', '[', ']', '\', a leading '#', '@' or blank and a trailing blank are escaped. In
//   string data: control bytes, bytes from 0x7F, '%' and a trailing blank or tab. Everything else
//   is written as it is, so the file reads like the registry it stands for. Texts are bytes; no
//   code page is converted.
// - In the volatile file a section makes a volatile key below a parent that exists already
//   (in the main file, or earlier in the volatile file); a section whose parent is gone (deleted
//   while the volatile file was not rewritten) or whose key the main file holds is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::settings_detail {

inline constexpr std::string_view kHeaderLine = "#dizude-settings 1";
inline constexpr std::string_view kEndLine = "#end";
// Limits that the registry has too: a key name of 255 bytes, a value name of 16383.
inline constexpr size_t kMaxKeyNameBytes = 255;
inline constexpr size_t kMaxValueNameBytes = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
// A single value; far beyond what the registry recommends, and it keeps the rewrite sane.
inline constexpr size_t kMaxValueBytes = 64u << 20;

struct RegNamedValue {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// Positions in a key's list of subkeys or values by their names, which compare ignoring ASCII
// case as the registry's do, so that a name is found in one look-up however many a key holds.
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using NameIndex = std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual>;

// One key. Its subkeys and values keep the order they were made in, which is the order they are
// listed and written in; each is also found by its name through an index. The lists change only
// through the calls below, which keep the index with them; a found value's type and data may be
// changed in place, never its name.
class RegNode {
public:
    std::string name; // set before the key is added below its parent, never after
    bool isVolatile = false;

    const std::vector<std::unique_ptr<RegNode>>& SubKeys() const { return m_subkeys; }
    const std::vector<RegNamedValue>& Values() const { return m_values; }

    RegNode* FindSubKey(std::string_view key);
    const RegNode* FindSubKey(std::string_view key) const;
    RegNamedValue* FindValue(std::string_view value);
    const RegNamedValue* FindValue(std::string_view value) const;
    // Adds a subkey (a value) after the others. The caller has found none of that name.
    RegNode& AddSubKey(std::string key, bool isVolatile = false);
    RegNamedValue& AddValue(RegNamedValue value);
    // Removes the subkey (with everything below it) or the value of that name; false when there
    // is none. The others keep their order.
    bool RemoveSubKey(std::string_view key);
    bool RemoveValue(std::string_view value);
    // Removes every subkey and value.
    void Clear();
    // True when this node or a node below it is volatile.
    bool HoldsVolatile() const;

private:
    std::vector<RegNamedValue> m_values;
    std::vector<std::unique_ptr<RegNode>> m_subkeys;
    NameIndex m_valueIndex;  // value name: its position in m_values
    NameIndex m_subkeyIndex; // subkey name: its position in m_subkeys
};

inline constexpr size_t kHiveCount = 3;

struct RegTree {
    std::array<RegNode, kHiveCount> roots;
    void Clear();
};

enum class StoreFile { Main, Volatile };

// Reads one file into the tree (the main file into an empty tree, then the volatile file into
// the same tree). False when the text is damaged; the tree is then left part-filled and the
// caller drops it.
bool ParseStore(std::string_view text, StoreFile file, RegTree& tree);
// The text of one file: the non-volatile keys for Main, the volatile ones for Volatile.
std::string FormatStore(const RegTree& tree, StoreFile file);

// Root names as the registry spells them, indexed by plat::Hive.
std::string_view HiveName(size_t hive);

} // namespace plat::settings_detail
