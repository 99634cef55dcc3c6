/*
 * Reads, edits and writes a dBase III table held wholly in memory. Opening checks the header and
 * field descriptors against the file's size and then keeps the raw header, the fields with their
 * offsets, and the records as one block of fixed-width rows. The cell methods work directly on
 * that block after checking record and field numbers. Edits, deletions and packing reach the disk
 * only through Save, which rebuilds the whole file. A failed open or create leaves the table
 * closed with a reason in m_strError.
 */
#include "platform/db/DbfTable.h"

#include "platform/base/Ascii.h"
#include "platform/base/Clock.h"
#include "platform/base/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::db {

namespace {

// Offsets in the header.
constexpr size_t kDateOffset = 1; // year - 1900, month, day
// The count takes four bytes and the two lengths below take two each, low byte first.
constexpr size_t kCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;
constexpr size_t kRecordLengthOffset = 10;
// Offsets in a field descriptor.
constexpr size_t kNameBytes = 11;
constexpr size_t kTypeOffset = 11;
constexpr size_t kLengthOffset = 16;
constexpr size_t kDecimalsOffset = 17;
constexpr size_t kMaxNameLength = 10;

constexpr std::string_view kFieldTypes = "CNFDLM";

// The bytes pass through uint8_t because a plain char may be signed, and a byte such as 0xE1 would
// otherwise spread ones into the high half. The bytes 0x41 0x01 give 0x0141 = 321. The caller must
// make sure that at + 1 lies inside the text.
uint16_t GetU16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
uint32_t GetU32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(GetU16(bytes, at)) | (static_cast<uint32_t>(GetU16(bytes, at + 2)) << 16);
}
void PutU16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    PutU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// Reads a whole file of at most limit bytes; errno tells why it failed.
int ReadWholeFile(const std::filesystem::path& path, size_t limit, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kDbfMissing : kDbfIoError;
    // Directories, pipes and devices are refused, since their size says nothing about how much can
    // be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kDbfIoError;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return kDbfBadFile;
    }
    out.assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // One read may return less than was asked for, so reading goes on until the buffer is full. An
    // interrupted call is repeated; end of file or another error stops the loop and shows up as a
    // short count.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size())
        return kDbfIoError; // the file shrank or could not be read
    return kDbfOk;
}

// Today's local date in the header's three bytes.
void StampDate(std::string& header) {
    const std::time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year already counts from 1900, so 2014 is stored as 114; the clamp keeps the value within
    // one byte.
    header[kDateOffset] = static_cast<char>(std::clamp(local.tm_year, 0, 255));
    header[kDateOffset + 1] = static_cast<char>(local.tm_mon + 1);
    header[kDateOffset + 2] = static_cast<char>(local.tm_mday);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Close leaves m_strError alone, so the reason set after it is what the caller reads. The reason
// comes by value and so survives even when it was taken from the table's own state.
int DbfTable::Fail(int result, std::string reason) {
    Close();
    m_strError = std::move(reason);
    return result;
}

void DbfTable::Close() {
    m_bOpen = false;
    m_path.clear();
    m_header.clear();
    m_fields.clear();
    m_offsets.clear();
    m_nRecordLength = 0;
    m_nRecords = 0;
    m_records.clear();
}

int DbfTable::Open(const std::filesystem::path& path) {
    Close();
    std::string bytes;
    if (const int read = ReadWholeFile(path, kMaxFileBytes, bytes); read != kDbfOk)
        return Fail(read, read == kDbfMissing   ? "the table does not exist"
                          : read == kDbfBadFile ? "the table is larger than a phone book can be"
                                                : "the table cannot be read");
    const int parsed = OpenBytes(bytes);
    // The path is set only now because OpenBytes starts with Close, which would clear it.
    if (parsed == kDbfOk)
        m_path = path;
    return parsed;
}

// Parses into local variables and fills the members only after every check has passed, so a
// refused file never leaves half a table behind. The path stays empty; Open sets it.
int DbfTable::OpenBytes(std::string_view bytes) {
    Close();
    if (bytes.size() > kMaxFileBytes)
        return Fail(kDbfBadFile, "the table is larger than a phone book can be");
    if (bytes.size() < kHeaderBytes + 1)
        return Fail(kDbfBadFile, "the file is shorter than a table header");
    // Only the low three bits are compared, so a first byte of 0x83, which marks a table with a
    // memo file, counts like 0x03.
    if ((static_cast<uint8_t>(bytes[0]) & 0x07) != kVersion)
        return Fail(kDbfBadFile, "the file is not a dBase III table");
    const size_t headerLength = GetU16(bytes, kHeaderLengthOffset);
    const size_t recordLength = GetU16(bytes, kRecordLengthOffset);
    const uint64_t count = GetU32(bytes, kCountOffset);
    // The shortest acceptable header holds one field descriptor and the end mark.
    if (headerLength < kHeaderBytes + kDescriptorBytes + 1 || headerLength > bytes.size())
        return Fail(kDbfBadFile, "the header length does not fit the file");

    // The descriptors run up to the 0x0D that ends them, inside the header length.
    std::vector<DbfField> fields;
    std::vector<size_t> offsets;
    size_t at = kHeaderBytes;
    // Offsets count from the start of the record, whose first byte is the flag. Fields of widths
    // 10 and 5 get offsets 1 and 11 and make a record of 16 bytes.
    size_t width = 1; // the deletion flag
    for (;;) {
        if (at >= headerLength)
            return Fail(kDbfBadFile, "the field descriptors have no end mark");
        if (static_cast<uint8_t>(bytes[at]) == kHeaderEnd)
            break;
        if (at + kDescriptorBytes > headerLength || fields.size() == kMaxFields)
            return Fail(kDbfBadFile, "the field descriptors overrun the header");
        DbfField field;
        // The name ends at its first zero byte or after 11 bytes; a name that fills all 11 is
        // refused by the length check below.
        field.name.assign(bytes.data() + at, strnlen(bytes.data() + at, kNameBytes));
        field.type = bytes[at + kTypeOffset];
        field.length = static_cast<uint8_t>(bytes[at + kLengthOffset]);
        field.decimals = static_cast<uint8_t>(bytes[at + kDecimalsOffset]);
        if (field.name.empty() || field.name.size() > kMaxNameLength)
            return Fail(kDbfBadFile, "a field has no name");
        if (kFieldTypes.find(field.type) == std::string_view::npos)
            return Fail(kDbfBadFile, "field " + field.name + " has an unknown type");
        if (field.length == 0)
            return Fail(kDbfBadFile, "field " + field.name + " has no width");
        offsets.push_back(width);
        width += field.length;
        fields.push_back(std::move(field));
        at += kDescriptorBytes;
    }
    if (fields.empty())
        return Fail(kDbfBadFile, "the table has no fields");
    // Cell addresses are computed from these widths, so the stated record length must agree with
    // them. The match also rules out a zero length before the division below.
    if (width != recordLength)
        return Fail(kDbfBadFile, "the record length does not match the fields");
    // Dividing avoids the overflow that multiplying an untested count could cause. With 100 bytes
    // after the header and records of 30, up to 3 records are accepted.
    if (count > (bytes.size() - headerLength) / recordLength)
        return Fail(kDbfBadFile, "the record count is larger than the file holds");

    // The header is kept byte for byte, so Save writes back even the parts that are not
    // interpreted here.
    m_header = std::string(bytes.substr(0, headerLength));
    m_fields = std::move(fields);
    m_offsets = std::move(offsets);
    m_nRecordLength = recordLength;
    m_nRecords = static_cast<size_t>(count);
    // Bytes after the last counted record are dropped, among them the end mark, which Save adds
    // anew.
    m_records = std::string(bytes.substr(headerLength, m_nRecords * m_nRecordLength));
    m_bOpen = true;
    m_strError.clear();
    return kDbfOk;
}

// Builds the header from the field list and writes an empty table at once; if that first write
// fails, nothing stays open.
int DbfTable::Create(const std::filesystem::path& path, const std::vector<DbfField>& fields, mode_t mode) {
    Close();
    if (fields.empty() || fields.size() > kMaxFields)
        return Fail(kDbfBadArgument, "a table needs 1 to 128 fields");
    std::string header(kHeaderBytes, '\0');
    header[0] = static_cast<char>(kVersion);
    std::vector<size_t> offsets;
    size_t width = 1;
    for (const DbfField& field : fields) {
        if (field.name.empty() || field.name.size() > kMaxNameLength || field.length == 0 ||
            kFieldTypes.find(field.type) == std::string_view::npos)
            return Fail(kDbfBadArgument, "field " + field.name + " cannot be stored");
        // The descriptor starts as zeros, so a name of at most 10 characters is always followed by
        // a zero byte in its 11-byte place.
        std::string descriptor(kDescriptorBytes, '\0');
        std::memcpy(descriptor.data(), field.name.data(), field.name.size());
        descriptor[kTypeOffset] = field.type;
        descriptor[kLengthOffset] = static_cast<char>(field.length);
        descriptor[kDecimalsOffset] = static_cast<char>(field.decimals);
        header += descriptor;
        offsets.push_back(width);
        width += field.length;
    }
    // The record length has only two bytes in the header, which limits a record to 65535 bytes,
    // flag included.
    if (width > 0xFFFF)
        return Fail(kDbfBadArgument, "the record is too long");
    // The end mark goes in before the lengths are set because the header length counts it.
    header.push_back(static_cast<char>(kHeaderEnd));
    PutU16(header, kHeaderLengthOffset, static_cast<uint16_t>(header.size()));
    PutU16(header, kRecordLengthOffset, static_cast<uint16_t>(width));

    m_path = path;
    m_header = std::move(header);
    m_fields = fields;
    m_offsets = std::move(offsets);
    m_nRecordLength = width;
    m_nRecords = 0;
    // Save refuses a table that is not open, so the flag must be set first.
    m_bOpen = true;
    if (const int saved = Save(mode); saved != kDbfOk) {
        std::string reason = m_strError;
        return Fail(saved, std::move(reason));
    }
    m_strError.clear();
    return kDbfOk;
}

int DbfTable::Save(mode_t mode) {
    if (!m_bOpen) {
        m_strError = "no table is open";
        return kDbfNotOpen;
    }
    // Date and count are stamped into this copy only; m_header keeps the values it was opened or
    // created with.
    std::string bytes = m_header;
    StampDate(bytes);
    PutU32(bytes, kCountOffset, static_cast<uint32_t>(m_nRecords));
    bytes += m_records;
    bytes.push_back(static_cast<char>(kFileEnd));
    if (!plat::ReplaceFileContents(m_path, bytes, mode)) {
        m_strError = "the table could not be written";
        return kDbfIoError;
    }
    return kDbfOk;
}

// Names match without regard to ASCII case. When two fields share a name the first one wins, and
// -1 means there is none.
int DbfTable::FindField(std::string_view name) const {
    for (size_t n = 0; n < m_fields.size(); ++n)
        if (plat::ToLowerAscii(m_fields[n].name) == plat::ToLowerAscii(name))
            return static_cast<int>(n);
    return -1;
}

bool DbfTable::ValidCell(size_t record, int field) const {
    return m_bOpen && record < m_nRecords && field >= 0 && static_cast<size_t>(field) < m_fields.size();
}

// Does no checking, so callers test the record and field first. The pointer goes stale when
// AppendBlank or Pack changes the record block.
char* DbfTable::Cell(size_t record, int field) {
    return m_records.data() + record * m_nRecordLength + FieldOffset(field);
}

const char* DbfTable::Cell(size_t record, int field) const {
    return m_records.data() + record * m_nRecordLength + FieldOffset(field);
}

bool DbfTable::IsDeleted(size_t record) const {
    return m_bOpen && record < m_nRecords && m_records[record * m_nRecordLength] == kDeletedFlag;
}

// Returns the full width of the cell, padding included; a closed table or a bad index gives an
// empty text.
std::string DbfTable::GetText(size_t record, int field) const {
    if (!ValidCell(record, field))
        return {};
    return std::string(Cell(record, field), m_fields[static_cast<size_t>(field)].length);
}

// A cell with " 12.75" gives 12. Blank cells, text that does not start with a number and values
// beyond 64 bits all give 0, the same as a stored zero.
int64_t DbfTable::GetInteger(size_t record, int field) const {
    if (!ValidCell(record, field))
        return 0;
    std::string_view text =
        TrimBlanks(std::string_view(Cell(record, field), m_fields[static_cast<size_t>(field)].length));
    // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    // Digits after a decimal point are dropped: the caller asked for a whole number.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}

// Text longer than the field is cut to its width, and shorter text is padded with blanks: "AB" in
// a field of 5 becomes "AB" and three blanks. Both count bytes, not characters.
int DbfTable::SetText(size_t record, int field, std::string_view text) {
    if (!ValidCell(record, field))
        return kDbfBadArgument;
    const size_t width = m_fields[static_cast<size_t>(field)].length;
    char* cell = Cell(record, field);
    const size_t n = std::min(width, text.size());
    if (n > 0)
        std::memcpy(cell, text.data(), n);
    std::memset(cell + n, ' ', width - n);
    return kDbfOk;
}

// Numbers are set to the right: 37 in a field of 4 becomes two blanks and "37". A number that does
// not fit, such as -1234 there, is refused and the cell keeps its old content, since a cut number
// would be a wrong one.
int DbfTable::SetInteger(size_t record, int field, int64_t value) {
    if (!ValidCell(record, field))
        return kDbfBadArgument;
    const size_t width = m_fields[static_cast<size_t>(field)].length;
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const size_t n = static_cast<size_t>(end - digits);
    if (ec != std::errc() || n > width)
        return kDbfBadArgument;
    char* cell = Cell(record, field);
    std::memset(cell, ' ', width - n);
    std::memcpy(cell + (width - n), digits, n);
    return kDbfOk;
}

int DbfTable::AppendBlank() {
    if (!m_bOpen)
        return kDbfNotOpen;
    // The count must fit the header's four bytes, and the record block may not outgrow the size
    // limit that opening applies.
    if (m_nRecords >= 0xFFFFFFFFu || (m_nRecords + 1) * m_nRecordLength > kMaxFileBytes)
        return kDbfBadArgument;
    // Filling with blanks also sets the flag byte to a blank, which marks the record as not
    // deleted.
    m_records.append(m_nRecordLength, ' ');
    return static_cast<int>(m_nRecords++);
}

// Only the flag changes: the record keeps its number and its text, and still counts in m_nRecords
// until Pack removes it.
int DbfTable::Delete(size_t record) {
    if (!m_bOpen || record >= m_nRecords)
        return kDbfBadArgument;
    m_records[record * m_nRecordLength] = kDeletedFlag;
    return kDbfOk;
}

// Later records move up, so record numbers held by a caller are no longer valid: with record 1 of
// 0, 1 and 2 deleted, the old record 2 becomes 1.
void DbfTable::Pack() {
    std::string kept;
    size_t count = 0;
    for (size_t n = 0; n < m_nRecords; ++n) {
        if (IsDeleted(n))
            continue;
        kept.append(m_records, n * m_nRecordLength, m_nRecordLength);
        ++count;
    }
    m_records = std::move(kept);
    m_nRecords = count;
}

// Returns record numbers and leaves the records where they are. Deleted records are left out, and
// equal cells keep their order in the table.
std::vector<size_t> DbfTable::SortedOrder(int field) const {
    std::vector<size_t> order;
    if (!m_bOpen || field < 0 || static_cast<size_t>(field) >= m_fields.size())
        return order;
    for (size_t n = 0; n < m_nRecords; ++n)
        if (!IsDeleted(n))
            order.push_back(n);
    const size_t width = m_fields[static_cast<size_t>(field)].length;
    // Bytes compare unsigned, as the file's code page orders them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::memcmp(Cell(a, field), Cell(b, field), width) < 0;
    });
    return order;
}

// Walks the sorted order from its start, so among equal cells the lowest record number is
// returned. Deleted records are never found, a field number out of range gives -1, and upper and
// lower case differ. The order is built anew on each call.
long DbfTable::Seek(int field, std::string_view key) const {
    // Only trailing blanks are padding; leading ones are part of the value.
    const auto trailing = [](std::string_view text) {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    };
    const std::string_view sought = trailing(key);
    for (size_t record : SortedOrder(field))
        if (trailing(std::string_view(Cell(record, field), m_fields[static_cast<size_t>(field)].length)) ==
            sought)
            return static_cast<long>(record);
    return -1;
}

} // namespace plat::db
