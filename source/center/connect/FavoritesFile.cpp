/*
 * Holds the favorites in memory and converts them to and from the file's fixed binary layout. Load
 * fills header, block and records together or leaves all three cleared; Save writes what Serialize
 * builds from them. Records are copied byte for byte, so the struct layouts are the file format.
 * Edits through Add and Remove reach the disk only with the next Save.
 */
#include "source/center/connect/FavoritesFile.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

std::filesystem::path CFavoritesFile::DefaultPath() {
    return LocalFilePath(GetAppDirectory() + kFileName);
}

void CFavoritesFile::Clear() {
    m_header.fill(0);
    m_block = tagFAVORITE_BLOCK{};
    m_entries.clear();
}

int CFavoritesFile::Load(const std::filesystem::path& path) {
    // Clearing first means every early return below leaves an empty list, not the previous file's.
    Clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kNoFile;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < kPrefixSize)
        return kShort;
    tagFAVORITE_BLOCK block{};
    std::array<uint8_t, kHeaderSize> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), kHeaderSize) ||
        !file.read(reinterpret_cast<char*>(&block), sizeof block))
        return kShort;
    // The count decides how many records follow: one the file cannot hold is a damaged file,
    // not a reason to read past its end or to reserve memory for it.
    const uintmax_t room = (size - kPrefixSize) / sizeof(tagFAVORITE_RECORD);
    // A file of 3972 bytes has room for (3972 - 116) / 1928 = 2 records, so a count of 3 is
    // refused. A count of 1 is accepted, and the bytes after that record are ignored.
    if (block.nCount < 0 || static_cast<uintmax_t>(block.nCount) > room)
        return kBadCount;
    std::vector<tagFAVORITE_RECORD> entries(static_cast<size_t>(block.nCount));
    for (tagFAVORITE_RECORD& record : entries)
        if (!file.read(reinterpret_cast<char*>(&record), sizeof record))
            return kShort;
    // The members are set only once every record has been read, so a read that fails midway leaves
    // no partial list.
    m_header = header;
    m_block = block;
    m_entries = std::move(entries);
    return kOk;
}

std::string CFavoritesFile::Serialize() const {
    tagFAVORITE_BLOCK block = m_block;
    // Add and Remove do not touch the block's count, so it is taken from the list here.
    block.nCount = static_cast<int32_t>(m_entries.size());
    std::string bytes;
    bytes.reserve(kPrefixSize + m_entries.size() * sizeof(tagFAVORITE_RECORD));
    bytes.append(reinterpret_cast<const char*>(m_header.data()), m_header.size());
    bytes.append(reinterpret_cast<const char*>(&block), sizeof block);
    for (const tagFAVORITE_RECORD& record : m_entries)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

int CFavoritesFile::Save(const std::filesystem::path& path) const {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The mode 0600 limits the file to its owner.
    return plat::ReplaceFileContents(path, Serialize(), 0600) ? kOk : kWriteFailed;
}

int CFavoritesFile::Find(std::string_view name) const {
    // With duplicate names the first one is found; Add does not refuse them.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (NameOf(m_entries[i]) == name)
            return static_cast<int>(i);
    return -1;
}

void CFavoritesFile::Add(const tagFAVORITE_RECORD& record) {
    m_entries.push_back(record);
}

bool CFavoritesFile::Remove(size_t index) {
    if (index >= m_entries.size())
        return false;
    // Later records move down by one, so indexes obtained before the removal no longer fit.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::string CFavoritesFile::NameOf(const tagFAVORITE_RECORD& record) {
    // The length is bounded by the field, since a record from a file may lack its NUL.
    return std::string(record.szName, strnlen(record.szName, sizeof record.szName));
}

void CFavoritesFile::SetName(tagFAVORITE_RECORD& record, std::string_view name) {
    // Zeroing the whole field supplies the terminator and leaves no tail of a longer old name to
    // be saved.
    std::memset(record.szName, 0, sizeof record.szName);
    std::memcpy(record.szName, name.data(), std::min(name.size(), kNameMax));
}

std::vector<int> CFavoritesFile::FilledEntries(const tagFAVORITE_RECORD& record) {
    std::vector<int> filled;
    // The slot comes from the file: 40 is cut to 15, and -1 makes the loop run zero times.
    const int top = std::min(record.nSiteTop, kFavoriteSites - 1);
    for (int i = 0; i <= top; ++i) {
        const CSiteInfo& site = record.aSite[i];
        // Entries past the sites saved are zero: connecting one would only fail.
        if (strnlen(site.szAddress, sizeof site.szAddress) || strnlen(site.szSiteID, sizeof site.szSiteID))
            filled.push_back(i);
    }
    return filled;
}
