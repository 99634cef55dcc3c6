/*
 * Moves the containers' elements to and from an archive through one pair of templates, StoreItems
 * and LoadItems. Each class's Store and Load only hand over m_items; the element type then picks
 * the overload of Put or Get, and with it the archive call.
 */
#include "source/center/common/Containers.h"

namespace {

void Put(CArchiveBytes& ar, uint8_t value) {
    ar.WriteByte(value);
}
void Put(CArchiveBytes& ar, uint16_t value) {
    ar.WriteWord(value);
}
void Put(CArchiveBytes& ar, uint32_t value) {
    ar.WriteDWord(value);
}
void Put(CArchiveBytes& ar, const std::string& value) {
    ar.WriteString(value);
}

bool Get(CArchiveBytes& ar, uint8_t& value) {
    return ar.ReadByte(value);
}
bool Get(CArchiveBytes& ar, uint16_t& value) {
    return ar.ReadWord(value);
}
bool Get(CArchiveBytes& ar, uint32_t& value) {
    return ar.ReadDWord(value);
}
bool Get(CArchiveBytes& ar, std::string& value) {
    return ar.ReadString(value);
}

// Smallest stored size of one element: a count beyond what the bytes left can hold is refused
// before anything is allocated for it.
template <typename T> constexpr size_t kMinStoredSize = sizeof(T);
// sizeof(std::string) is the size of the object in memory, not of its archived text, and would
// refuse valid arrays of short strings.
template <> constexpr size_t kMinStoredSize<std::string> = 1;

template <typename Items> void StoreItems(CArchiveBytes& ar, const Items& items) {
    ar.WriteCount(static_cast<uint32_t>(items.size()));
    for (const auto& item : items)
        Put(ar, item);
}

// Needs only value_type, push_back and move assignment of the container, so the vectors and the
// list share it.
template <typename Items> bool LoadItems(CArchiveBytes& ar, Items& items) {
    using T = typename Items::value_type;
    uint32_t count = 0;
    // Dividing the bytes left avoids a product that could overflow. With 10 bytes left, 32-bit
    // elements allow 10 / 4 = 2, so a count of 3 fails here.
    if (!ar.ReadCount(count) || count > ar.GetRemaining() / kMinStoredSize<T>)
        return false;
    Items loaded;
    for (uint32_t i = 0; i < count; ++i) {
        T item{};
        if (!Get(ar, item))
            return false;
        loaded.push_back(std::move(item));
    }
    // Reached only after the last element was read, so an earlier return leaves items untouched.
    items = std::move(loaded);
    return true;
}

} // namespace

void CByteArray::Store(CArchiveBytes& ar) const {
    StoreItems(ar, m_items);
}
bool CByteArray::Load(CArchiveBytes& ar) {
    return LoadItems(ar, m_items);
}
void CWordArray::Store(CArchiveBytes& ar) const {
    StoreItems(ar, m_items);
}
bool CWordArray::Load(CArchiveBytes& ar) {
    return LoadItems(ar, m_items);
}
void CDWordArray::Store(CArchiveBytes& ar) const {
    StoreItems(ar, m_items);
}
bool CDWordArray::Load(CArchiveBytes& ar) {
    return LoadItems(ar, m_items);
}
void CStringArray::Store(CArchiveBytes& ar) const {
    StoreItems(ar, m_items);
}
bool CStringArray::Load(CArchiveBytes& ar) {
    return LoadItems(ar, m_items);
}
void CStringList::Store(CArchiveBytes& ar) const {
    StoreItems(ar, m_items);
}
bool CStringList::Load(CArchiveBytes& ar) {
    return LoadItems(ar, m_items);
}
