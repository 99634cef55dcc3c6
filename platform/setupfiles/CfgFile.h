// CfgFile: an INI-style setup file read and written through a schema. A schema is a table of
// CFGSCHEMAITEM, one per key: where in a plain record the key's elements lie, their kind and
// count, and the text that stands in when the key is missing. One object lives for one read or
// one write.
//
// The file form (ours): "[Section]" lines, then "Key=v1,v2,..." lines, one element per comma.
// Type 1 elements are signed 32-bit decimals, type 4 elements decimals 0..255, type 5 elements
// hexadecimal bytes (two digits a byte, the element's size from the type's high 16 bits). Lines
// end with LF (a CR before it is dropped); ';' and '#' begin comments. Saving replaces the
// sections the object set and keeps every other section of the file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CFGSCHEMAITEM {
    const char* section;
    const char* key;
    uint32_t type; // low 16 bits: 1, 4 or 5; high 16 bits: element size for type 5
    uint32_t count;
    uint32_t offset;
    const char* defaultText;
};

inline constexpr uint32_t CFG_TYPE_INT32 = 1;
inline constexpr uint32_t CFG_TYPE_BYTE = 4;
inline constexpr uint32_t CFG_TYPE_RAW = 5;
inline constexpr uint32_t CfgRawType(uint32_t elementSize) {
    return CFG_TYPE_RAW | (elementSize << 16);
}

// Results.
inline constexpr int CFG_OK = 0;
inline constexpr int CFG_ERR_OPEN = 1;    // the file cannot be opened or written
inline constexpr int CFG_ERR_FORMAT = 2;  // a line, key or element the form does not allow
inline constexpr int CFG_ERR_SECTION = 3; // the schema's section is not in the file
inline constexpr int CFG_ERR_SCHEMA = 4;  // a schema item the library cannot serve
inline constexpr int CFG_ERR_TOO_BIG = 5; // a file, line or element count beyond the bounds

class CfgFile {
public:
    // Bounds on what a file may hold.
    static constexpr size_t kMaxFileSize = 1u << 20;
    static constexpr size_t kMaxLineLength = 64u * 1024;
    static constexpr uint32_t kMaxElements = 4096;
    static constexpr uint32_t kMaxElementSize = 4096;

    CfgFile();
    virtual ~CfgFile();

    // Reads the file (path through the case-insensitive lookup). The flag is kept for callers and
    // not used. CFG_OK, or an error with the object left empty.
    int Load(const std::string& path, bool flag);
    // Parses text as a loaded file would be.
    int LoadText(const std::string& text);
    // Copies the schema's keys from the loaded file into record; a missing key takes its default.
    // On any error the record is left as it was. The flag is not used.
    int GetData(void* record, const CFGSCHEMAITEM* schema, int count, bool flag);
    // Takes the record's values in under the schema's section, replacing that section.
    int SetData(const void* record, const CFGSCHEMAITEM* schema, int count);
    // Writes the file whole: the sections set here, and every other section of the file on disk
    // as it was. A failed write keeps the old file. The flag is not used.
    int Save(const std::string& path, bool flag);
    // The text Save would write over existing (the text of the file on disk).
    std::string Compose(const std::string& existing) const;

private:
    using Section = std::vector<std::pair<std::string, std::string>>; // key, value, in order
    static int Parse(const std::string& text, std::vector<std::pair<std::string, Section>>& out);
    const Section* FindSection(const std::string& name) const;

    std::vector<std::pair<std::string, Section>> m_loaded;
    std::vector<std::pair<std::string, Section>> m_set;
};
