// A schema-driven setup file as a site or a station folder gives it: whatever the text, reading
// it through a schema of every element kind either refuses it and leaves the record as it was,
// or fills the record so that writing it back and reading that again gives the same bytes.
#include "platform/setupfiles/CfgFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Record {
    uint8_t bytes[16];
    int32_t words[4];
    uint8_t raw[3][8];
};

const CFGSCHEMAITEM kSchema[] = {
    {"Fuzz", "B", CFG_TYPE_BYTE, 16, 0, "7"},
    {"Fuzz", "W", CFG_TYPE_INT32, 4, 16, ""},
    {"Fuzz", "R", CfgRawType(8), 3, 32, ""},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CfgFile file;
    if (file.LoadText(text) != CFG_OK)
        return 0;
    Record record;
    std::memset(&record, 0xA5, sizeof record);
    Record before = record;
    if (file.GetData(&record, kSchema, 3, true) != CFG_OK) {
        if (std::memcmp(&record, &before, sizeof record) != 0)
            std::abort(); // a refusal changed the record
        return 0;
    }
    CfgFile writer;
    if (writer.SetData(&record, kSchema, 3) != CFG_OK)
        std::abort();
    CfgFile reader;
    if (reader.LoadText(writer.Compose(text)) != CFG_OK)
        std::abort();
    Record again;
    std::memset(&again, 0, sizeof again);
    if (reader.GetData(&again, kSchema, 3, true) != CFG_OK ||
        std::memcmp(&again, &record, sizeof record) != 0)
        std::abort();
    return 0;
}
