// A small dBase III table (.dbf) of our own: the 32-byte header, the 32-byte field descriptors
// ended by 0x0D, fixed-length records each led by its deletion flag (' ' live, '*' deleted), and
// the end-of-file mark 0x1A. The whole table is held in memory and written back whole, so a failed
// save leaves the file as it was. Orders are sorted scans of a character field; no index file is
// read or written.
//
// Every count and length of the header is checked against the file before anything is read:
// a table that does not add up is refused whole with kDbfBadFile and a reason in LastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plat::db {

// Results of the table's operations.
enum DbfResult : int {
    kDbfOk = 0,
    kDbfMissing = -1,     // the file does not exist
    kDbfBadFile = -2,     // the file is not a table this reader accepts
    kDbfIoError = -3,     // the file could not be read or written
    kDbfBadArgument = -4, // a field, record or value that does not fit the table
    kDbfNotOpen = -5,
};

// One column: the name (1 to 10 characters), the type ('C' character, 'N' numeric, 'F' float,
// 'D' date, 'L' logical, 'M' memo block number), the width in bytes and the decimals of a number.
struct DbfField {
    std::string name;
    char type = 'C';
    uint8_t length = 0;
    uint8_t decimals = 0;
};

class DbfTable {
public:
    // Larger files are refused: the tables kept this way hold a station's phone book.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    // dBase III's own limit.
    static constexpr size_t kMaxFields = 128;
    static constexpr size_t kHeaderBytes = 32;
    static constexpr size_t kDescriptorBytes = 32;
    static constexpr uint8_t kVersion = 0x03;
    static constexpr char kLiveFlag = ' ';
    static constexpr char kDeletedFlag = '*';
    static constexpr uint8_t kHeaderEnd = 0x0D;
    static constexpr uint8_t kFileEnd = 0x1A;

    // Loads the whole table. kDbfMissing when the file is not there; kDbfBadFile for a header,
    // a descriptor or a count that does not fit the file. On failure the table is closed.
    int Open(const std::filesystem::path& path);
    // The same for a table's bytes already in memory; the table has no file to save to.
    int OpenBytes(std::string_view bytes);
    // Makes a new, empty table with these fields and writes it (replacing any file there) with
    // the given mode; the table is then open on it.
    int Create(const std::filesystem::path& path, const std::vector<DbfField>& fields, mode_t mode);
    // Writes the table back whole: header with today's date and the record count, every record
    // (deleted ones too, until Pack), the end mark. A failed write keeps the old file.
    int Save(mode_t mode);
    void Close();

    bool IsOpen() const { return m_bOpen; }
    const std::filesystem::path& GetPath() const { return m_path; }
    const std::vector<DbfField>& GetFields() const { return m_fields; }
    // The index of the field of this name, ignoring case; -1 when there is none.
    int FindField(std::string_view name) const;
    // All records, deleted ones included.
    size_t GetRecordCount() const { return m_nRecords; }
    bool IsDeleted(size_t record) const;

    // The field's bytes as stored (a character field blank-padded to its width); empty for a
    // record or field outside the table.
    std::string GetText(size_t record, int field) const;
    // The number in a field, leading and trailing blanks ignored; 0 for a blank field or one
    // that holds no number.
    int64_t GetInteger(size_t record, int field) const;
    // Stores text in the field: cut to the width, blank-padded behind it.
    int SetText(size_t record, int field, std::string_view text);
    // Stores a whole number right-aligned in the field; kDbfBadArgument when it does not fit.
    int SetInteger(size_t record, int field, int64_t value);

    // Adds a blank live record at the end and answers its index (negative: a DbfResult).
    int AppendBlank();
    // Marks a record deleted; Pack removes it.
    int Delete(size_t record);
    // Removes the deleted records, keeping the order of the others.
    void Pack();

    // The live records in ascending order of a field's bytes; records with equal values keep
    // their record order. Empty for a field outside the table.
    std::vector<size_t> SortedOrder(int field) const;
    // The first live record (in SortedOrder) whose field holds exactly key, trailing blanks of
    // both ignored; -1 when there is none.
    long Seek(int field, std::string_view key) const;

    // Why the last Open, Create or Save failed.
    const std::string& LastError() const { return m_strError; }

private:
    int Fail(int result, std::string reason);
    size_t FieldOffset(int field) const { return m_offsets[static_cast<size_t>(field)]; }
    bool ValidCell(size_t record, int field) const;
    char* Cell(size_t record, int field);
    const char* Cell(size_t record, int field) const;

    bool m_bOpen = false;
    std::filesystem::path m_path;
    std::string m_header; // header and descriptors as the file had them, up to its header length
    std::vector<DbfField> m_fields;
    std::vector<size_t> m_offsets; // of each field within a record (after the deletion flag)
    size_t m_nRecordLength = 0;
    size_t m_nRecords = 0;
    std::string m_records; // m_nRecords x m_nRecordLength bytes
    std::string m_strError;
};

} // namespace plat::db
