/*
 * Keeps the station's pairs of site ID and text-data id in a file of fixed 29-byte records, with
 * the listed ones also in a table in memory. Load fills the table from the file and may write a
 * shortened file back. Save works on the file's bytes alone, so FindSiteId and GetCount see a
 * saved id only after the next Load. Both read with the same size limit and replace the file
 * whole. The connection limit is separate state with its own file, and the window titles need no
 * state.
 */
#include "source/center/connect/QtxSiteIds.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The number is read from this many bytes at most.
constexpr size_t kNumberBytes = 5;

// The file of a new station: the default of five sites as "%d", padded with NULs to 5 bytes.
const std::string kDefaultContents("5\0\0\0\0", kNumberBytes);

// qtxid.dat holds no password; other programs of the station may read it.
constexpr mode_t kQtxIdFileMode = 0644;

std::filesystem::path QtxIdPath() {
    return LocalFilePath(GetAppDirectory() + CQtxSiteIds::kQtxIdFile);
}

// strnlen stops at the field's end, so a field filled to its last byte without a NUL is read no
// further. The view points into the field and is valid only as long as the record it came from.
template <size_t N> std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

template <size_t N> void SetField(char (&field)[N], std::string_view text) {
    // Clearing the whole field first leaves no old bytes behind a shorter text and supplies the
    // closing NUL: an 8-byte field takes 7 characters at most.
    std::memset(field, 0, N);
    const size_t n = std::min(N - 1, text.size());
    if (n > 0)
        std::memcpy(field, text.data(), n);
}

// Without blanks, tabs and line ends at either end.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The records of qtxid.dat's bytes; a partial record at the end is none.
size_t RecordCount(const std::string& bytes) {
    // Whole division leaves the remainder out: 60 bytes give 60 / 29 = 2 records, and the last 2
    // bytes are not counted.
    return bytes.size() / sizeof(tagQTX_SITE_ID);
}

// The record is a copy, so it stays valid when bytes is changed afterwards. The index must be
// below RecordCount.
tagQTX_SITE_ID RecordAt(const std::string& bytes, size_t index) {
    tagQTX_SITE_ID record;
    std::memcpy(&record, bytes.data() + index * sizeof record, sizeof record);
    return record;
}

bool WriteIds(const std::string& bytes) {
    const std::filesystem::path path = QtxIdPath();
    std::error_code ec;
    // An error here is not looked at; the result of the replacement below is what the caller gets.
    std::filesystem::create_directories(path.parent_path(), ec);
    return plat::ReplaceFileContents(path, bytes, kQtxIdFileMode);
}

// The manager's window titles by kind: plain and enterprise edition.
struct QtxManagerKind {
    int kind;
    const char* text;
    const char* enterpriseText;
};
constexpr QtxManagerKind kQtxManagerKinds[] = {
    {1, "[POS]", "[POS :: Enterprise]"},
    {2, "[ATM]", "[ATM :: Enterprise]"},
    {3, "[Card Access]", "[Card Access :: Enterprise]"},
    {4, "[IOPC]", "[IOPC :: Enterprise]"},
};
constexpr const char* kQtxManagerTitle = "QTX Data Manager - ";

} // namespace

void CQtxSiteIds::Load(const std::function<bool(std::string_view siteId)>& isListed) {
    // Cleared before the read, so a return on a failed read leaves no entries of an earlier Load.
    m_aEntries.fill(tagQTX_SITE_ID{});
    std::string bytes;
    if (ReadFileBytes(QtxIdPath(), kMaxFileRecords * sizeof(tagQTX_SITE_ID), bytes) != FileRead::kOk)
        return;
    size_t kept = 0;
    bool dropped = false;
    for (size_t n = 0; n < RecordCount(bytes); ++n) {
        const tagQTX_SITE_ID record = RecordAt(bytes, n);
        const std::string_view siteId = FieldText(record.szSiteID);
        // An empty site ID would end the table where it stood: such a record is dropped too.
        if (siteId.empty() || !isListed || !isListed(siteId)) {
            dropped = true;
            continue;
        }
        // The walk goes on when the table is full: an unlisted record further down still sets
        // dropped and so causes the rewrite.
        if (kept == kMaxEntries)
            continue;
        SetField(m_aEntries[kept].szSiteID, siteId);
        SetField(m_aEntries[kept].szQtxID, FieldText(record.szQtxID));
        ++kept;
    }
    if (!dropped)
        return;
    // Entries 0 to kept - 1 are packed without gaps, and the 29-byte struct has no padding, so
    // their bytes are the file's format. If the write fails, the table still holds the kept
    // records.
    std::string keptBytes;
    for (size_t n = 0; n < kept; ++n)
        keptBytes.append(reinterpret_cast<const char*>(&m_aEntries[n]), sizeof(tagQTX_SITE_ID));
    WriteIds(keptBytes);
}

bool CQtxSiteIds::Save(std::string_view rawSiteId, std::string_view rawQtxId) {
    const std::string_view siteId = Trimmed(rawSiteId);
    const std::string_view qtxId = Trimmed(rawQtxId);
    // With these lengths checked, SetField never cuts a text below.
    if (siteId.empty() || siteId.size() > kMaxSiteIdChars || qtxId.size() > kMaxQtxIdChars)
        return false;
    std::string bytes;
    const FileRead read = ReadFileBytes(QtxIdPath(), kMaxFileRecords * sizeof(tagQTX_SITE_ID), bytes);
    // A missing file counts as one without records. Any other failure must end here, since the
    // write below would replace records that were not read.
    if (read != FileRead::kOk && read != FileRead::kMissing)
        return false;
    // A partial record at the end was never one: what is written ends with whole records.
    bytes.resize(RecordCount(bytes) * sizeof(tagQTX_SITE_ID));
    for (size_t n = 0; n < RecordCount(bytes); ++n) {
        const tagQTX_SITE_ID record = RecordAt(bytes, n);
        if (FieldText(record.szSiteID) != siteId)
            continue;
        if (FieldText(record.szQtxID) == qtxId || qtxId.empty())
            return false;
        tagQTX_SITE_ID changed = record;
        SetField(changed.szQtxID, qtxId);
        // Only the id's 21 bytes are replaced, and the length of bytes stays the same. For n = 2
        // they start at 2 * 29 + 8 = 66 and end at 86.
        bytes.replace(n * sizeof changed + offsetof(tagQTX_SITE_ID, szQtxID), sizeof changed.szQtxID,
                      changed.szQtxID, sizeof changed.szQtxID);
        return WriteIds(bytes);
    }
    // One record more would push the file past the limit that Load and Save read with, and neither
    // would then accept it.
    if (RecordCount(bytes) >= kMaxFileRecords)
        return false;
    // Left uninitialised because the two SetField calls set 8 + 21 = 29 bytes, the whole record.
    tagQTX_SITE_ID added;
    SetField(added.szSiteID, siteId);
    SetField(added.szQtxID, qtxId);
    bytes.append(reinterpret_cast<const char*>(&added), sizeof added);
    return WriteIds(bytes);
}

std::string CQtxSiteIds::FindSiteId(std::string_view qtxId) const {
    for (size_t n = 0; n < GetCount(); ++n)
        if (FieldText(m_aEntries[n].szQtxID) == qtxId)
            return std::string(FieldText(m_aEntries[n].szSiteID));
    return {};
}

// The first empty site ID ends the count. This relies on Load filling the table from the front and
// never storing an empty one; a full table stops at its size.
size_t CQtxSiteIds::GetCount() const {
    size_t n = 0;
    while (n < m_aEntries.size() && m_aEntries[n].szSiteID[0] != '\0')
        ++n;
    return n;
}

std::string CQtxSiteIds::GetQtxManagerTitle(int kind, bool enterprise) {
    const QtxManagerKind* found = &kQtxManagerKinds[0]; // any other kind is POS
    for (const QtxManagerKind& entry : kQtxManagerKinds)
        if (entry.kind == kind)
            found = &entry;
    // Kind 2 with enterprise set gives "QTX Data Manager - [ATM :: Enterprise]".
    return std::string(kQtxManagerTitle) + (enterprise ? found->enterpriseText : found->text);
}

int CQtxSiteIds::LoadConnectionLimit() {
    // Set before anything can fail, so the early returns below answer the default and not a limit
    // from an earlier call.
    m_nConnectionLimit = kDefaultConnectionLimit;
    const std::filesystem::path path = LocalFilePath(GetAppDirectory() + kMaxConnFile);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is not there is made; one that is there but unreadable is kept.
        if (errno == ENOENT) {
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            plat::ReplaceFileContents(path, kDefaultContents, 0644);
        }
        return m_nConnectionLimit;
    }
    // The extra zero byte ends the text for strtol even when five bytes are read.
    char text[kNumberBytes + 1] = {};
    size_t got = 0;
    bool ok = true;
    // A read may deliver fewer bytes than asked for, so it is repeated until five are there or the
    // file ends; an interrupted read is tried again.
    while (got < kNumberBytes) {
        const ssize_t n = ::read(fd, text + got, kNumberBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return m_nConnectionLimit;
    // strtol stops at the first character that is not a digit: "12" followed by a line end gives
    // 12, and index 11 is kept. Text without a number gives 0, which falls outside the range and
    // leaves the default, as 300 does.
    const long value = std::strtol(text, nullptr, 10);
    if (value >= 1 && value <= kMaxConnections)
        m_nConnectionLimit = static_cast<int>(value) - 1;
    return m_nConnectionLimit;
}
