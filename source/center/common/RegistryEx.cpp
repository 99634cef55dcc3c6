/*
 * Keeps one current key as a hive, a path and access rights, and runs typed reads and writes of
 * its values through the settings store. Typed readers and writers pass through Query and Set,
 * which refuse a closed key or missing rights before the store is asked; most then Record the
 * outcome for the status getters. Containers, rectangles and points travel as archive bytes inside
 * binary values. Opening replaces the current key that later calls work on, whereas DeleteKey and
 * the values read by the key search name their own hive.
 */
#include "source/center/common/RegistryEx.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Notice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

using plat::Settings;

// No size exceeds this, so Query never answers kRegMoreData for containers and the five-element
// form.
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();
// Read buffers of the original key class: a string of 200 bytes with its terminator, raw data of
// at most 256 bytes, a 32-bit number of 4.
constexpr size_t kStringBuffer = 200;
constexpr size_t kBinaryBuffer = 256;
constexpr size_t kNameBuffer = 200;
constexpr size_t kDWordSize = 4;
// Sizes recorded by the rectangle and point readers, and the stored five-element form.
constexpr uint32_t kRectSize = 16;
constexpr uint32_t kPointSize = 8;
constexpr size_t kFiveElements = 5;
// The store refuses keys nested deeper than this, so the search never needs to go further.
constexpr size_t kMaxSearchDepth = 512;

// The file the registry error box names.
constexpr std::string_view kSourceName = "source\\center\\RegistryEx";

// The system's texts for the status codes the settings store answers.
struct StatusText {
    long status;
    std::string_view text;
};
constexpr std::array kStatusTexts{
    StatusText{0, "The operation completed successfully."},
    StatusText{2, "The system cannot find the file specified."},
    StatusText{5, "Access is denied."},
    StatusText{6, "The handle is invalid."},
    StatusText{13, "The data is invalid."},
    StatusText{87, "The parameter is incorrect."},
    StatusText{234, "More data is available."},
    StatusText{259, "No more data is available."},
    StatusText{1117, "The request could not be performed because of an I/O device error."},
};

std::string_view StatusMessage(long status) {
    auto it = std::find_if(kStatusTexts.begin(), kStatusTexts.end(),
                           [status](const StatusText& entry) { return entry.status == status; });
    return it == kStatusTexts.end() ? std::string_view{"Unknown error."} : it->text;
}

// An empty side adds no backslash, so a child of the hive root gets no leading one: "" and "A"
// give "A", "A" and "B" give "A\B".
std::string JoinPath(std::string_view parent, std::string_view child) {
    if (parent.empty())
        return std::string(child);
    if (child.empty())
        return std::string(parent);
    return std::string(parent) + "\\" + std::string(child);
}

// Sizes are recorded in 32 bits; a larger one is held at the maximum instead of wrapping to a
// small number.
uint32_t Clamp32(size_t size) {
    return static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
}

} // namespace

void ShowRegistryError(long status, std::string_view call, unsigned line) {
    char text[512];
    // The views need not end in a zero, so each is printed with an explicit length. snprintf cuts
    // the text to fit the 512-byte buffer, terminator included.
    std::snprintf(text, sizeof text, "%u %.*s\n%.*s %u", static_cast<unsigned>(status),
                  static_cast<int>(call.size()), call.data(), static_cast<int>(kSourceName.size()),
                  kSourceName.data(), line);
    plat::Notify(plat::NoticeKind::Information, std::string(StatusMessage(status)) + "\n" + text);
}

// No store call is made here: an empty path with the open flag set stands for the root itself, so
// values can be read and subkeys listed at once.
CRegistryEx::CRegistryEx(plat::Hive root) : m_bOpen(true), m_key{root, {}, kKeyAllAccess}, m_root(root) {}

CRegistryEx::~CRegistryEx() {
    Close();
}

void CRegistryEx::Record(long status, uint32_t type, uint32_t size) {
    m_lStatus = status;
    m_dwType = type;
    m_dwSize = size;
}

// Switches the current key. On failure m_key keeps its old contents but m_bOpen becomes false, so
// the key that was current before is no longer usable either. With recordSuccess false, a success
// leaves the status, type and size of the earlier call in place.
bool CRegistryEx::OpenAs(plat::Hive root, std::string_view subKey, uint32_t access, bool recordSuccess) {
    // Listing the key's subkeys tells whether it exists, and why not.
    std::vector<std::string> unused;
    const long status = Settings::EnumSubKeys(root, subKey, unused);
    m_bOpen = status == plat::kRegOk;
    if (m_bOpen)
        m_key = Key{root, std::string(subKey), access};
    if (!m_bOpen || recordSuccess)
        Record(status, 0, 0);
    return m_bOpen;
}

bool CRegistryEx::Open(plat::Hive root, std::string_view subKey, uint32_t access) {
    // The path is kept even when the open fails. The other ways of changing the current key do not
    // touch it, so GetKeyPath tells the last path given to Open, not necessarily the current key.
    m_strKeyPath = subKey;
    return OpenAs(root, subKey, access, true);
}

bool CRegistryEx::Open(std::string_view subKey, uint32_t access) {
    return Open(m_root, subKey, access);
}

void CRegistryEx::Close() {
    // Only the flag changes, as there is no store handle to release. Query, Set, ListNames and
    // OpenSubKey test it before they use m_key.
    m_bOpen = false;
}

bool CRegistryEx::OpenKey(plat::Hive root, std::string_view subKey) {
    return OpenAs(root, subKey, kKeyAllAccess, false);
}

bool CRegistryEx::OpenSubKey(std::string_view subKey) {
    if (!m_bOpen) {
        Record(kInvalidHandle, 0, 0);
        return false;
    }
    const Key parent = m_key;
    return OpenAs(parent.hive, JoinPath(parent.path, subKey), kKeyAllAccess, true);
}

bool CRegistryEx::CreateVolatileKey(plat::Hive root, std::string_view subKey) {
    const long status = Settings::CreateKey(root, subKey, true);
    Record(status, 0, 0);
    // Unlike a failed open, a failed creation leaves the previous current key open and in use.
    if (status != plat::kRegOk)
        return false;
    m_key = Key{root, std::string(subKey), kKeyAllAccess};
    m_bOpen = true;
    return true;
}

// Returns a status without recording it; each caller records it with the type and size it wants to
// show. The value is cleared first, so a refused query leaves type 0 and size 0.
long CRegistryEx::Query(std::string_view name, plat::RegValue& value, size_t limit) {
    value = plat::RegValue{};
    if (!m_bOpen)
        return kInvalidHandle;
    if ((m_key.access & kKeyQueryValue) == 0)
        return plat::kRegAccessDenied;
    const long status = Settings::QueryValue(m_key.hive, m_key.path, name, value);
    // The value stays filled when it is too large, so callers can record its real size: an 8-byte
    // value read by ReadDWord records status 234 and size 8.
    if (status == plat::kRegOk && value.data.size() > limit)
        return plat::kRegMoreData;
    return status;
}

long CRegistryEx::Set(std::string_view name, uint32_t type, const void* data, size_t size) {
    if (!m_bOpen)
        return kInvalidHandle;
    if ((m_key.access & kKeySetValue) == 0)
        return plat::kRegAccessDenied;
    return Settings::SetValue(m_key.hive, m_key.path, name, type, data, size);
}

bool CRegistryEx::ValueExists(std::string_view name) {
    plat::RegValue value;
    const long status = Query(name, value, kNoLimit);
    Record(status, 0, 0);
    return status == plat::kRegOk;
}

bool CRegistryEx::ReadString(std::string_view name, std::string& text) {
    plat::RegValue value;
    const long status = Query(name, value, kStringBuffer);
    Record(status, value.type, Clamp32(value.data.size()));
    if (status != plat::kRegOk)
        return false;
    // Up to the first zero; a value of no bytes, or one stored without its terminator, ends there.
    text.assign(value.data.begin(), std::find(value.data.begin(), value.data.end(), uint8_t{0}));
    return true;
}

bool CRegistryEx::ReadBinary(std::string_view name, void* destination, uint32_t size) {
    plat::RegValue value;
    // The caller's size and the fixed 256 both bound the value, so the copy below cannot run past
    // a destination of size bytes. A shorter value leaves the rest of the destination as it was.
    const long status = Query(name, value, std::min<size_t>(size, kBinaryBuffer));
    Record(status, value.type, Clamp32(value.data.size()));
    if (status != plat::kRegOk)
        return false;
    if (!value.data.empty())
        std::memcpy(destination, value.data.data(), value.data.size());
    return true;
}

bool CRegistryEx::ReadDWord(std::string_view name, uint32_t& result) {
    plat::RegValue value;
    const long status = Query(name, value, kDWordSize);
    Record(status, value.type, Clamp32(value.data.size()));
    if (status != plat::kRegOk)
        return false;
    // A shorter value fills the low bytes only, as a 4-byte read buffer would.
    uint32_t number = result;
    // Each stored byte replaces one byte of the caller's number, lowest first: with 0x11223344 in
    // result, the single byte 0xAA gives 0x112233AA. Query has limited the value to 4 bytes, so
    // the shift never exceeds 24.
    for (size_t i = 0; i < value.data.size(); ++i)
        number = (number & ~(0xFFu << (8 * i))) | static_cast<uint32_t>(value.data[i]) << (8 * i);
    result = number;
    return true;
}

bool CRegistryEx::ReadInt(std::string_view name, int32_t& result) {
    // The caller's number goes in as the starting value, so that a value shorter than 4 bytes
    // keeps its upper bytes here too.
    uint32_t number = static_cast<uint32_t>(result);
    if (!ReadDWord(name, number))
        return false;
    result = static_cast<int32_t>(number);
    return true;
}

template <typename Container> bool CRegistryEx::ReadStored(std::string_view name, Container& container) {
    plat::RegValue value;
    const long status = Query(name, value, kNoLimit);
    Record(status, value.type, Clamp32(value.data.size()));
    if (status != plat::kRegOk)
        return false;
    // A value of another type still counts as a successful read, with the container unchanged;
    // GetLastType lets the caller tell the two cases apart.
    if (value.type != plat::kRegBinary)
        return true;
    CArchiveBytes ar(value.data.data(), value.data.size());
    // Loading into a separate container keeps the caller's intact when the bytes turn out to be
    // invalid. In that case only the status is replaced, and the recorded type and size still
    // describe the stored value.
    Container loaded;
    if (!loaded.Load(ar)) {
        m_lStatus = kInvalidData;
        return false;
    }
    // An array keeps the caller's size: extra stored elements are dropped, missing ones added. A
    // list takes what was stored.
    if constexpr (!std::is_same_v<Container, CStringList>)
        loaded.SetSize(container.GetSize());
    container = std::move(loaded);
    return true;
}

bool CRegistryEx::ReadStringList(std::string_view name, CStringList& list) {
    return ReadStored(name, list);
}

bool CRegistryEx::ReadByteArray(std::string_view name, CByteArray& array) {
    return ReadStored(name, array);
}
bool CRegistryEx::ReadDWordArray(std::string_view name, CDWordArray& array) {
    return ReadStored(name, array);
}
bool CRegistryEx::ReadWordArray(std::string_view name, CWordArray& array) {
    return ReadStored(name, array);
}
bool CRegistryEx::ReadStringArray(std::string_view name, CStringArray& array) {
    return ReadStored(name, array);
}

// Shared reader of rectangles and points. It records the caller's kind and size, not those of the
// stored value, even when the query fails. A true result with loaded false means the value exists
// but is not binary, so out was not filled.
bool CRegistryEx::ReadFiveDWords(std::string_view name, uint32_t kind, uint32_t size, uint32_t (&out)[5],
                                 bool& loaded) {
    loaded = false;
    plat::RegValue value;
    const long status = Query(name, value, kNoLimit);
    Record(status, kind, size);
    if (status != plat::kRegOk)
        return false;
    if (value.type != plat::kRegBinary)
        return true;
    CArchiveBytes ar(value.data.data(), value.data.size());
    CDWordArray elements;
    if (!elements.Load(ar) || elements.GetSize() != kFiveElements) {
        m_lStatus = kInvalidData;
        return false;
    }
    for (size_t i = 0; i < kFiveElements; ++i)
        out[i] = elements[i];
    loaded = true;
    return true;
}

bool CRegistryEx::ReadRect(std::string_view name, Rect& rect) {
    uint32_t elements[5] = {};
    bool loaded = false;
    if (!ReadFiveDWords(name, kKindRect, kRectSize, elements, loaded))
        return false;
    // The stored order is top, bottom, left, right, while Rect begins with left: stored 20, 70,
    // 10, 110, 0 gives left 10, top 20, right 110, bottom 70. The fifth element is ignored.
    if (loaded)
        rect = Rect{static_cast<int32_t>(elements[2]), static_cast<int32_t>(elements[0]),
                    static_cast<int32_t>(elements[3]), static_cast<int32_t>(elements[1])};
    return true;
}

bool CRegistryEx::ReadPoint(std::string_view name, Point& point) {
    uint32_t elements[5] = {};
    bool loaded = false;
    if (!ReadFiveDWords(name, kKindPoint, kPointSize, elements, loaded))
        return false;
    if (loaded)
        point = Point{static_cast<int32_t>(elements[0]), static_cast<int32_t>(elements[1])};
    return true;
}

bool CRegistryEx::WriteInt(std::string_view name, int32_t value) {
    // The bytes are laid out lowest first whatever the machine's own order, which is the order
    // ReadDWord puts them together in.
    const auto bytes = plat::Le32Bytes(static_cast<uint32_t>(value));
    const long status = Set(name, plat::kRegDword, bytes.data(), bytes.size());
    Record(status, plat::kRegDword, static_cast<uint32_t>(bytes.size()));
    return status == plat::kRegOk;
}

long CRegistryEx::WriteDWord(std::string_view name, uint32_t value) {
    const auto bytes = plat::Le32Bytes(value);
    return Set(name, plat::kRegDword, bytes.data(), bytes.size());
}

bool CRegistryEx::WriteString(std::string_view name, std::string_view text) {
    std::string data(text);
    // The terminator is part of the stored and recorded size: "abc" is written as 4 bytes. Longer
    // texts are written too, but ReadString takes back no more than 199 characters.
    data += '\0';
    const long status = Set(name, plat::kRegSz, data.data(), data.size());
    Record(status, plat::kRegSz, Clamp32(data.size()));
    return status == plat::kRegOk;
}

template <typename Container>
bool CRegistryEx::WriteStored(std::string_view name, const Container& container, uint32_t kind) {
    CArchiveBytes ar;
    container.Store(ar);
    const auto& data = ar.GetData();
    const long status = Set(name, plat::kRegBinary, data.data(), data.size());
    Record(status, kind, Clamp32(data.size()));
    return status == plat::kRegOk;
}

bool CRegistryEx::WriteFiveDWords(std::string_view name, const int32_t (&values)[5], uint32_t kind) {
    CDWordArray elements;
    for (int32_t v : values)
        elements.Add(static_cast<uint32_t>(v));
    return WriteStored(name, elements, kind);
}

bool CRegistryEx::WriteContainer(std::string_view name, const CStringList& list) {
    return WriteStored(name, list, kKindContainer);
}

bool CRegistryEx::WriteContainer(std::string_view name, const CByteArray& array) {
    return WriteStored(name, array, kKindContainer);
}

bool CRegistryEx::WriteContainer(std::string_view name, const CDWordArray& array) {
    return WriteStored(name, array, kKindContainer);
}

bool CRegistryEx::WriteContainer(std::string_view name, const CWordArray& array) {
    return WriteStored(name, array, kKindContainer);
}

bool CRegistryEx::WriteContainer(std::string_view name, const CStringArray& array) {
    return WriteStored(name, array, kKindContainer);
}

bool CRegistryEx::WriteRect(std::string_view name, const Rect& rect) {
    // This order must match the indexes in ReadRect, and the unused fifth element must stay, since
    // ReadFiveDWords rejects an array of another length.
    return WriteFiveDWords(name, {rect.top, rect.bottom, rect.left, rect.right, 0}, kKindRect);
}

bool CRegistryEx::WritePoint(std::string_view name, const Point& point) {
    return WriteFiveDWords(name, {point.x, point.y, 0, 0, 0}, kKindPoint);
}

bool CRegistryEx::DeleteValue(std::string_view name) {
    // The status starts as the answer for a closed key; an open one needs the same right as
    // writing a value.
    long status = kInvalidHandle;
    if (m_bOpen)
        status = (m_key.access & kKeySetValue) == 0 ? plat::kRegAccessDenied
                                                    : Settings::DeleteValue(m_key.hive, m_key.path, name);
    Record(status, 0, 0);
    return status == plat::kRegOk;
}

// Works from the given hive and path alone, so it needs no open key and does not change which key
// is current.
bool CRegistryEx::DeleteKey(plat::Hive root, std::string_view subKey) {
    const long status = Settings::DeleteKey(root, subKey);
    Record(status, 0, 0);
    return status == plat::kRegOk;
}

bool CRegistryEx::ListNames(std::string_view subKey, bool values, CStringList& names) {
    if (!m_bOpen) {
        Record(kInvalidHandle, 0, 0);
        return false;
    }
    const std::string path = JoinPath(m_key.path, subKey);
    std::vector<std::string> found;
    const long status = values ? Settings::EnumValues(m_key.hive, path, found)
                               : Settings::EnumSubKeys(m_key.hive, path, found);
    Record(status, 0, 0);
    if (status != plat::kRegOk)
        return false;
    // Names are gathered apart and moved out at the end, so one name that is too long leaves the
    // caller's list unchanged. A name of 199 characters still fits, one of 200 does not.
    CStringList list;
    for (const std::string& name : found) {
        // The name with its terminator must fit the 200-character buffer of the listing.
        if (name.size() >= kNameBuffer) {
            ShowRegistryError(plat::kRegMoreData, values ? "RegEnumValue" : "RegEnumKeyEx", __LINE__);
            return false;
        }
        list.AddTail(name);
    }
    names = std::move(list);
    return true;
}

bool CRegistryEx::EnumSubKeys(std::string_view subKey, CStringList& names) {
    return ListNames(subKey, false, names);
}

bool CRegistryEx::EnumValues(std::string_view subKey, CStringList& names) {
    return ListNames(subKey, true, names);
}

bool CRegistryEx::EnumSubKeys(std::string_view subKey, CStringArray& names) {
    CStringList list;
    if (!ListNames(subKey, false, list))
        return false;
    // The array is emptied only once the listing has succeeded, so a failure keeps its old names.
    names.RemoveAll();
    for (const std::string& name : list)
        names.Add(name);
    return true;
}

// Checks the key itself, then descends into each child before going on to the next. Values are
// read from the local-machine hive, but subkeys are listed below this object's current key, so
// path fits both only while the root of that hive is current.
std::string CRegistryEx::FindBelow(const std::string& path, std::string_view valueName, std::string_view text,
                                   size_t depth) {
    std::string value;
    {
        // A second object reads the value, because opening the key on this one would move the
        // current key from which the subkeys are listed. If the open or the read fails, value
        // stays empty and is compared as such.
        CRegistryEx key(plat::Hive::LocalMachine);
        if (key.Open(plat::Hive::LocalMachine, path, kKeyRead))
            key.ReadString(valueName, value);
    }
    if (plat::EqualsNoCase(value, text))
        return path;
    if (depth >= kMaxSearchDepth)
        return {};
    CStringList subKeys;
    if (!EnumSubKeys(path, subKeys))
        return {};
    for (const std::string& name : subKeys) {
        const std::string child = JoinPath(path, name);
        CStringList unused;
        // A child whose subkeys cannot be listed is passed over without looking at its value, and
        // the search goes on with the next one.
        if (!EnumSubKeys(child, unused))
            continue;
        std::string found = FindBelow(child, valueName, text, depth + 1);
        // An empty result means nothing was found in that branch; the first path found ends the
        // search at every level.
        if (!found.empty())
            return found;
    }
    return {};
}

std::string CRegistryEx::FindKeyByValue(std::string_view keyPath, std::string_view valueName,
                                        std::string_view text) {
    return FindBelow(std::string(keyPath), valueName, text, 0);
}

void CRegistryEx::FindKeyByValue(std::string& found, std::string_view keyPath, std::string_view valueName,
                                 std::string_view text) {
    // Assigned only after the search has ended, and emptied when nothing matches.
    found = FindKeyByValue(keyPath, valueName, text);
}
