// A dBase III table as a file gives it: a table that is taken must answer every cell, order and
// seek inside its records, whatever its header claims.
#include "platform/db/DbfTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::db::DbfTable table;
    if (table.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size)) != plat::db::kDbfOk)
        return 0;
    const int fields = static_cast<int>(table.GetFields().size());
    size_t sum = 0;
    for (int field = 0; field < fields; ++field) {
        for (size_t record = 0; record < table.GetRecordCount(); ++record) {
            sum += table.GetText(record, field).size();
            sum += static_cast<size_t>(table.GetInteger(record, field) & 1);
        }
        sum += table.SortedOrder(field).size();
        sum += table.Seek(field, "1234567") >= 0 ? 1 : 0;
    }
    if (table.AppendBlank() >= 0) {
        table.SetText(table.GetRecordCount() - 1, 0, "new");
        table.Delete(0);
        table.Pack();
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
