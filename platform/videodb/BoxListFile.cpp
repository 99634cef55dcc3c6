/*
 * Turns a store's box list into bytes and back, and reads and writes it as one file. The layout is
 * a header followed by an array of entries, with a checksum in the header that covers both.
 * Loading reads the bytes under a size limit and hands them to the parser, which accepts the whole
 * list or none of it; saving serializes first and then replaces the file. The name check and the
 * sort are shared with the code that edits lists in memory.
 */
#include "platform/videodb/BoxListFile.h"

#include "platform/base/FileWrite.h"
#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
#include <cstring>

namespace vdb {

namespace {

// Looks no further than bound bytes, so a field without a terminator can be tested before strlen
// or strcmp touches it.
bool Terminated(const char* text, size_t bound) {
    return std::memchr(text, 0, bound) != nullptr;
}

// The checksum field is zeroed in a copy, so the result is the same whether the field is still
// empty (saving) or already filled (parsing). The header's CRC seeds the one over the entries.
uint32_t ListChecksum(const tagVDB_LIST_HEADER& header, const tagBOX_INFORMATION* entries, size_t count) {
    tagVDB_LIST_HEADER copy = header;
    copy.dwCrc = 0;
    uint32_t crc = Crc32c(0, &copy, sizeof(copy));
    return Crc32c(crc, entries, count * sizeof(tagBOX_INFORMATION));
}

} // namespace

bool IsSafeBoxName(const char* name, size_t bound) {
    if (!name || !Terminated(name, bound))
        return false;
    const size_t n = std::strlen(name);
    if (n == 0 || n > 63 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

// The sort is stable: entries with equal numbers keep their relative order.
void SortBoxEntries(std::vector<tagBOX_INFORMATION>& entries) {
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const tagBOX_INFORMATION& a, const tagBOX_INFORMATION& b) { return a.lBoxOrder < b.lBoxOrder; });
}

// A folder that starts with '/' is joined with '/', others with a backslash: "/srv/vdb/" and "a"
// give "/srv/vdb/a", "C:\vdb\" and "a" give "C:\vdb\a".
std::string BoxPathOf(const tagBOX_INFORMATION& entry) {
    std::string folder(entry.szFolder, strnlen(entry.szFolder, sizeof(entry.szFolder)));
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    const std::string name(entry.szBoxName, strnlen(entry.szBoxName, sizeof(entry.szBoxName)));
    const char separator = (!folder.empty() && folder.front() == '/') ? '/' : '\\';
    return folder + separator + name;
}

// out is cleared first and filled last, so a failed parse leaves an empty list.
long ParseBoxList(const uint8_t* bytes, size_t size, BoxListData& out) {
    out = BoxListData{};
    tagVDB_LIST_HEADER header;
    if (!bytes || size < sizeof(header))
        return VDB_ERR_LIST;
    std::memcpy(&header, bytes, sizeof(header));
    // The count is bounded before it sizes the entry array, and the size must match exactly:
    // trailing bytes are refused just like missing ones.
    if (header.dwMagic != kMagicList || header.dwVersion != kListVersion ||
        header.dwCount > kListMaxEntries ||
        size != sizeof(header) + static_cast<size_t>(header.dwCount) * sizeof(tagBOX_INFORMATION))
        return VDB_ERR_LIST;
    std::vector<tagBOX_INFORMATION> entries(header.dwCount);
    if (header.dwCount)
        std::memcpy(entries.data(), bytes + sizeof(header), entries.size() * sizeof(tagBOX_INFORMATION));
    if (ListChecksum(header, entries.data(), entries.size()) != header.dwCrc)
        return VDB_ERR_LIST;
    // A matching checksum says nothing about the texts, so each entry is checked before its folder
    // and name serve as strings.
    for (const auto& e : entries)
        if (!Terminated(e.szFolder, sizeof(e.szFolder)) || !IsSafeBoxName(e.szBoxName, sizeof(e.szBoxName)))
            return VDB_ERR_LIST;
    SortBoxEntries(entries);
    out.totalWritten = header.lTotalWritten;
    out.site = header.guidSite;
    out.entries = std::move(entries);
    return VDB_OK;
}

std::vector<uint8_t> SerializeBoxList(const BoxListData& list) {
    tagVDB_LIST_HEADER header{};
    header.dwMagic = kMagicList;
    header.dwVersion = kListVersion;
    header.dwCount = static_cast<uint32_t>(list.entries.size());
    header.lTotalWritten = list.totalWritten;
    header.guidSite = list.site;
    header.dwCrc = ListChecksum(header, list.entries.data(), list.entries.size());
    std::vector<uint8_t> bytes(sizeof(header) + list.entries.size() * sizeof(tagBOX_INFORMATION));
    std::memcpy(bytes.data(), &header, sizeof(header));
    if (!list.entries.empty())
        std::memcpy(bytes.data() + sizeof(header), list.entries.data(),
                    list.entries.size() * sizeof(tagBOX_INFORMATION));
    return bytes;
}

long LoadBoxList(const std::string& path, BoxListData& out) {
    std::vector<uint8_t> bytes;
    // The largest size the parser could accept; a longer file is refused at reading.
    const size_t limit =
        sizeof(tagVDB_LIST_HEADER) + static_cast<size_t>(kListMaxEntries) * sizeof(tagBOX_INFORMATION);
    if (!ReadWholeFile(LocalPath(path), limit, bytes))
        return VDB_ERR_LIST;
    return ParseBoxList(bytes.data(), bytes.size(), out);
}

long SaveBoxList(const std::string& path, const BoxListData& list) {
    const std::vector<uint8_t> bytes = SerializeBoxList(list);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return plat::ReplaceFileContents(LocalPath(path), text, 0644) ? VDB_OK : VDB_ERR_LIST;
}

} // namespace vdb
